#!/usr/bin/env python3
# Where a frame's CPU goes in headless Chromium, for the site and for the bare WebGL2 mechanism
# (mechanism.html), opened as measure.py opens them and shown in the same 800 x 630 viewport with
# the same 800 x 600 canvas: CPU ms per frame of every thread of the browser (from /proc), then
# a DevTools trace of as many frames again, summed per thread and per top-level event.
#
#   python3 -m bench.web.trace SITE_DIR OUT_DIR [FRAMES] [ROUNDS]
#
# OUT_DIR gets each page's trace as JSON (chrome://tracing and Perfetto read it) and the tables
# as Markdown (breakdown.md). The rounds interleave the two pages as measure.py's do; each figure
# is the median over the rounds.
import collections
import json
import os
import re
import statistics
import sys

from bench.web import measure

HERE = os.path.dirname(os.path.abspath(__file__))

WARM_FRAMES = 20
CATEGORIES = ["toplevel", "blink", "blink.user_timing", "cc", "gpu", "viz", "v8", "v8.execute",
              "devtools.timeline", "renderer.scheduler", "disabled-by-default-devtools.timeline",
              "disabled-by-default-devtools.timeline.frame", "benchmark", "input"]


def thread_kind(name):
    """A thread's name without its number: a pool's workers are counted together."""
    return re.sub(r"[0-9]+", "", name)


def process_kinds(root):
    """{pid: kind} of the browser's processes: "browser", or the --type a child was started with
    (renderer, gpu-process, utility...)."""
    kinds = {}
    for pid in measure.browser_cpu_seconds(root):
        try:
            with open("/proc/%d/cmdline" % pid, "rb") as f:  # Chromium rewrites its own
                args = f.read().decode(errors="replace").replace("\0", " ").split()
        except OSError:
            continue
        kind = next((a.split("=", 1)[1] for a in args if a.startswith("--type=")), "browser")
        kinds[pid] = kind
    return kinds


def thread_cpu(kinds):
    """({(process kind, thread name): CPU ns so far}, {same: times scheduled so far}) over the
    processes of `kinds`, from the scheduler's own count (schedstat), to the nanosecond."""
    cpu, runs = collections.Counter(), collections.Counter()
    for pid, kind in kinds.items():
        try:
            tids = os.listdir("/proc/%d/task" % pid)
        except OSError:
            continue
        for tid in tids:
            try:
                with open("/proc/%d/task/%s/comm" % (pid, tid)) as f:
                    name = thread_kind(f.read().strip()) if int(tid) != pid else "main"
                with open("/proc/%d/task/%s/schedstat" % (pid, tid)) as f:
                    ran, _, slices = (int(v) for v in f.read().split())
            except (OSError, ValueError):
                continue  # ended meanwhile
            cpu[(kind, name)] += ran
            runs[(kind, name)] += slices
    return cpu, runs


def cpu_per_thread(b, clock, frames):
    """({thread: CPU ms per frame}, {thread: times scheduled per frame}, {"wall": ms per frame})
    over the next `frames` frames, untraced. Some threads work by the clock, not by the frame
    (the driver's steps of virtual time, every 20 ms, cost the browser's IPC threads alike for
    both pages), so their figures per frame grow with the wall time a frame takes."""
    kinds = process_kinds(b.process.pid)
    start = b.frames() + 1
    wall0, _ = clock.until_frame(start)
    before = thread_cpu(kinds)
    wall1, _ = clock.until_frame(start + frames)
    after = thread_cpu(kinds)
    wall = {("wall",): 1000 * (wall1 - wall0) / frames}
    return tuple({key: scale * (now[key] - then.get(key, 0)) / frames for key in now}
                 for now, then, scale in zip(after, before, (1e-6, 1))) + (wall,)


def record_trace(b, clock, frames):
    """The trace events of the next `frames` frames."""
    start = b.frames() + 1
    clock.until_frame(start)
    b.send("Tracing.start", traceConfig={"includedCategories": CATEGORIES,
                                         "recordMode": "recordContinuously"})
    clock.until_frame(start + frames)
    b.send("Tracing.end")
    b.wait_event("Tracing.tracingComplete", seconds=120)
    events = []
    for message in [e for e in b.events if e["method"] == "Tracing.dataCollected"]:
        events += message["params"]["value"]
    b.events = [e for e in b.events if e["method"] != "Tracing.dataCollected"]
    return events


def thread_names(events):
    """{(pid, tid): (process name, thread name)} from the trace's metadata events."""
    processes, threads = {}, {}
    for e in events:
        if e.get("ph") == "M" and e["name"] == "process_name":
            processes[e["pid"]] = e["args"]["name"]
        elif e.get("ph") == "M" and e["name"] == "thread_name":
            threads[(e["pid"], e["tid"])] = e["args"]["name"]
    return {key: (processes.get(key[0], str(key[0])), thread_kind(name))
            for key, name in threads.items()}


def outermost(events, group_of):
    """(group, event) for each complete event ("X") with thread CPU time (tdur, microseconds)
    that lies inside no other of its group: group_of(event) names the group."""
    groups = collections.defaultdict(list)
    for e in events:
        if e.get("ph") == "X" and "tdur" in e:
            groups[group_of(e)].append(e)
    for group, members in groups.items():
        members.sort(key=lambda e: (e["ts"], -e.get("dur", 0)))
        end = -1
        for e in members:
            if e["ts"] >= end:
                end = e["ts"] + e.get("dur", 0)
                yield group, e


