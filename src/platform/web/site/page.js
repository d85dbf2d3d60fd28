// The page around the show: the canvas it draws on, the keys and taps it reads, the clock it
// keeps, the sound it makes, and the loading of the show's WebAssembly, with a reason on the page
// for every way that can fail. The show itself (ansicomic.js and ansicomic.wasm) calls the
// functions of Module.ansicomic; page.js calls the show's exported functions.
//
// The same page.js serves the site of separate files (index.html, ansicomic.js, ansicomic.wasm)
// and the one-file page (ansicomic.html), which holds all of them inline: the WebAssembly
// gzip-compressed in base64, in the element #ansicomic-wasm.
//
// The show tells the page its story as it plays (storyShown, storyLeft): each line, once typed,
// goes into the live region #story, which screen readers read out, and leaves it with the line
// leaving the screen; the CC button shows the same region as captions under the picture.
//
// Module.ansicomic is also what tests and tools may watch: showClock(), showStartMs, screenRow(row)
// and frames() (of the newest frame presented), waitingForKey (the show waits for a key, as at
// the final picture), firstFrameMs (on performance.now()), drawings (canvas images) and
// lastDrawing (the rectangle of the last one), audioState() ("locked" before any gesture, then
// the AudioContext's state) and pitchHz (what the speaker sounds, 0 for silence) and, once the
// show has ended, timing.
'use strict';

