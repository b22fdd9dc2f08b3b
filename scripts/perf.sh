#!/usr/bin/env bash
# Measures Orvanel's performance under Xvfb and writes docs/performance.md: frame times of the
# demo against the bare mechanism and the floor, on OpenGL 4.0 and on the OpenGL ES 3.0 fallback
# (llvmpipe limited like a Raspberry Pi's driver), scaling with the particle count, start-up time,
# the instructions our own code executes per frame (callgrind), and the no-allocation test, with
# the scaling drawn as docs/scaling.png; then the browser build in headless Chromium, headless
# Firefox ESR and WebKitGTK against a bare WebGL2 mechanism, its first frame and its size.
# Builds into build-perf/ and build-web/. Takes a few minutes; run it on an otherwise idle
# machine if you can.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

build=build-perf
out="$build/perf"
doc=docs/performance.md
mkdir -p "$out" docs

echo "perf: building in $build"
cmake --preset "$build" >/dev/null  # the preset of that name (CMakePresets.json)
cmake --build --preset "$build" -j"$(nproc)" --target orvanel orvanel_frame_bench orvanel_frame_cost \
    orvanel_first_swap orvanel_startup_floor orvanel_startup_bench orvanel_startup_steps \
    orvanel_startup_mechanism FrameAllocationGLTest

# One fixed shader cache for every run, so each program finds what an earlier run compiled.
export MESA_SHADER_CACHE_DIR="$PWD/$build/mesa-shader-cache"
mkdir -p "$MESA_SHADER_CACHE_DIR"
xvfb() { xvfb-run -a -s "-screen 0 1920x1080x24" "$@"; }
load_before="$(cut -d' ' -f1-3 /proc/loadavg)"

echo "perf: frame times (about four minutes)"
xvfb "$build/bench/orvanel_frame_bench" "$out/frames.txt" >"$out/frames.md" \
    || { echo "perf: the frame benchmark failed" >&2; exit 1; }
bash scripts/plot-scaling.sh "$out/frames.md" docs/scaling.png \
    || { echo "perf: the scaling plot failed" >&2; exit 1; }

echo "perf: frame times on the OpenGL ES 3.0 fallback (about a minute)"
mapfile -t pi_like < <(grep '^[A-Z_]*=' tests/drivers/pi-like.env)
env "${pi_like[@]}" xvfb-run -a -s "-screen 0 1920x1080x24" \
    "$build/bench/orvanel_frame_bench" "$out/frames-es.txt" --no-scaling >"$out/frames-es.md" \
    || { echo "perf: the frame benchmark on the ES fallback failed" >&2; exit 1; }

echo "perf: start-up"
xvfb "$build/bench/orvanel_startup_bench" "$PWD/$build/bench/liborvanel_first_swap.so" 10 \
    "$out/startup.txt" "$PWD/$build/bench/orvanel_startup_steps" \
    "$PWD/$build/bench/orvanel_startup_floor" "$PWD/$build/orvanel" \
    "$PWD/$build/bench/orvanel_startup_mechanism" >"$out/startup.md" \
    || { echo "perf: the start-up measurement failed" >&2; exit 1; }