def breakdown(events, frames):
    """CPU ms per frame from the trace: {(process, thread)} and {(process, thread, event)} of
    the top-level events, and {(process, thread, event)} of every event, with what it calls."""
    names = thread_names(events)
    threads, tops, every = collections.Counter(), collections.Counter(), collections.Counter()
    def where(e):
        return names.get((e["pid"], e["tid"]), (str(e["pid"]), str(e["tid"])))

    # Top-level: inside no other event of its thread; every event: inside none of its own name.
    for _, e in outermost(events, lambda e: (e["pid"], e["tid"])):
        threads[where(e)] += e["tdur"] / 1000 / frames
        tops[where(e) + (e["name"],)] += e["tdur"] / 1000 / frames
    for _, e in outermost(events, lambda e: (e["pid"], e["tid"], e["name"])):
        every[where(e) + (e["name"],)] += e["tdur"] / 1000 / frames
    return threads, tops, every


def one_page(url, is_site, bar, frames):
    """(cpu_per_thread's figures, trace events, the site's bar height) of one page in a fresh
    browser. The site's viewport is the canvas and the line of keys below it
    (picture.py); the bare page gets the same viewport, its canvas unchanged."""
    b, clock = measure.open_page(url, is_site)
    with b:
        if is_site:
            bar = b.evaluate("document.getElementById('keys').offsetHeight")
        else:
            b.viewport(800, 600 + bar)
        clock.until_frame(b.frames() + WARM_FRAMES)
        size = b.evaluate("[document.getElementById('canvas').width, "
                          "document.getElementById('canvas').height, innerWidth, innerHeight]")
        if size != [800, 600, 800, 600 + bar]:
            sys.exit("trace.py: canvas and viewport are %s" % size)
        untraced = cpu_per_thread(b, clock, frames)
        events = record_trace(b, clock, frames)
        measure.complain(b)
    return untraced, events, bar


# The tables of breakdown.md: what each holds, the smallest figure worth a line, and whether its
# lines add up (each thread counted once).
TABLES = (("wall", "Wall time per frame, ms (untraced)", 0, False),
          ("cpu", "Process / thread (from /proc, untraced)", 0.05, True),
          ("runs", "Process / thread: times scheduled per frame (from /proc, untraced)", 0.5,
           False),
          ("threads", "Process / thread (trace, top-level events)", 0.05, True),
          ("tops", "Process / thread / top-level event (trace)", 0.1, False),
          ("every", "Process / thread / event, with what it calls (trace)", 0.1, False))


def table(title, data, min_figure, adds_up):
    """One table's lines: the site's and the mechanism's medians side by side, largest first."""
    page, bare = data["page"], data["bare"]
    keys = sorted(set(page) | set(bare), key=lambda k: -max(page.get(k, 0), bare.get(k, 0)))
    lines = ["| %s | site | mechanism | difference |" % title, "|---|---|---|---|"]
    for key in keys:
        p, q = page.get(key, 0), bare.get(key, 0)
        if max(p, q) >= min_figure:
            lines.append("| %s | %.2f | %.2f | %+.2f |" % (" / ".join(key), p, q, p - q))
    if adds_up:
        p, q = sum(page.values()), sum(bare.values())
        lines.append("| all threads | %.2f | %.2f | %+.2f |" % (p, q, p - q))
    return lines + [""]


def medians(runs):
    """{page: {key: median over the rounds}} of each page's list of per-round tables."""
    keys = set().union(*(run.keys() for name in runs for run in runs[name]))
    return {name: {key: statistics.median(run.get(key, 0) for run in runs[name]) for key in keys}
            for name in runs}


def main():
    args = sys.argv[1:]
    if len(args) not in (2, 3, 4):
        sys.exit("usage: python3 -m bench.web.trace SITE_DIR OUT_DIR [FRAMES] [ROUNDS]")
    site, out = args[0], args[1]
    frames = int(args[2]) if len(args) > 2 else 40
    rounds = int(args[3]) if len(args) > 3 else 3
    os.makedirs(out, exist_ok=True)
    server = measure.browser.Server(os.path.dirname(os.path.abspath(site)), record=True)
    bare = measure.browser.Server(HERE, record=True)
    urls = {"page": server.url + os.path.basename(os.path.abspath(site)) + "/",
            "bare": bare.url + "mechanism.html"}
    bar = None  # known once the site has run: it goes first
    runs = {part: {name: [] for name in urls} for part, _, _, _ in TABLES}
    for r in range(rounds):
        for name in (("page", "bare") if r % 2 == 0 else ("bare", "page")):
            (cpu, scheduled, wall), events, bar = one_page(urls[name], name == "page", bar,
                                                            frames)
            values = (wall, cpu, scheduled) + breakdown(events, frames)
            for (part, _, _, _), value in zip(TABLES, values):
                runs[part][name].append(value)
            with open(os.path.join(out, "%s-%d.json" % (name, r)), "w") as f:
                json.dump({"traceEvents": events}, f)
    server.close()
    bare.close()
    lines = ["Headless Chromium, viewport 800 x %d, canvas 800 x 600: CPU ms per frame, medians "
             "over %d rounds of %d frames." % (600 + bar, rounds, frames), ""]
    for part, title, min_figure, adds_up in TABLES:
        lines += table(title, medians(runs[part]), min_figure, adds_up)
    with open(os.path.join(out, "breakdown.md"), "w") as f:
        f.write("\n".join(lines))
    print("\n".join(lines))


if __name__ == "__main__":
    main()