var Module = (function () {
  const kWidth = 720;
  const kHeight = 400;
  const kBeepHz = 896;      // the PC BIOS's beep, for a fifth of a second
  const kBeepMs = 200;
  const kVolume = 0.08;
  const kKeyLineShownMs = 6000;  // on a short screen, the key line over the picture fades then

  const root = document.documentElement;
  const showArea = document.getElementById('show');
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const keyLine = document.getElementById('help');
  const fullScreenButton = document.getElementById('full-screen');
  const fullScreenHint = document.getElementById('full-screen-hint');
  const againButton = document.getElementById('again');
  const captionsButton = document.getElementById('captions');
  const storyText = document.getElementById('story');
  const failureNote = document.getElementById('failure');
  const page = { firstFrameMs: null, drawings: 0, lastDrawing: null, timing: null,
                 waitingForKey: false, pitchHz: 0 };
  let running = false;
  canvas.dataset.state = 'loading';

  // ---- The show's clock: performance.now() without the time the tab was hidden ----------------
  let hiddenSince = document.hidden ? performance.now() : null;
  let hiddenTotal = 0;
  page.showClock = function () {
    const now = performance.now();
    return now - hiddenTotal - (hiddenSince === null ? 0 : now - hiddenSince);
  };

  // ---- Waking and drawing, at the browser's animation frames -----------------------------------
  // The show changes its picture far more often than a screen refreshes (the pause prompt a
  // hundred times a second), and a visitor sees only the picture at each animation frame. So the
  // show is woken just before the frames only: a wait that would end between two frames ends
  // just before the next one instead, and the show then catches up with every step that fell
  // due (its delays keep their deadlines, so its timing does not drift). When it goes back to
  // sleep with a picture that differs from the canvas, the page draws the cells that changed, and
  // the browser shows them at that frame. Each timer and each animation frame asked for costs the
  // browser far more than the drawing itself: at the pause prompt this makes about 60 wakes and
  // 20 drawings a second, where waking the show at its own deadlines and asking for a frame at
  // each change made 100 wakes and 60 frames asked for, 40 of them taken back again.
  //
  // The emulated display refreshes as VGA text mode does, 70 times a second (the program's
  // kRefreshHz, asked of it once it runs): of a faster screen's frames, the show is woken for no
  // more than that many a second.
  let refreshMs = null;
  const kWakeLeadMs = 2;       // how long before a frame the show is woken for it
  let framePeriodMs = 1000 / 60;
  // When an animation frame began, for the frames' phase. Measured now and then only (asking for
  // frames to learn it would cost what it saves), so the wakes drift off it: a picture then
  // waits up to a frame longer to be shown, and nothing else changes.
  let lastFrameMs = null;
  let drawingNeeded = false;
  let imageData = null;        // the show's image in its own memory, which never moves

  function draw() {
    drawingNeeded = false;
    const drawn = Module._ansicomic_web_draw();
    if (drawn === 0) return;
    const [image, x, y, width, height] = Module.HEAP32.subarray(drawn >> 2, (drawn >> 2) + 5);
    if (imageData === null || imageData.data.buffer !== Module.HEAPU8.buffer) {
      const pixels = new Uint8ClampedArray(Module.HEAPU8.buffer, image, kWidth * kHeight * 4);
      imageData = new ImageData(pixels, kWidth, kHeight);
    }
    context.putImageData(imageData, 0, 0, x, y, width, height);
    page.drawings += 1;
    page.lastDrawing = { x: x, y: y, width: width, height: height };
    if (page.firstFrameMs === null) page.firstFrameMs = performance.now();
  }
  // The screen's frame period, from a few frames in a row: at the start, and again whenever the
  // tab is shown or the window changes (it may be on another screen now).
  let measuringFrames = false;
  function measureFramePeriod() {
    if (measuringFrames) return;
    measuringFrames = true;
    const periods = [];
    let previous = null;
    requestAnimationFrame(function next(frameMs) {
      if (previous !== null) periods.push(frameMs - previous);
      previous = frameMs;
      if (periods.length < 5) {
        requestAnimationFrame(next);
        return;
      }
      periods.sort(function (a, b) { return a - b; });
      if (periods[2] > 1) framePeriodMs = periods[2];
      lastFrameMs = frameMs;
      measuringFrames = false;
    });
  }
  // When to wake the show for a wait that ends at `deadline`: just before the first frame at or
  // after it of those that the picture may be drawn at.
  function wakeTime(deadline) {
    if (lastFrameMs === null) return deadline;
    if (refreshMs === null) refreshMs = 1000 / Module._ansicomic_web_refresh_hz();
    const step = framePeriodMs * Math.max(1, Math.ceil((refreshMs - 1) / framePeriodMs));
    return lastFrameMs - kWakeLeadMs +
           Math.ceil((deadline + kWakeLeadMs - lastFrameMs) / step) * step;
  }
  // The show's word that its picture differs from the canvas (or, with `needed` false, is again
  // what the canvas shows). It is acted on when the show goes to sleep.
  page.requestDrawing = function (needed = true) { drawingNeeded = needed; };
  function drawIfNeeded() {
    if (drawingNeeded) draw();
  }

  let wakeShow = null;
  function wake() {
    if (wakeShow !== null) wakeShow();
  }
  // Calls `resolve` after `ms` on the show's clock, at the frame after (never while the tab is
  // hidden: the clock stands still then), or at once when a key arrives or the tab is shown
  // again; ms < 0 waits for news. The picture the show leaves is drawn first.
  page.sleep = function (ms, resolve) {
    drawIfNeeded();
    let timer = null;
    wakeShow = function () {
      wakeShow = null;
      clearTimeout(timer);
      resolve();
    };
    if (ms < 0) return;
    const now = performance.now();
    timer = setTimeout(function () { if (!document.hidden) wake(); },
                       Math.max(0, wakeTime(now + ms) - now));
  };
  document.addEventListener('visibilitychange', function () {
    if (document.hidden) {
      if (hiddenSince === null) hiddenSince = performance.now();
    } else if (hiddenSince !== null) {
      hiddenTotal += performance.now() - hiddenSince;
      hiddenSince = null;
      measureFramePeriod();
      wake();
    }
  });

  page.screenRow = function (row) {
    const cells = Module._ansicomic_web_cells() + (row - 1) * 160;
    let text = '';
    for (let column = 0; column < 80; ++column)
      text += String.fromCharCode(Module.HEAPU8[cells + 2 * column]);
    return text;
  };

  page.frames = function () { return Module._ansicomic_web_frames(); };

  // ---- Sound: Web Audio, once a gesture has let the page play it --------------------------------
  // Browsers start an AudioContext only in answer to a gesture, and not every event counts as
  // one: a touch's pointerdown does not, its touchend and click do. So every gesture tries, until
  // the context runs (a phone may also suspend it again, as when a call comes in).
  let audio = null;
  let volume = null;
  let oscillator = null;
  let toneHz = 0;
  let beepTimer = null;
  function unlockAudio() {
    if (audio === null) {
      const AudioContextClass = window.AudioContext || window.webkitAudioContext;
      if (AudioContextClass === undefined) return;
      audio = new AudioContextClass();
      volume = audio.createGain();
      volume.gain.value = kVolume;
      volume.connect(audio.destination);
    }
    if (audio.state !== 'running') audio.resume().catch(function () {});
  }
  for (const gesture of ['pointerdown', 'touchend', 'click', 'keydown'])
    document.addEventListener(gesture, unlockAudio, true);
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
  // The key line speaks of keys and clicks, or of taps: as the screen's main pointer suggests,
  // and then as the visitor plays.
  function speakFor(input) { root.dataset.input = input; }
  speakFor(window.matchMedia('(pointer: coarse)').matches ? 'touch' : 'keys');

  let keyLineTimer = null;
  function fadeKeyLine() {
    clearTimeout(keyLineTimer);
    keyLine.classList.add('faded');
    root.dataset.keyLine = 'faded';
  }
  function showKeyLine() {
    clearTimeout(keyLineTimer);
    keyLine.classList.remove('faded');
    root.dataset.keyLine = 'shown';
  }
  // On a short screen the captions stand just above the key line while it shows.
  new ResizeObserver(function () {
    root.style.setProperty('--key-line-height', keyLine.offsetHeight + 'px');
  }).observe(keyLine);
  // A keyboard that moves to the key line's buttons finds it shown.
  keyLine.addEventListener('focusin', showKeyLine);

  document.addEventListener('keydown', function (event) {
    speakFor('keys');
    if (!running || event.isComposing) return;
    // Tab moves between the picture and the page's buttons, as on any page, and a button takes
    // the keys that press it: a picture that took them would hold the keyboard captive.
    if (event.key === 'Tab' ||
        (event.target instanceof HTMLButtonElement && (event.key === 'Enter' || event.key === ' ')))
      return;
    const taken = Module.ccall('ansicomic_web_key', 'number',
                               ['string', 'number', 'number', 'number'],
                               [event.key, event.ctrlKey, event.altKey, event.metaKey]);
    if (taken) {
      event.preventDefault();
      fadeKeyLine();
      wake();
    }
  });
  let lastPointer = 'mouse';
  canvas.addEventListener('pointerdown', function (event) {
    lastPointer = event.pointerType;
    speakFor(event.pointerType === 'mouse' ? 'keys' : 'touch');
    if (!running || event.button !== 0) return;
    Module._ansicomic_web_tap();
    fadeKeyLine();
    wake();
  });

  // Shown with a device pixel or more for each of its own, the picture keeps hard pixel edges.
  // Shown smaller (a small window, or a phone of low density), hard edges would drop whole
  // columns and rows of each letter ("i" gone, "b" turned into "h"): there the browser's
  // smoothing keeps the text readable. Device pixels decide: a phone that shows the picture 390
  // CSS pixels wide at 3 device pixels each has 1170 of them, plenty for hard edges.
  function chooseSmoothing() {
    const devicePixels = canvas.getBoundingClientRect().width * window.devicePixelRatio;
    canvas.style.imageRendering = devicePixels >= kWidth - 0.5 ? 'pixelated' : 'auto';
  }
  new ResizeObserver(chooseSmoothing).observe(canvas);
  // The density changes with the browser's zoom and when the window moves to another screen.
  (function watchDensity() {
    window.matchMedia('(resolution: ' + window.devicePixelRatio + 'dppx)')
        .addEventListener('change', function () {
          chooseSmoothing();
          watchDensity();
        }, { once: true });
  })();
  window.addEventListener('resize', measureFramePeriod);

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else {
      showArea.requestFullscreen().catch(function () {});
    }
  }
  if (document.fullscreenEnabled) {
    // A double tap is two taps at a pause: only a mouse's double-click means full screen.
    canvas.addEventListener('dblclick', function () {
      if (lastPointer === 'mouse') toggleFullScreen();
    });
    fullScreenButton.addEventListener('click', function () {
      toggleFullScreen();
      fullScreenButton.blur();
    });
  } else {
    fullScreenButton.hidden = true;  // an iPhone, or a frame that may not go full screen
    fullScreenHint.hidden = true;
  }
  againButton.addEventListener('click', function () { location.reload(); });

  // ---- The story as text -------------------------------------------------------------------
  // Each line, once typed, as one paragraph of #story while it stands on the screen: a screen
  // reader hears it (the region is polite: it waits for a pause in the speech) and a visitor
  // with CC on reads it. Dialogue reads "Speaker: words", its continuation lines the words
  // alone, as the screen has them.
  const storyLines = new Map();  // event number -> paragraph, while on the screen
  function goOnWords() {
    return root.dataset.input === 'touch' ? 'tap to go on' : 'press a key or click to go on';
  }
  function storyWords(kind, speaker, text, continued) {
    switch (kind) {
      case 'dialogue': return continued ? text : speaker + ': ' + text;
      case 'tally-row': return speaker + ': ' + text;
      case 'pause': return 'pause \u2014 ' + goOnWords();
      case 'final-picture': return 'The last picture \u2014 ' + goOnWords();
      case 'end': return '';  // told by ended(), which knows how the show ended
      default: return text;
    }
  }
  function tell(words) {
    const line = document.createElement('p');
    line.textContent = words;
    storyText.append(line);
    return line;
  }
  page.storyShown = function (kind, number, speaker, text, continued) {
    const words = storyWords(kind, speaker, text, continued);
    if (words !== '') storyLines.set(number, tell(words));
  };
  page.storyLeft = function (number) {
    const line = storyLines.get(number);
    if (line === undefined) return;
    line.remove();
    storyLines.delete(number);
  };

  // CC: off unless the visitor turned it on here before. A page from the disk, a private window
  // or blocked cookies may have no storage, or one that throws: then the setting lasts as long
  // as the page.
  const kCaptionsSetting = 'ansicomic.captions';
  function showCaptions(on) {
    root.dataset.captions = on ? 'on' : 'off';
    captionsButton.setAttribute('aria-pressed', String(on));
  }
  try {
    showCaptions(window.localStorage.getItem(kCaptionsSetting) === 'on');
  } catch (error) {}
  captionsButton.addEventListener('click', function (event) {
    const on = root.dataset.captions !== 'on';
    showCaptions(on);
    try {
      window.localStorage.setItem(kCaptionsSetting, on ? 'on' : 'off');
    } catch (error) {}
    if (event.detail > 0) captionsButton.blur();  // a click: keys go to the show again
  });

  // ---- The show's start and end ------------------------------------------------------------
  page.started = function () {
    page.showStartMs = page.showClock();
    running = true;
    canvas.dataset.state = 'playing';
    canvas.focus();
    keyLineTimer = setTimeout(fadeKeyLine, kKeyLineShownMs);
  };
  // The show's length, the sum of its delays and the time it waited for keys, in milliseconds.
  page.ended = function (exitCode, lengthMs, delaySumMs, keyWaitsMs) {
    running = false;
    page.tone(0);
    drawIfNeeded();  // the last picture, presented after the last sleep
    page.timing = { lengthMs: lengthMs, delaySumMs: delaySumMs, keyWaitsMs: keyWaitsMs };
    canvas.dataset.exitCode = String(exitCode);
    canvas.dataset.state = 'ended';
    againButton.hidden = false;
    tell(exitCode === 0 ? 'The end.' : 'The show was stopped.');
    showKeyLine();
  };

  // ---- When the show cannot run --------------------------------------------------------------
  // The canvas's data-state becomes "failed" and the note says why, in the visitor's words.
  function fail(reason) {
    if (canvas.dataset.state === 'failed') return;
    running = false;
    page.tone(0);
    canvas.dataset.state = 'failed';
    failureNote.textContent = '';
    for (const part of [].concat(reason)) failureNote.append(part);
    failureNote.hidden = false;
    againButton.textContent = 'Try again';
    againButton.hidden = false;
    keyLine.classList.add('failed');
    showKeyLine();
  }
  function link(href, text) {
    const anchor = document.createElement('a');
    anchor.href = href;
    anchor.textContent = text;
    return anchor;
  }
  const kNoWebAssembly =
      'The show cannot run in this browser: it has WebAssembly switched off, or does not have ' +
      'it. A current Firefox, Chrome, Edge or Safari plays it.';
  const kRetry = ' Check the connection and reload the page to try again.';
  const kFromDisk = location.protocol === 'file:';
  const kOneFile = document.currentScript !== null && document.currentScript.src === '';

  // A failure to load, with what the note says of it: text, or text and links.
  class LoadFailure extends Error {
    constructor(reason) {
      super([].concat(reason).map(function (part) { return part.textContent || part; }).join(''));
      this.reason = reason;
    }
  }

  // A script that does not load reports its error on the element, which only a capturing
  // listener on the window hears. (page.js itself has its own, on its element in index.html.)
  window.addEventListener('error', function (event) {
    if (!(event.target instanceof HTMLScriptElement)) return;
    const name = new URL(event.target.src).pathname.split('/').pop();
    fail(kFromDisk ? name + ', one of the show\'s files, is missing beside this page.'
                   : 'The show could not load: ' + name + ', one of its files, did not arrive ' +
                     '(the connection failed, something blocked it, or the server lacks it).' +
                     kRetry);
  }, true);
  // A script that arrived but never ran (cut short, or not the script it should be) leaves
  // nothing to report: by the page's load event the show must have asked for its WebAssembly.
  let programAsked = false;
  window.addEventListener('load', function () {
    if (!programAsked)
      fail(kOneFile
           ? 'The show could not start: this file is incomplete. Download ansicomic.html again.'
           : 'The show could not start: its script ansicomic.js arrived damaged or incomplete.' +
             kRetry);
  });

  // The one-file page's WebAssembly, unpacked.
  async function inlineProgram(element) {
    if (typeof DecompressionStream !== 'function')
      throw new LoadFailure('This browser is too old to unpack the show from this file ' +
                            '(Firefox 113, Chrome 80 and Safari 16.4 are the first that can). ' +
                            'A current browser plays it.');
    try {
      const packed = Uint8Array.from(atob(element.textContent.trim()), function (c) {
        return c.charCodeAt(0);
      });
      const stream = new Blob([packed]).stream().pipeThrough(new DecompressionStream('gzip'));
      return await new Response(stream).arrayBuffer();
    } catch (error) {
      throw new LoadFailure('The show in this file is damaged and cannot be unpacked. ' +
                            'Download ansicomic.html again.');
    }
  }

  // The site's ansicomic.wasm: compiled while it arrives where the server says what it is.
  async function fetchedProgram(imports) {
    const name = 'ansicomic.wasm';
    let response;
    try {
      response = await fetch(name, { credentials: 'same-origin' });
    } catch (error) {
      // Chromium lets no page read its neighbours on the disk; Firefox does.
      if (kFromDisk)
        throw new LoadFailure([
          'This page was opened from a file on disk, and this browser does not let it read ' +
          name + ' beside it. Open ', link('ansicomic.html', 'ansicomic.html'),
          ' instead (the whole show in one file, in the same folder), or put the folder on a ' +
          'web server.']);
      throw new LoadFailure('The show could not load: ' + name + ' did not arrive (the ' +
                            'connection failed, or something such as a network filter or an ' +
                            'extension blocked it).' + kRetry);
    }
    if (!response.ok && !(kFromDisk && response.status === 0))
      throw new LoadFailure('The show could not load: the server answered "' + response.status +
                            (response.statusText ? ' ' + response.statusText : '') + '" for ' +
                            name + '.' + (response.status >= 500 ? kRetry : ''));
    try {
      if ((response.headers.get('Content-Type') || '').startsWith('application/wasm'))
        return await WebAssembly.instantiateStreaming(response, imports);
      return await WebAssembly.instantiate(await response.arrayBuffer(), imports);
    } catch (error) {
      if (error instanceof WebAssembly.CompileError)
        throw new LoadFailure('The show could not start: ' + name + ' arrived damaged or ' +
                              'incomplete.' + kRetry);
      if (error instanceof WebAssembly.LinkError)
        throw new LoadFailure('The show could not start: ' + name + ' and ansicomic.js come ' +
                              'from different builds of the show.');
      throw new LoadFailure('The show could not load: the connection broke off while ' + name +
                            ' arrived.' + kRetry);
    }
  }

  async function program(imports) {
    const inline = document.getElementById('ansicomic-wasm');
    if (inline === null) return fetchedProgram(imports);
    const bytes = await inlineProgram(inline);
    try {
      return await WebAssembly.instantiate(bytes, imports);
    } catch (error) {
      throw new LoadFailure('The show in this file is damaged and cannot start. Download ' +
                            'ansicomic.html again.');
    }
  }

  // Emscripten's runtime hands its imports here instead of fetching the WebAssembly itself, so
  // that every way the loading can fail reaches the page.
  function instantiateWasm(imports, receiveInstance) {
    programAsked = true;
    program(imports).then(function (result) {
      receiveInstance(result.instance, result.module);
    }, function (error) {
      if (error instanceof LoadFailure) {
        fail(error.reason);
      } else {
        console.error(error);
        fail('The show could not start (' + error + ').' + kRetry);
      }
    });
    return {};
  }

  if (typeof WebAssembly !== 'object') fail(kNoWebAssembly);
  measureFramePeriod();

  return {
    ansicomic: page,
    instantiateWasm: instantiateWasm,
    onAbort: function (what) {
      if (typeof WebAssembly !== 'object') fail(kNoWebAssembly);
      else if (running) fail('The show stopped on an internal error (' + what + ').' +
                             ' Reloading the page may help.');
      else fail('The show could not start (' + what + '). Reloading the page may help.');
    },
    printErr: function (text) { console.error(text); },
  };
})();
window.ansicomic = Module.ansicomic;