# Our frame functions only: instrumentation starts after 3 warm-up frames, collection is on
# inside Scene::update and Scene::render, and only functions in our executable are summed.
cost_frames=10
count_instructions() {
    local n="$1"
    xvfb valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$out/callgrind.$n" \
        --toggle-collect='Scene::update()' --toggle-collect='Scene::render()' \
        "$build/bench/orvanel_frame_cost" "$n" 3 "$cost_frames" >/dev/null 2>"$out/valgrind.$n.log" \
        || { echo "perf: callgrind at $n particles failed (see $out/valgrind.$n.log)" >&2; exit 1; }
    callgrind_annotate --auto=no --threshold=100 "$out/callgrind.$n" \
        | grep '/orvanel_frame_cost\]$' \
        | awk -v frames="$cost_frames" '$1 != "." {
              count = $1; gsub(",", "", count)
              name = $0; sub(/^ *[0-9,]+ *\( *[0-9.]+%\) */, "", name)
              sub(/ \[[^]]*\]$/, "", name); sub(/^[^:]*:/, "", name)
              gsub(/glm::mat<4, 4, float, \(glm::qualifier\)0>/, "glm::mat4", name)
              printf "%s\t%s\n", count / frames, name }' >"$out/ours.$n.tsv"
    # Everything executed inside the two functions, the driver's vertex work included.
    awk -v frames="$cost_frames" '/^totals:/ { print $2 / frames; exit }' \
        "$out/callgrind.$n" >"$out/inclusive.$n"
}
echo "perf: instructions per frame under callgrind"
count_instructions 1000
count_instructions 64000
ours_small="$(awk -F'\t' '{ s += $1 } END { print s }' "$out/ours.1000.tsv")"
ours_large="$(awk -F'\t' '{ s += $1 } END { print s }' "$out/ours.64000.tsv")"

echo "perf: allocations in the frame loop"
if xvfb "$build/tests/FrameAllocationGLTest" >"$out/allocation.log" 2>&1; then
    allocation="passed: 0 \`operator new\` calls and 0 \`malloc\` calls from our code in 100 frames"
    allocation_met=met
else
    allocation="FAILED: see the output below"
    allocation_met="**missed**"
fi

echo "perf: the browser build in headless Chromium (about six minutes), Firefox and WebKit"
bash scripts/web.sh --build-only >/dev/null
python="$(command -v /usr/bin/python3 || command -v python3)"
"$python" -m bench.web.measure build-web/site "$out/web.txt" 5 >"$out/web.md" ||
    { echo "perf: the web measurement failed" >&2; exit 1; }
# MiniBrowser opens a window: it gets an X display of its own, as in the tests.
for engine in firefox webkit; do
    xvfb "$python" -m bench.web.measure --engine "$engine" build-web/site "$out/web-$engine.txt" \
        5 >"$out/web-$engine.md" || { echo "perf: the web measurement in $engine failed" >&2; exit 1; }
done

value() { awk -v k="$1" '$1 == k { print $2 }' "$2"; }
le() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a <= b) }'; }
verdict() { if le "$1" "$2"; then echo met; else echo "**missed**"; fi; }

dm_cpu="$(value dm_cpu "$out/frames.txt")"
dm_wall="$(value dm_wall "$out/frames.txt")"
df_cpu="$(value df_cpu "$out/frames.txt")"
df_wall="$(value df_wall "$out/frames.txt")"
su_wall="$(value startup_ratio_wall "$out/startup.txt")"
su_cpu="$(value startup_ratio_cpu "$out/startup.txt")"
su_mech="$(value startup_mechanism_ratio_wall "$out/startup.txt")"
su_vs_mech="$(value startup_vs_mechanism_wall "$out/startup.txt")"
if le "$su_vs_mech" 1.05; then
    su_verdict="our code adds little to the necessary GL work, and the goal cannot be met on this
driver without drawing less in the first frame"
else
    su_verdict="our code adds more than 5 % to the necessary GL work; that part is worth a look"
