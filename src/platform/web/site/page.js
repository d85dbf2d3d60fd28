// The page around the show: the canvas it draws on, the keys and taps it reads, the clock it
// keeps, the sound it makes. The show itself (ansicomic.js and ansicomic.wasm) calls the
// functions of Module.ansicomic; page.js calls the show's exported functions.
//
// Module.ansicomic is also what tests and tools may watch: showClock(), showStartMs, screenRow(row)
// and frames() (of the newest frame presented), waitingForKey (the show waits for a key, as at
// the final picture), firstFrameMs (on performance.now()), drawings (canvas images),
// audioState() and pitchHz (what the speaker sounds, 0 for silence) and, once the show has
// ended, timing.
'use strict';

var Module = (function () {
  const kWidth = 720;
  const kHeight = 400;
  const kBeepHz = 896;      // the PC BIOS's beep, for a fifth of a second
  const kBeepMs = 200;
  const kVolume = 0.08;

  const stage = document.getElementById('stage');
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const fullScreenButton = document.getElementById('full-screen');
  const againButton = document.getElementById('again');
  const failureNote = document.getElementById('failure');
  const page = { firstFrameMs: null, drawings: 0, timing: null, waitingForKey: false, pitchHz: 0 };
  let running = false;

  // ---- The show's clock: performance.now() without the time the tab was hidden ----------------
  let hiddenSince = document.hidden ? performance.now() : null;
  let hiddenTotal = 0;
  page.showClock = function () {
    const now = performance.now();
    return now - hiddenTotal - (hiddenSince === null ? 0 : now - hiddenSince);
  };

  // ---- Waiting: the show sleeps until its time comes or the page has news ---------------------
  let wakeShow = null;
  function wake() {
    if (wakeShow !== null) wakeShow();
  }
  // Resolves after `ms` on the show's clock (never while the tab is hidden: the clock stands
  // still then), or at once when a key arrives or the tab is shown again; ms < 0 waits for news.
  page.sleep = function (ms) {
    return new Promise(function (resolve) {
      let timer = null;
      wakeShow = function () {
        wakeShow = null;
        clearTimeout(timer);
        resolve();
      };
      if (ms >= 0) timer = setTimeout(function () { if (!document.hidden) wake(); }, ms);
    });
  };
  document.addEventListener('visibilitychange', function () {
    if (document.hidden) {
      if (hiddenSince === null) hiddenSince = performance.now();
    } else if (hiddenSince !== null) {
      hiddenTotal += performance.now() - hiddenSince;
      hiddenSince = null;
      wake();
    }
  });

  // ---- Drawing: at most once per animation frame, only when the picture changed ---------------
  // The emulated display refreshes at 70 Hz, as VGA text mode does: a faster screen gets no more
  // pictures than that (the pause prompt alone changes a hundred times a second).
  const kShortestFrameMs = 1000 / 70 - 1;
  let drawingAsked = false;
  let lastDrawingMs = -Infinity;
  let imageData = null;  // the show's image in its own memory, which never moves
  function draw(frameMs) {
    drawingAsked = false;
    if (frameMs - lastDrawingMs < kShortestFrameMs) {
      page.requestDrawing();
      return;
    }
    const drawn = Module._ansicomic_web_draw();
    if (drawn === 0) return;
    const [image, x, y, width, height] = Module.HEAP32.subarray(drawn >> 2, (drawn >> 2) + 5);
    if (imageData === null || imageData.data.buffer !== Module.HEAPU8.buffer) {
      const pixels = new Uint8ClampedArray(Module.HEAPU8.buffer, image, kWidth * kHeight * 4);
      imageData = new ImageData(pixels, kWidth, kHeight);
    }
    context.putImageData(imageData, 0, 0, x, y, width, height);
    lastDrawingMs = frameMs;
    page.drawings += 1;
    if (page.firstFrameMs === null) page.firstFrameMs = performance.now();
  }
  // Asks for a drawing at the next animation frame, or with `needed` false takes back one asked
  // for earlier: the picture has gone back to what the canvas shows (the pause prompt changes
  // colour twice between some frames), and a frame asked for but not needed costs the browser
  // nearly as much as a drawn one.
  let frameRequest = 0;
  page.requestDrawing = function (needed = true) {
    if (!needed) {
      if (drawingAsked) cancelAnimationFrame(frameRequest);
      drawingAsked = false;
      return;
    }
    if (drawingAsked) return;
    drawingAsked = true;
    frameRequest = requestAnimationFrame(draw);
  };

  page.screenRow = function (row) {
    const cells = Module._ansicomic_web_cells() + (row - 1) * 160;
    let text = '';
    for (let column = 0; column < 80; ++column)
      text += String.fromCharCode(Module.HEAPU8[cells + 2 * column]);
    return text;
  };

  page.frames = function () { return Module._ansicomic_web_frames(); };

  // ---- Sound: Web Audio, once a key or a tap has allowed it ----------------------------------
  let audio = null;
  let volume = null;
  let oscillator = null;
  let toneHz = 0;
  let beepTimer = null;
  function unlockAudio() {
    const AudioContextClass = window.AudioContext || window.webkitAudioContext;
    if (audio !== null || AudioContextClass === undefined) return;
    audio = new AudioContextClass();
    volume = audio.createGain();
    volume.gain.value = kVolume;
    volume.connect(audio.destination);
    if (audio.state === 'suspended') audio.resume();
  }
  function setPitch(hz) {
    if (audio === null) return;
    page.pitchHz = hz;
    if (hz === 0) {
      if (oscillator !== null) oscillator.stop();
      oscillator = null;
      return;
    }
    if (oscillator === null) {
      oscillator = audio.createOscillator();
      oscillator.type = 'square';
      oscillator.connect(volume);
      oscillator.start();
    }
    oscillator.frequency.setValueAtTime(hz, audio.currentTime);
  }
  page.audioState = function () { return audio === null ? 'locked' : audio.state; };
  page.tone = function (hz) {
    toneHz = hz;
    clearTimeout(beepTimer);
    setPitch(hz);
  };
  page.beep = function () {
    if (audio === null) return;
    clearTimeout(beepTimer);
    setPitch(kBeepHz);
    beepTimer = setTimeout(function () { setPitch(toneHz); }, kBeepMs);
  };

  // ---- Input -------------------------------------------------------------------------------
  document.addEventListener('keydown', function (event) {
    unlockAudio();
    if (!running || event.isComposing) return;
    const taken = Module.ccall('ansicomic_web_key', 'number',
                               ['string', 'number', 'number', 'number'],
                               [event.key, event.ctrlKey, event.altKey, event.metaKey]);
    if (taken) {
      event.preventDefault();
      wake();
    }
  });
  canvas.addEventListener('pointerdown', function (event) {
    unlockAudio();
    if (!running || event.button !== 0) return;
    Module._ansicomic_web_tap();
    wake();
  });

  // Shown at its own size or larger, the picture keeps hard pixel edges. Shown smaller (a phone),
  // hard edges would drop whole columns and rows of each letter ("i" gone, "b" turned into "h"):
  // there the browser's smoothing keeps the text readable.
  new ResizeObserver(function () {
    canvas.style.imageRendering = canvas.clientWidth >= kWidth ? 'pixelated' : 'auto';
  }).observe(canvas);

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(function () {});
    }
  }
  canvas.addEventListener('dblclick', toggleFullScreen);
  fullScreenButton.addEventListener('click', function () {
    toggleFullScreen();
    fullScreenButton.blur();
  });
  againButton.addEventListener('click', function () { location.reload(); });

  // ---- The show's start and end ------------------------------------------------------------
  page.started = function () {
    page.showStartMs = page.showClock();
    running = true;
    canvas.dataset.state = 'playing';
    canvas.focus();
  };
  // The show's length, the sum of its delays and the time it waited for keys, in milliseconds.
  page.ended = function (exitCode, lengthMs, delaySumMs, keyWaitsMs) {
    running = false;
    page.tone(0);
    page.timing = { lengthMs: lengthMs, delaySumMs: delaySumMs, keyWaitsMs: keyWaitsMs };
    canvas.dataset.exitCode = String(exitCode);
    canvas.dataset.state = 'ended';
    againButton.hidden = false;
  };

  // ---- When the show cannot run --------------------------------------------------------------
  // Without this the page would stay black with "loading" forever: the browser runs no
  // WebAssembly, ansicomic.js or ansicomic.wasm did not arrive (or not whole), or the show
  // stopped on an internal error. The canvas's data-state becomes "failed".
  function fail(reason) {
    if (canvas.dataset.state === 'failed') return;
    running = false;
    page.tone(0);
    canvas.dataset.state = 'failed';
    failureNote.textContent = reason;
    failureNote.hidden = false;
    againButton.textContent = 'Try again';
    againButton.hidden = false;
  }
  function failToLoad(what) {
    fail(typeof WebAssembly !== 'object'
      ? 'The show cannot run here: this browser has WebAssembly switched off or does not ' +
        'support it.'
      : 'The show could not start (' + what + '). Reloading the page may help.');
  }
  // A script that does not load reports its error on the element, which only a capturing
  // listener on the window hears.
  window.addEventListener('error', function (event) {
    if (event.target instanceof HTMLScriptElement)
      failToLoad(new URL(event.target.src).pathname.split('/').pop() + ' did not load');
  }, true);

  return {
    ansicomic: page,
    onAbort: function (what) {
      if (running) fail('The show stopped on an internal error (' + what + '). Reloading the page may help.');
      else failToLoad(String(what));
    },
    printErr: function (text) { console.error(text); },
  };
})();
window.ansicomic = Module.ansicomic;
