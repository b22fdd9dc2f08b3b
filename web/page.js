// The page around the program (app/WebMain.cpp): it starts the program only where it can run,
// once the page has been painted, matches the canvas's pixels to what the screen shows before
// each frame, counts the frames, turns the touch buttons into the camera keys they name, keeps
// Tab for moving the focus, toggles full screen, brings the fountain back when the browser
// returns a WebGL context it took, tells a visitor who pressed nothing how to bring back a
// fountain the camera flew past, keeps the site for bad networks (sw.js), and says in words why
// the fountain cannot show: no WebGL2, a page opened from a file, a program file that did not
// arrive whole, a start that failed. window.orvanel holds what the page knows, for people with a
// console and for the browser tests.
'use strict';

(function () {
    const canvas = document.getElementById('canvas');
    const message = document.getElementById('message');
    const note = document.getElementById('note');
    // The touch layout's style sheet (index.html), chosen by its media query.
    const touchLayout = document.getElementById('touch-layout');
    const state = {frames: 0, firstFrameMs: null, message: null, note: null, width: 0, height: 0,
                   contextMade: null,
                   get touch() { return window.matchMedia(touchLayout.media).matches; }};
    window.orvanel = state;

    // The words go into the alert's live region, there and empty from the start: filling it is
    // what makes it cover the page (index.html) and what a screen reader announces.
    function show(text) {
        state.message = text;
        message.textContent = text;
    }

    // --- the note over the picture ---------------------------------------------------------

    // A short note over the top of the picture, in a status region there and empty from the
    // start, so that the controls stay in sight and in use: while the browser holds back the
    // WebGL context, what happened; for a visitor who has pressed nothing when the camera has
    // flown past the fountain, how to bring it back, in the words of the layout in use.
    const LOST = 'The browser took back the fountain\'s WebGL context. The fountain starts again ' +
        'from its first particles when the browser gives it back.';
    const LOST_FOR_LONG = 'The browser has not given back the fountain\'s WebGL context. ' +
        'Reload the page to start the fountain again.';
    // The keys, written by scripts/keys.py from app/keys.txt: edit them there.
    const HINT_KEYS = 'The camera has flown past the fountain. Press the minus key (-) twice to ' +
        'fly back to it, then S to stop.';
    const HINT_BUTTONS = 'The camera has flown past the fountain. Tap slower twice to fly back ' +
        'to it, then tap stop.';
    // End of the keys.
    const noted = {lost: null, past: false, acted: false};  // lost: null, 'now' or 'long'

    function updateNote() {
        let text = null;
        if (noted.lost)
            text = noted.lost === 'long' ? LOST_FOR_LONG : LOST;
        else if (noted.past && !noted.acted)
            text = state.touch ? HINT_BUTTONS : HINT_KEYS;
        if (text !== state.note) {
            state.note = text;
            note.textContent = text || '';
        }
    }

    // --- where the fountain cannot run -------------------------------------------------------

    // The program's own context, made on its canvas: whether it can be made is whether the
    // fountain can run, and the program's GLFW, asking the canvas for WebGL2, gets this one (a
    // canvas has one context of a kind, whatever a later request asks for), so no spare context
    // is ever made. Opaque, without stencil or multisampling: the fountain needs none of them,
    // and a canvas with alpha costs the browser a blend with the page behind it on every frame.
    // Some engines (WebKit among them) drop the WebGL globals altogether when WebGL is off, and
    // the program's glue would then fail on a missing name before it could say anything.
    const CONTEXT = {alpha: false, depth: true, stencil: false, antialias: false};

    function offersWebGL2() {
        try {
            return typeof WebGL2RenderingContext !== 'undefined' &&
                !!canvas.getContext('webgl2', CONTEXT);
        } catch (e) {
            return false;
        }
    }

    // What waits for the context (the program's start, preRun). state.contextMade says whether
    // it is made: null until it has been tried (makeContext), then true or false.
    let whenContextMade = null;

    // Making the context can take a software renderer a third of a second on this thread, and
    // the page would not be painted before it: so it is made in the task after the page's first
    // painted frame, while the program is still on its way and compiling elsewhere.
    function makeContext() {
        state.contextMade = offersWebGL2();
        if (!state.contextMade)
            showNoWebGL2();
        if (whenContextMade)
            whenContextMade();
    }

    function afterFirstPaint(task) {
        requestAnimationFrame(function () {
            setTimeout(task, 0);
        });
    }

    function showNoWebGL2() {
        show('Orvanel draws with WebGL2, which this browser does not offer or has turned off. ' +
             'Turn on WebGL or hardware acceleration in its settings, or open the page in ' +
             'another browser.');
    }

    // A page opened from a file may not load its orvanel.wasm beside it: Chromium and WebKit
    // refuse, Firefox allows it.
    function showBlockedFile() {
        show('This browser will not load orvanel.wasm for a page opened from a file. Serve the ' +
             'folder instead: run "python3 -m http.server" in it and open ' +
             'http://localhost:8000/ in the browser.');
    }

    function showFailure(line) {
        if (!offersWebGL2())
            showNoWebGL2();
        else
            show('Orvanel could not start here: ' + line.replace(/^orvanel: /, ''));
    }

    // A file of the program that did not come, or came damaged: a half-finished upload, a script
    // blocked on the way.
    function showIncomplete(file) {
        show('Part of Orvanel did not arrive: the browser could not load ' + file + ' from this ' +
             'site, or it came damaged. Reload the page; if this message stays, the site is ' +
             'incomplete or something between it and this browser blocks the file.');
    }

    // Whether the program's runtime is up: a failure before that is one of its files.
    let started = false;
    // Whether orvanel.js was read to its last statement (web/program_end.js).
    let programRead = false;

    // The program did not get as far as its first frame: its loader gave up (the wasm did not
    // arrive or did not compile) or something threw on the way. Later errors are the browser's
    // console's business, and a message already shown stays.
    function startFailed(what, file) {
        if (state.frames > 0 || state.message !== null)
            return;
        if (location.protocol === 'file:')
            showBlockedFile();
        else if (file)
            showIncomplete(file);
        else
            showFailure(String(what));
    }

    // An error thrown while orvanel.js itself is read (a file cut short) is that file's fault.
    window.addEventListener('error', function (event) {
        const fromProgram = !started && /\/orvanel\.js$/.test(event.filename || '');
        startFailed(event.message, fromProgram ? 'orvanel.js' : null);
    });
    window.addEventListener('unhandledrejection', function (event) {
        startFailed(event.reason);
    });

    // --- a lost context -------------------------------------------------------------------------

    // A browser takes a WebGL context back when its GPU process restarts, when a phone parks the
    // tab, or when too many pages use WebGL, and gives it back when it can, if the page asked
    // for that by cancelling the loss. Meanwhile the frames pause and a note says what happened;
    // one that does not come back within RESTORE_WAIT_MS is not likely to, and the note then
    // says to reload.
    const RESTORE_WAIT_MS = 5000;
    let lostTimer = null;

    canvas.addEventListener('webglcontextlost', function (event) {
        event.preventDefault();  // without this the browser never gives the context back
        if (window.Module && Module._orvanel_lose)
            Module._orvanel_lose();
        noted.lost = 'now';
        updateNote();
        canvas.classList.add('lost');  // hides what an engine shows instead: a sad face, white
        clearTimeout(lostTimer);
        lostTimer = setTimeout(function () {
            noted.lost = 'long';
            updateNote();
        }, RESTORE_WAIT_MS);
    });

    canvas.addEventListener('webglcontextrestored', function () {
        clearTimeout(lostTimer);
        noted.lost = null;
        updateNote();
        canvas.classList.remove('lost');
        if (window.Module && Module._orvanel_restore)
            Module._orvanel_restore();  // a failure there is shown by the program (showFailure)
    });

    // --- the canvas's size ---------------------------------------------------------------------

    // The canvas in device pixels, sharp on high-density screens; the program hears of a size
    // when it changes. The box is read unrounded (clientWidth rounds to CSS pixels first), so a
    // zoomed page's fractional box is rounded once, in device pixels.
    function fit() {
        const ratio = window.devicePixelRatio || 1;
        const box = canvas.getBoundingClientRect();
        const width = Math.max(1, Math.round(box.width * ratio));
        const height = Math.max(1, Math.round(box.height * ratio));
        if (canvas.width !== width || canvas.height !== height) {
            canvas.width = width;
            canvas.height = height;
        }
        if (state.width !== width || state.height !== height) {
            state.width = width;
            state.height = height;
            Module._orvanel_resize(width, height);
        }
    }

    // --- a visitor who pressed nothing ---------------------------------------------------------

    // The camera drifts from the start and flies past the fountain after about 5 s, leaving the
    // picture black: asked after each frame until the visitor's first key or tap, one call into
    // the program. The hint goes at that key or tap.
    function hintIfPast() {
        if (noted.acted || noted.past || !Module._orvanel_fountain_behind())
            return;
        noted.past = true;
        updateNote();
    }

    function visitorActed() {
        if (noted.acted)
            return;
        noted.acted = true;
        updateNote();
    }

    window.addEventListener('keydown', visitorActed, true);
    window.addEventListener('pointerdown', visitorActed, true);

    // --- full screen ---------------------------------------------------------------------------

    function toggleFullscreen() {
        const done = function () {};  // a browser that refuses leaves the page as it is
        const root = document.documentElement;
        if (document.fullscreenElement)
            document.exitFullscreen().then(done, done);
        else if (document.webkitFullscreenElement)
            document.webkitExitFullscreen();
        else if (root.requestFullscreen)
            root.requestFullscreen().then(done, done);
        else if (root.webkitRequestFullscreen)
            root.webkitRequestFullscreen();  // older Safari
    }

    document.getElementById('fullscreen').addEventListener('click', function (event) {
        toggleFullscreen();
        if (event.detail > 0)
            event.currentTarget.blur();  // clicked, not chosen from the keyboard: no ring
    });

    // --- keys ----------------------------------------------------------------------------------

    // Registered before the program's own window-wide key listener, which cancels Tab: stopping
    // Tab here leaves the browser to move the focus. The other keys go on to the program from
    // whatever has the focus. Tab is known by its keyCode too: with Shift, some engines (WebKitGTK)
    // name the key 'Unidentified'.
    window.addEventListener('keydown', function (event) {
        if (event.key === 'Tab' || event.keyCode === 9) {
            event.stopImmediatePropagation();
            return;
        }
        if ((event.key === 'f' || event.key === 'F') && !event.repeat && !event.ctrlKey &&
            !event.altKey && !event.metaKey)
            toggleFullscreen();
        if (event.key === 'F12')
            event.preventDefault();  // here F12 means full screen, which the program asks for
    }, true);

    // --- touch buttons -------------------------------------------------------------------------

    // A button's key as a key event on the window, where the program listens for real ones: the
    // same key table and the same camera commands. The program reads keyCode, which a
    // constructed event cannot be given in every engine, so it is set on the event itself.
    function sendKey(button, type) {
        const event = new KeyboardEvent(type, {key: button.dataset.key, code: button.dataset.code,
                                               bubbles: true, cancelable: true});
        Object.defineProperty(event, 'keyCode', {value: Number(button.dataset.keyCode)});
        Object.defineProperty(event, 'which', {value: Number(button.dataset.keyCode)});
        window.dispatchEvent(event);
    }

    // Held down, a button repeats as a held key does: once at once, then after a pause, often.
    const REPEAT_DELAY_MS = 400;
    const REPEAT_EVERY_MS = 50;

    function holdable(button) {
        let timer = null;
        function release() {
            if (timer === null)
                return;
            clearTimeout(timer);
            timer = null;
            sendKey(button, 'keyup');
        }
        function repeat() {
            sendKey(button, 'keydown');
            timer = setTimeout(repeat, REPEAT_EVERY_MS);
        }
        button.addEventListener('pointerdown', function (event) {
            event.preventDefault();  // no focus ring, no text selection, no double-tap zoom
            release();
            sendKey(button, 'keydown');
            timer = setTimeout(repeat, REPEAT_DELAY_MS);
        });
        for (const type of ['pointerup', 'pointercancel', 'pointerleave'])
            button.addEventListener(type, release);
        // Enter or Space on a focused button: one press, as one tap.
        button.addEventListener('click', function (event) {
            if (event.detail === 0) {
                sendKey(button, 'keydown');
                sendKey(button, 'keyup');
            }
        });
    }

    document.querySelectorAll('#keys .pad').forEach(holdable);

    // The buttons replace the key line wherever the screen can be touched: the touch layout's
    // media query chooses that before the first paint, and where the browser did not say so in
    // advance, the first touch does.
    function useTouch() {
        if (!state.touch)
            touchLayout.media = 'all';
    }

    window.addEventListener('pointerdown', function (event) {
        if (event.pointerType === 'touch')
            useTouch();
    }, true);
    window.addEventListener('touchstart', useTouch, {capture: true, passive: true});

    // --- the program ---------------------------------------------------------------------------

    // The service worker (sw.js) keeps the site for visits on a bad network or none. It is asked
    // for once the fountain shows, so that its downloads take nothing from the first frame; a
    // browser that has none, or refuses it (a site not on HTTPS or localhost), shows the page
    // all the same. A newer build's worker, which the browser fetches and installs in the
    // background, waits until this page has all of its own files, that is until now, and then
    // takes over: the next visit gets the newer build.
    function keepSite() {
        if (!('serviceWorker' in navigator) || location.protocol === 'file:')
            return;
        navigator.serviceWorker.register('sw.js').then(function (registration) {
            takeOverOnceInstalled(registration.installing || registration.waiting);
            registration.addEventListener('updatefound', function () {
                takeOverOnceInstalled(registration.installing);
            });
        }).catch(function () {});
    }

    function takeOverOnceInstalled(worker) {
        if (!worker)
            return;
        const takeOver = function () {
            if (worker.state === 'installed')
                worker.postMessage('take over');
        };
        worker.addEventListener('statechange', takeOver);
        takeOver();
    }

    window.orvanelPage = {toggleFullscreen: toggleFullscreen, showFailure: showFailure,
                          programRead: function () { programRead = true; }};

    window.Module = {
        canvas: canvas,
        // Before every frame, from the first on, when the program has its window: a change of
        // the device pixel ratio alone (a zoom, a move to another screen) resizes no element and
        // fires no event everywhere, so the size is compared each time; it costs one read of the
        // box.
        preMainLoop: fit,
        postMainLoop: function () {
            state.frames += 1;
            if (state.firstFrameMs === null) {
                state.firstFrameMs = performance.now();
                keepSite();
            }
            hintIfPast();
        },
        // The program has arrived and compiled; its main() asks for the context, which is made
        // after the first paint (makeContext). Until then main() waits, and without a context it
        // waits for good on a dependency that never comes, while the page says why.
        preRun: function () {
            if (state.contextMade)
                return;
            Module.addRunDependency('webgl2');
            whenContextMade = function () {
                if (state.contextMade)
                    Module.removeRunDependency('webgl2');
            };
        },
        onRuntimeInitialized: function () {
            started = true;
        },
        // The loader aborts before the runtime is up when orvanel.wasm did not arrive or did not
        // compile; after, the program itself failed.
        onAbort: function (what) {
            startFailed(what, started ? null : 'orvanel.wasm');
        },
    };

    // A script that does not load reports it on its own element only: the event neither bubbles
    // nor reaches the window's error listener.
    function loadProgram() {
        const script = document.createElement('script');
        script.src = 'orvanel.js';
        script.async = true;
        script.addEventListener('error', function () {
            startFailed('no orvanel.js', 'orvanel.js');
        });
        // A file cut short where a statement ends runs without an error: it never got to its end.
        script.addEventListener('load', function () {
            if (!programRead)
                startFailed('orvanel.js ended early', 'orvanel.js');
        });
        document.body.appendChild(script);
    }

    // The program is loaded only where the engine has WebGL2; elsewhere the page says why. Only
    // the engine's WebGL2 is looked for here, without making a context, which would hold the
    // first paint back: the program is fetched at once, and the context made after the first
    // paint while the program arrives and compiles. From a file the wasm is asked for once
    // first, the way the program's loader asks: where that is refused, the loader's own failure
    // would come from a script the browser treats as foreign, whose errors the page never hears
    // of.
    if (typeof WebGL2RenderingContext === 'undefined') {
        showNoWebGL2();
        return;
    }
    if (location.protocol === 'file:')
        fetch('orvanel.wasm').then(loadProgram, showBlockedFile);
    else
        loadProgram();
    afterFirstPaint(makeContext);
})();