fi
instr_gap="$(awk -v a="$ours_small" -v b="$ours_large" 'BEGIN { d = a - b; print d < 0 ? -d : d }')"
dm_met="$(verdict "$dm_cpu" 1.05)"
es_dm_cpu="$(value dm_cpu "$out/frames-es.txt")"
es_dm_wall="$(value dm_wall "$out/frames-es.txt")"
es_dm_met="$(verdict "$es_dm_cpu" 1.05)"
su_met="$(verdict "$su_wall" 1.2)"
instr_met="$(verdict "$instr_gap" 5)"
web_ratio="$(value web_cost_ratio "$out/web.txt")"
web_ratio_wall="$(value web_cost_ratio_wall "$out/web.txt")"
web_bytes="$(value web_site_bytes "$out/web.txt")"
web_first="$(value web_first_frame_ms "$out/web.txt")"
web_first_max="$(value web_first_frame_max_ms "$out/web.txt")"
web_ratio_met="$(verdict "$web_ratio" 1.05)"
# The same goal in the other two engines: CPU ratio, wall ratio, verdict, first frame, frames/s.
for engine in firefox webkit; do
    ratio="$(value web_cost_ratio "$out/web-$engine.txt")"
    printf -v "web_${engine}_ratio" '%.3f' "$ratio"
    printf -v "web_${engine}_ratio_wall" '%.3f' "$(value web_cost_ratio_wall "$out/web-$engine.txt")"
    printf -v "web_${engine}_ratio_met" '%s' "$(verdict "$ratio" 1.05)"
    printf -v "web_${engine}_first" '%.0f' "$(value web_first_frame_ms "$out/web-$engine.txt")"
    printf -v "web_${engine}_fps" '%.1f' "$(value web_page_fps "$out/web-$engine.txt")"
done
firefox_version="$(firefox-esr --version 2>/dev/null | awk '{ print $3 }')"
webkit_version="$(dpkg-query -W -f='${Version}' libwebkit2gtk-4.1-0 2>/dev/null | cut -d- -f1)"
web_bytes_met="$(verdict "$web_bytes" 500000)"
web_first_met="$(verdict "$web_first" 2000)"
chromium_version="$(chromium --version 2>/dev/null | awk '{ print $2 }')"
native_fps="$(awk -v ms="$(value demo_wall_ms "$out/frames.txt")" 'BEGIN { printf "%.1f", 1000 / ms }')"

