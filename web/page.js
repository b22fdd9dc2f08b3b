// The page around the program (app/WebMain.cpp): before each frame it matches the canvas's pixels
// to what the screen shows (device pixel ratio included) and tells the program a new size, counts the
// frames the browser runs, toggles full screen for the F key, the button and the program's F12,
// and says in words why the fountain cannot show: no WebGL2, a start that failed, a lost context.
// window.orvanel holds what the page knows, for people with a console and for the browser tests.
'use strict';

(function () {
    const canvas = document.getElementById('canvas');
    const message = document.getElementById('message');
    const state = {frames: 0, firstFrameMs: null, message: null, width: 0, height: 0};
    window.orvanel = state;

    function show(text) {
        state.message = text;
        message.textContent = text;
        message.style.display = 'flex';
    }

    function offersWebGL2() {
        try {
            return !!document.createElement('canvas').getContext('webgl2');
        } catch (e) {
            return false;
        }
    }

    // The canvas in device pixels, sharp on high-density screens; the program hears of a size
    // when it changes.
    function fit() {
        const ratio = window.devicePixelRatio || 1;
        const width = Math.max(1, Math.round(canvas.clientWidth * ratio));
        const height = Math.max(1, Math.round(canvas.clientHeight * ratio));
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

    function toggleFullscreen() {
        const done = function () {};  // a browser that refuses leaves the page as it is
        if (document.fullscreenElement)
            document.exitFullscreen().then(done, done);
        else if (document.documentElement.requestFullscreen)
            document.documentElement.requestFullscreen().then(done, done);
    }

    function showFailure(line) {
        if (!offersWebGL2()) {
            show('Orvanel draws with WebGL2, which this browser does not offer or has turned off. ' +
                 'Turn on WebGL or hardware acceleration, or open the page in another browser.');
        } else {
            show('Orvanel could not start here: ' + line.replace(/^orvanel: /, ''));
        }
    }

    window.orvanelPage = {toggleFullscreen: toggleFullscreen, showFailure: showFailure};

    canvas.addEventListener('webglcontextlost', function () {
        if (window.Module && Module._orvanel_stop)
            Module._orvanel_stop();
        show('The fountain stopped: the browser took back its WebGL context (the graphics ' +
             'driver was reset, or too many pages use WebGL). Reload the page to start it again.');
    });

    window.addEventListener('keydown', function (event) {
        if ((event.key === 'f' || event.key === 'F') && !event.repeat && !event.ctrlKey &&
            !event.altKey && !event.metaKey)
            toggleFullscreen();
        if (event.key === 'F12')
            event.preventDefault();  // here F12 means full screen, which the program asks for
    });
    document.getElementById('fullscreen').addEventListener('click', function (event) {
        toggleFullscreen();
        event.currentTarget.blur();  // keys go on reaching the program, none presses the button
    });

    // Without WebGL2 the program's start fails to open its window and calls showFailure.
    window.Module = {
        canvas: canvas,
        // Before every frame, from the first on, when the program has its window: a change of
        // the device pixel ratio alone (a zoom, a move to another screen) resizes no element and
        // fires no event everywhere, so the size is compared each time; it costs two reads.
        preMainLoop: fit,
        postMainLoop: function () {
            state.frames += 1;
            if (state.firstFrameMs === null)
                state.firstFrameMs = performance.now();
        },
    };
})();