{
cat <<HEAD
# Performance

Written by \`bash scripts/perf.sh\`; do not edit by hand.

- Date: $(date -u '+%Y-%m-%d %H:%M UTC')
- Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(awk '/MemTotal/ { printf "%.0f GB", $2 / 1048576 }' /proc/meminfo) memory
- Load average when the run started: $load_before (the machine is shared; wall times move with it, process CPU times much less)
- Driver: $(sed -n 's/^renderer //p' "$out/frames.txt"), OpenGL $(sed -n 's/^version //p' "$out/frames.txt")
- Display: Xvfb, 24-bit; window 800 × 600 unless said otherwise; \`MESA_SHADER_CACHE_DIR\` fixed
- Build: RelWithDebInfo (\`-O2 -g\`), g++ $(g++ -dumpfullversion)

## Goals

| Goal | Result | |
|---|---|---|
| Demo within 5 % of the bare mechanism (D/M ≤ 1.05) | CPU $dm_cpu, wall $dm_wall (medians of same-round ratios) | $dm_met |
| On the OpenGL ES 3.0 fallback, demo within 5 % of the bare ES mechanism (D/M ≤ 1.05) | CPU $es_dm_cpu, wall $es_dm_wall (medians of same-round ratios) | $es_dm_met |
| Start-up within 1.2 × its floor | wall $su_wall, CPU $su_cpu (medians of same-run ratios) | $su_met |
| Our per-frame instructions the same at 1,000 and 64,000 particles | $ours_small and $ours_large | $instr_met |
| No allocation in the frame loop | $allocation | $allocation_met |
| The browser page within 5 % of the bare WebGL2 mechanism per frame | CPU $(printf '%.3f' "$web_ratio"), wall $(printf '%.3f' "$web_ratio_wall") (medians of same-round ratios) | $web_ratio_met |
| The same in Firefox ESR | CPU $web_firefox_ratio, wall $web_firefox_ratio_wall | $web_firefox_ratio_met |
| The same in WebKitGTK | CPU $web_webkit_ratio, wall $web_webkit_ratio_wall | $web_webkit_ratio_met |
| The whole site at most 500 kB uncompressed | $web_bytes bytes | $web_bytes_met |
| The fountain on screen within 2 s of the page load | a first visit's first frame after $(printf '%.0f' "$web_first") ms (median; $(printf '%.0f' "$web_first_max") ms at most) | $web_first_met |

The D/M goal and the browser page's are judged on CPU time (the process's; the browser's
processes'), which stays within a few percent when other work shares the machine; wall times
are shown beside it and swing far more. The start-up goals are judged on wall time, as they are
stated; CPU time is shown beside the desktop's.
HEAD

if [ "$su_met" != met ]; then
cat <<WHY

**Why start-up misses its goal.** The floor does no more than any GLFW program must: load the
libraries, open the window, create the llvmpipe context (most of its time) and swap one cleared
frame. Showing the fountain's first frame also takes compiling and linking shaders (Mesa's GLSL
compiler sets itself up on first use), filling the particle buffers and a texture, and drawing
4,000 blended sprites, which llvmpipe rasterises on the CPU after compiling its shader variants.
The bare mechanism's start-up (\`bench/startup_mechanism.cpp\`: the floor, then exactly that GL
work with the benchmark's minimal shaders) measures this least cost: it alone takes
$su_mech × the floor (wall). \`orvanel\` takes $su_vs_mech × the bare mechanism: $su_verdict.
The step table below shows where the program's time goes.
WHY
fi

cat <<FRAMES

## Frame time: floor, bare mechanism, demo

In one process and one GL context, blocks of at least 0.5 s of each kind, interleaved over 7
rounds after a discarded warm-up round (each round starts with a different kind):

- **F**, the floor: clear and swap.
- **M**, the bare mechanism (\`bench/Mechanism.cpp\`): one transform-feedback update of the
  particles and one draw of them as blended 30-pixel textured point sprites, with its own
  minimal shaders and a texture of the sprite's size, uniform locations looked up once.
- **D**, the demo: the real \`Scene\`, \`update\` once and \`render\` once per frame, then swap.

All draw through the demo's camera, stopped at its start position (0, 5, 30) so the fountain
stays in view (a drifting camera would pass through it after 300 ticks). Both M and D put 4,000
sprites on the same pixels. CPU time is the process's, the driver's rasteriser threads included.

$(cat "$out/frames.md")

D/F is large because the frame is fill-bound: llvmpipe blends every sprite's 900 pixels on the
CPU, and the floor draws none.

The scaling tables as a plot (\`scripts/plot-scaling.sh\`): the frame times of D and M against
the particle count, both axes logarithmic, and below them D/M of the same rounds.

![Frame time against the particle count, D and M in both window sizes, and D/M](scaling.png)
FRAMES

cat <<ESFRAMES

## Frame time on the OpenGL ES 3.0 fallback

The same floor, bare mechanism and demo, at 800 × 600, under llvmpipe limited like a Raspberry
Pi's driver (\`tests/drivers/pi-like.env\`: $(sed -n 's/^version //p' "$out/frames-es.txt")), where
the program falls back to OpenGL ES 3.0: M is the bare mechanism's sources compiled as GLSL ES
3.00, its sprites sized by the vertex shader; D is the demo's \`Scene\` on its ES passes. This
measures what the fallback adds on this machine, not a Pi's speed.

$(cat "$out/frames-es.md")
ESFRAMES

cat <<START

## Start-up

Time from just before \`exec\` to the return of the first \`glfwSwapBuffers\`, observed
without changing the program: \`bench/first_swap.cpp\` is preloaded (\`LD_PRELOAD\`), wraps
\`glfwSwapBuffers\`, reads the clocks when GLFW's own call has returned and ends the process
there. That return is as far as a client can see: under llvmpipe the frame has been rendered and
handed to the X server, which may not have shown it yet. The floor
(\`bench/startup_floor.cpp\`) initialises GLFW, creates the same window and context, loads
GLEW, clears and swaps once; the bare mechanism's start-up adds M's shaders, buffers, texture
and one frame of 4,000 sprites. The shader cache is warm and the files are in the page cache.

$(cat "$out/startup.md")

The step table comes from \`bench/startup_steps.cpp\`, which runs the program's start-up steps
with the real \`Scene\` and reads the process CPU clock between them.
START

cat <<COST

## Instructions per frame in our own code

Counted with callgrind on \`bench/frame_cost.cpp\`: the real \`Scene\` with its particle system
replaced by one of the given size, the camera stopped and turned away from the fountain (our
code runs the same; the driver, slow under valgrind, then draws no pixels). Instrumentation
starts after 3 warm-up frames; collection is on only inside \`Scene::update\` and
\`Scene::render\` (\`--toggle-collect\`), over $cost_frames frames. Summed are the exclusive
(self) costs of the functions in our executable, so the driver's work — including the vertex
shaders llvmpipe runs on the CPU — is left out.

| Function | Instructions per frame, 1,000 particles | 64,000 particles |
|---|---|---|
$(awk -F'\t' 'NR == FNR { large[$2] = $1; next } { printf "| `%s` | %s | %s |\n", $2, $1, large[$2] }' "$out/ours.64000.tsv" "$out/ours.1000.tsv")
| **Total** | **$ours_small** | **$ours_large** |

For scale, everything collected inside the two functions, the driver included: $(cat "$out/inclusive.1000") instructions
per frame at 1,000 particles, $(cat "$out/inclusive.64000") at 64,000.
COST

cat <<WEB

## In the browser

The browser build (\`bash scripts/web.sh --build-only\`, emscripten $(emcc --version | sed -n '1s/.*) \([0-9.]*\).*/\1/p'), \`MinSizeRel\`)
in Debian's headless Chromium $chromium_version, WebGL2 from SwiftShader through ANGLE on the CPU, measured
by \`bench/web/measure.py\` with the browser tests' driver. The bare mechanism
(\`bench/web/mechanism.html\`) is plain WebGL2 without wasm, as \`bench/Mechanism.cpp\` is on the
desktop: the same 4000 particles from the same generator, updated through transform feedback and
drawn as blended 30-pixel textured sprites by two minimal programs, its clock in ticks of 1/60 s
like the program's, so the same particles are in flight.

Each block runs one page in a fresh browser with an 800 × 600 canvas, lets 20 frames pass and
times the next 40 (the page's own counter, one per animation frame), reading the clocks within about
20 ms of a frame's end: wall time, and the CPU time of all the browser's processes (the page's
renderer, and the GPU process where SwiftShader draws). The pages take turns to go first over the
rounds, and each round's two blocks give one ratio. Both cameras stand at the program's start,
(0, 5, 30), as on the desktop, so both draw the same picture (the sprites' spread changes what
SwiftShader pays for them): the site's camera gets S before its first tick. For that the program's wasm is held back until the
page has loaded and the browser's virtual time is paused (DevTools \`Fetch\` and \`Emulation\`);
from then on virtual time follows the wall clock in steps of about 20 ms, for both pages alike,
so frames come as fast as the browser draws them.

$(cat "$out/web.md")

For comparison, the native program's Scene under Xvfb (D above, the same 800 × 600 and 4000
sprites, Mesa's llvmpipe): $native_fps frames per second. The first frame counts from the
navigation's start (\`performance.now()\`) to the end of the page's first frame, in real time,
on a first visit in a fresh browser (the GPU process, SwiftShader and the wasm compiled for the
first time) and on the next visit in the same browser. That frame shows the particles that have
left the origin by then; the browser tests check on a screenshot that the fountain is there.

### Three engines

The same measurement in Debian's Firefox ESR $firefox_version, headless, WebGL2 from Mesa's
llvmpipe through EGL (driven through its WebDriver BiDi), and in WebKitGTK $webkit_version's
MiniBrowser under Xvfb (driven by WebKitWebDriver). Neither has Chromium's virtual time, so their
frames run in real time and the clocks are read within about 10 ms of a frame's end. The site's
camera stands at its start all the same: the server holds the program's wasm back until the page
has loaded, and the program hears S before its first tick (from the page's hook just before
\`main()\`, once \`main()\` has returned, as a key event on the window).

| Engine | Site frames per second | First frame of a first visit, ms (median) | Page / mechanism per frame, CPU (wall) |
|---|---|---|---|
| Chromium $chromium_version | $(printf '%.1f' "$(value web_page_fps "$out/web.txt")") | $(printf '%.0f' "$web_first") | $(printf '%.3f' "$web_ratio") ($(printf '%.3f' "$web_ratio_wall")) |
| Firefox ESR $firefox_version | $web_firefox_fps | $web_firefox_first | $web_firefox_ratio ($web_firefox_ratio_wall) |
| WebKitGTK $webkit_version | $web_webkit_fps | $web_webkit_first | $web_webkit_ratio ($web_webkit_ratio_wall) |

**Firefox ESR**

$(cat "$out/web-firefox.md")

**WebKitGTK**

$(cat "$out/web-webkit.md")

### Looking closer

Two tools look closer than \`measure.py\` and are run by hand.
\`python3 -m bench.web.trace SITE_DIR OUT_DIR 40 5\` reads every thread's CPU time of the site and
of the mechanism from the scheduler and records a DevTools trace of each, so the two pages can be
compared thread by thread; \`python3 -m bench.web.first_visit --rounds 10\` measures a first
visit's first contentful paint and the end of its first frame for two builds taking turns. What
they found, and the changes it led to, are in the commits that changed this page
(\`git log docs/performance.md\`).

### Phones and bad networks: the first paint, the repeat visit

Measured on 2027-01-04 on another machine than the tables above (15 cores, nothing else running;
the browsers themselves bring the load average to about 2), with the same engines and driver.
"Before" is the page as of commit \`8e5cd84\`, "after" the page as it is; both were measured side by
side, the two builds taking turns round by round, a warm-up round dropped; ms from the
navigation's start, median (min–max).

**The first paint and the first frame.** \`web/page.js\` is loaded with \`defer\`, and makes the
program's WebGL2 context in the task after the page's first animation frame, while the program is
still arriving and compiling; the program's \`main()\` waits for it, its first frame then runs at
once, on a timeout, and the others at the browser's animation frames (\`app/WebMain.cpp\`). Before,
the context was made just before \`main()\`, and so before the first paint when \`orvanel.wasm\` came
quickly. Measured with \`python3 -m bench.web.first_visit --rounds 10 --again\`: a first visit in a
fresh browser, and the next visit in the same one, the site then from its service worker. "On
screen" is the start of the browser's next animation frame after the fountain's first frame: a
frame is handed to the screen after its script has ended, and WebKit starts an animation frame only
once it has shown the last, so this is as soon as the first frame can have been seen.

| Engine, visit | First contentful paint, before | after | End of the first frame, before | after | On screen, before | after |
|---|---|---|---|---|---|---|
| Chromium (SwiftShader), first visit | 348 (324–360) | 312 (292–348) | 409 (366–469) | 400 (362–434) | 411 (369–472) | 400 (363–435) |
| Chromium, next visit | 82 (60–92) | 70 (60–84) | 106 (78–121) | 94 (72–119) | 107 (78–122) | 95 (74–119) |
| Firefox ESR (llvmpipe), first visit | 80 (75–100) | 76 (66–78) | 157 (148–179) | 154 (140–172) | 172 (161–197) | 158 (141–174) |
| Firefox ESR, next visit | 22 (16–35) | 24 (16–31) | 62 (57–73) | 64 (60–70) | 74 (69–87) | 74 (64–81) |
| WebKitGTK (llvmpipe), first visit | 126 (117–136) | 82 (45–86) | 126 (117–135) | 168 (141–174) | 372 (339–380) | 297 (262–319) |
| WebKitGTK, next visit | 26 (7–72) | 31 (8–51) | 74 (69–82) | 80 (64–107) | 100 (94–107) | 134 (80–187) |

- **Chromium.** A fresh browser shows nothing before its GPU process can present a frame at all:
  a page of one line of text and no WebGL has its first contentful paint after 332 to 380 ms there
  too (four fresh browsers). The context, made beside that start rather than before the paint, does
  not add to it.
- **Firefox.** Both come early.
- **WebKit.** WebKit takes a quarter of a second to show a web view's first paint and starts no
  animation frame meanwhile. The page is painted first and the fountain drawn at once after it and
  shown with the next paint: on a first visit it is on the screen 75 ms sooner than when its first
  frame was drawn inside the first paint, though that frame's script ends later. On the next visit,
  where WebKit shows a paint within a frame, the fountain comes one paint after the text. With the
  first frame left to the animation frames instead, WebKit's first visit had its first frame end at
  372 ms and on the screen at 431 ms (4 rounds).

**The repeat visit with and without the worker.** The service worker answers the build's files
from its cache at once and leaves looking for a new build to the browser, in the background
(\`web/sw.js\`); before, it asked the network first, without a limit, and its cache only when the
network failed. \`python3 -m bench.web.repeat_visit --rounds 5 --delays 0,40,100\` in headless
Chromium, the one engine whose driver can make a page's loads go past the worker (DevTools'
\`Network.setBypassServiceWorker\`): each site visited once, then again through the worker and from
the browser's HTTP cache alone, the two taking turns, every answer of the test server held back by
the delay, as on a phone network; the end of the first frame, 5 rounds after 2 warm-up rounds. The
server sends \`Cache-Control: no-cache\`, so the HTTP cache asks it before it uses a file, as a site
whose file names stay the same from build to build needs for visitors to get a new build; with
\`max-age=3600\` instead, the HTTP cache answers on its own.

| Each answer late by | Before: through the worker | Before: HTTP cache alone | After: through the worker | After: HTTP cache alone |
|---|---|---|---|---|
| 0 ms | 78 (67–85) | 78 (77–94) | 83 (71–95) | 81 (74–96) |
| 40 ms | 229 (226–276) | 232 (227–251) | 84 (75–98) | 218 (217–226) |
| 100 ms | 470 (466–473) | 472 (466–475) | 78 (63–93) | 462 (453–466) |
| 40 ms, \`max-age=3600\` | 143 (137–145) | 62 (58–89) | 74 (70–80) | 78 (76–82) |
| every request held, never answered | nothing within 20 s | | 88 ms | |

The HTTP cache alone waits for four answers one after another (the page, \`page.js\`, \`orvanel.js\`,
\`orvanel.wasm\`); the worker waits for none, so a slow network does not show in the first frame at
all, and a network that hangs does not stop it. Where the HTTP cache may answer on its own, the
worker costs the same, within the spread. A first visit downloads each file once: 10 requests and
498328 bytes for the 498328-byte site (before: 17 requests and 951977 bytes for the 480975-byte
site, the install fetching every file again and the page twice).
WEB

cat <<ALLOC

## Allocations in the frame loop

\`tests/FrameAllocationGLTest.cpp\` (part of the test suite) counts allocations with
\`tests/support/AllocationCounter.cpp\`, which replaces every form of the global \`operator new\`
and, on glibc, wraps \`malloc\`, \`calloc\` and \`realloc\`, counting the calls made from code in
the test executable (ours). Over 100 frames of the real scene (update, render,
swap) after the first, it requires zero of both; a companion test proves the counter sees each
form. Result: $allocation.
ALLOC
if [ "$allocation_met" != met ]; then
    printf '\n```\n%s\n```\n' "$(tail -n 40 "$out/allocation.log")"
fi
} >"$doc"

echo "perf: wrote $doc"
