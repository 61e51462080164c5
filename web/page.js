// The page around the game: loading bar, "tap to start", the store on the browser's storage,
// full screen and landscape, the page parameters that script a run as the native flags do, and
// a phone's side of it: the text field for its keyboard, the drawing scale, the screen wake
// lock, buzzes and the service worker for offline play.
'use strict';

// What the page shows to whoever drives it (a test, the curious): it only ever moves forward.
// phase: loading -> ready -> running -> over (or failed).
window.tiltraceState = {
  phase: 'loading', loadStartedMs: performance.now(), firstFrameMs: null, exitCode: null,
  dump: null, storeSaves: 0, storeSaving: false, log: [],
  // The phone's side: the screen wake lock ('none', 'held', 'refused', 'unsupported'), whether
  // the game asks for it, the buzzes asked for, the drawing buffer's scale and the offline cache.
  wakeLock: 'none', keepScreenOn: false, vibrations: [], drawingScale: null, offlineReady: false,
  // Animation frames more than 100 ms apart while the game runs: { atMs, gapMs, frame }.
  stalls: [],
};

(function () {
  const state = window.tiltraceState;
  const params = new URLSearchParams(location.search);
  const $ = (id) => document.getElementById(id);
  const STORE_DIR = '/store';

  // A store name from the page: letters, digits, '-' and '_' only, so it stays inside /store.
  function storeName() {
    const name = params.get('prefs') || 'prefs';
    return /^[A-Za-z0-9_-]{1,64}$/.test(name) ? name : 'prefs';
  }

  // The game's settings that come from the page: touch-screen wording, buzzes turned off.
  function runSettings() {
    const settings = {};
    if (touchScreen) settings.touchScreen = true;
    if (params.get('vibrate') === '0') settings.vibration = false;
    return settings;
  }

  // The native command line of this run, from the page's parameters.
  function commandLine() {
    const args = ['--prefs', `${STORE_DIR}/${storeName()}.sqlite`,
                  '--server', params.get('server') || `${location.origin}/`];
    if (params.has('scene')) args.push('--scene', params.get('scene'));
    if (params.has('frames')) args.push('--frames', params.get('frames'));
    if (params.has('dt')) args.push('--dt', params.get('dt'));
    if (params.has('input')) args.push('--input', '/run/input');
    if (params.get('dump') === '1') args.push('--dump');
    if (params.get('stats') === '1') args.push('--stats');
    if (params.get('uncapped') === '1') args.push('--uncapped');
    if (Object.keys(runSettings()).length > 0) args.push('--settings', '/run/settings.json');
    for (const value of params.getAll('set-int')) args.push('--set-int', value);
    for (const value of params.getAll('set-text')) args.push('--set-text', value);
    return args;
  }

  function fail(text) {
    state.phase = 'failed';
    state.log.push(text);
    $('failure-text').textContent = text;
    $('failure').classList.remove('hidden');
  }

  // The store's files are copied to IndexedDB after every flush; a flush asked for while one
  // copy runs is done after it, so the last one always lands.
  let saving = false, saveAgain = false, reloadWhenSaved = false;
  function persist() {
    if (saving) { saveAgain = true; return; }
    saving = state.storeSaving = true;
    Module.FS.syncfs(false, (error) => {
      saving = state.storeSaving = false;
      if (error) state.log.push(`store: cannot save (${error})`); else state.storeSaves += 1;
      if (saveAgain) {
        saveAgain = false;
        persist();
      } else if (reloadWhenSaved) {
        location.reload();
      }
    });
  }

  // The scripted input named by the page, fetched from this origin before the game starts.
  async function scriptedInput() {
    if (!params.has('input')) return null;
    const address = new URL(params.get('input'), location.href);
    if (address.origin !== location.origin) throw new Error('the input file must come from this site');
    const reply = await fetch(address);
    if (!reply.ok) throw new Error(`input file: HTTP ${reply.status}`);
    return reply.text();
  }

  // Full screen and landscape where the browser allows; elsewhere the "turn your phone" picture.
  async function fullscreenLandscape() {
    try {
      if (document.documentElement.requestFullscreen && !document.fullscreenElement) {
        await document.documentElement.requestFullscreen({ navigationUI: 'hide' });
      }
      if (screen.orientation && screen.orientation.lock) await screen.orientation.lock('landscape');
    } catch (error) {
      // Refused (desktop browsers, iOS): the picture shows while the screen stands in portrait.
    }
  }

  // Some browsers (iOS) ask the player before giving motion events, and only on a gesture.
  function askForMotion() {
    if (typeof DeviceMotionEvent !== 'undefined' && typeof DeviceMotionEvent.requestPermission === 'function') {
      DeviceMotionEvent.requestPermission().catch(() => state.log.push('motion: not allowed'));
    }
  }

  // On a touch screen a real text field lies over the game's text input, so that tapping it
  // raises the phone's keyboard; the game keeps the text and its rules. A desktop browser types
  // into the canvas as the native game does.
  const touchScreen = matchMedia('(pointer: coarse)').matches || navigator.maxTouchPoints > 0;
  const textField = {
    element: $('text-field'),
    owner: '',
    place(name, focused, rect, text, placeholder) {
      const field = this.element;
      this.owner = name;
      if (!touchScreen || name === '') {
        field.classList.add('hidden');
        if (document.activeElement === field) field.blur();
        return;
      }
      // The game speaks in drawing-buffer pixels; the page lays out in CSS pixels.
      const canvas = $('canvas');
      const css = canvas.clientWidth / canvas.width;
      Object.assign(field.style, {
        left: `${rect.x * css}px`, top: `${rect.y * css}px`, width: `${rect.width * css}px`,
        height: `${rect.height * css}px`, fontSize: `${rect.fontPixels * css}px`,
      });
      field.placeholder = placeholder;
      if (field.value !== text) field.value = text;
      field.classList.remove('hidden');
      if (focused && document.activeElement !== field) field.focus();
      if (!focused && document.activeElement === field) field.blur();
    },
  };
  textField.element.addEventListener('input', () => Module.ccall('tiltrace_text_typed', null,
    ['string', 'string'], [textField.owner, textField.element.value]));
  textField.element.addEventListener('focus', () => Module.ccall('tiltrace_text_focused', null,
    ['string', 'number'], [textField.owner, 1]));
  textField.element.addEventListener('blur', () => Module.ccall('tiltrace_text_focused', null,
    ['string', 'number'], [textField.owner, 0]));
  // Keys typed into the field are the field's: the game's keyboard listener on the window would
  // type them a second time (and take Backspace and Enter for itself).
  for (const type of ['keydown', 'keyup', 'keypress']) {
    textField.element.addEventListener(type, (event) => {
      event.stopPropagation();
      if (type === 'keydown' && event.key === 'Enter') {
        event.preventDefault();
        Module.ccall('tiltrace_text_submitted', null, ['string'], [textField.owner]);
      }
    });
  }

  // The screen stays on while a race runs: the wake lock is asked for when the game wants it
  // and the page is shown, released when it does not; the browser drops it when the page hides,
  // so it is asked for again on coming back.
  let wakeLock = null;
  async function holdWakeLock() {
    if (!('wakeLock' in navigator)) { state.wakeLock = 'unsupported'; return; }
    if (wakeLock !== null || document.visibilityState !== 'visible') return;
    try {
      const lock = await navigator.wakeLock.request('screen');
      if (!state.keepScreenOn) { lock.release(); return; }  // released while it was asked for
      wakeLock = lock;
      state.wakeLock = 'held';
      lock.addEventListener('release', () => {
        if (wakeLock === lock) { wakeLock = null; state.wakeLock = 'none'; }
      });
    } catch (error) {
      state.wakeLock = 'refused';
      state.log.push(`wake lock: ${error.message || error}`);
    }
  }
  function keepScreenOn(on) {
    state.keepScreenOn = on;
    if (on) { holdWakeLock(); return; }
    if (wakeLock !== null) { const lock = wakeLock; wakeLock = null; lock.release(); }
    state.wakeLock = 'none';
  }
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible' && state.keepScreenOn) holdWakeLock();
  });

  // The drawing buffer's pixels per CSS pixel. A phone's full device scale (3 and more) is far
  // more than its GPU shades at 60 frames a second and more than the game's text needs, so the
  // scale stops at 2 and goes down in quarters, to 1, while frames come late. Every change waits
  // for seconds of frames that ask for it, and a scale once left for being too slow is tried
  // again only after a long run of quick frames: the picture never flickers between two sizes.
  // `scale=S` forces a scale (and keeps it as the page's setting); `scale=auto` forgets it.
  const drawingScale = (() => {
    const CAP = 2, FLOOR = 1, STEP = 0.25;
    const STALL_MS = 100;
    const WINDOW_MS = 4000, LATE_MS = 1000 / 45, QUICK_MS = 1000 / 58, RAISE_AFTER_MS = 20000;
    const device = window.devicePixelRatio || 1;
    const asked = params.get('scale');
    if (asked === 'auto') localStorage.removeItem('tiltrace.scale');
    else if (asked !== null && Number(asked) > 0) localStorage.setItem('tiltrace.scale', asked);
    const kept = Number(localStorage.getItem('tiltrace.scale'));
    const forced = kept > 0 ? Math.min(Math.max(kept, 0.25), device) : null;
    const self = { current: forced !== null ? forced : Math.min(device, CAP), forced: forced !== null };
    state.drawingScale = self.current;
    let windowStart = null, frames = 0, quickSince = null, last = null, lastAfterFirst = false;
    function onFrame(now) {
      requestAnimationFrame(onFrame);
      if (state.phase !== 'running' || document.visibilityState !== 'visible') { last = null; return; }
      // Held-up frames count from the gap after the first frame on: the gap that ends with it
      // holds the game's start-up and the scene's load.
      if (last !== null && lastAfterFirst && now - last > STALL_MS) {
        const frame = Number(Module.ccall('tiltrace_probe', 'string', ['string'], ['']).split(' ')[1]);
        state.stalls.push({ atMs: Math.round(now - state.loadStartedMs), gapMs: Math.round(now - last), frame });
      }
      if (last !== null && !self.forced) {
        if (windowStart === null) windowStart = last;
        frames += 1;
        if (now - windowStart >= WINDOW_MS) {
          const mean = (now - windowStart) / frames;
          let next = self.current;
          if (mean > LATE_MS) {
            next = Math.max(FLOOR, self.current - STEP);
            quickSince = null;
          } else if (mean < QUICK_MS) {
            if (quickSince === null) quickSince = windowStart;
            if (now - quickSince >= RAISE_AFTER_MS) {
              next = Math.min(CAP, device, self.current + STEP);
              quickSince = null;
            }
          } else {
            quickSince = null;
          }
          if (next !== self.current) {
            self.current = next;
            state.drawingScale = next;
            // The game's window reads the scale again on a resize.
            window.dispatchEvent(new Event('resize'));
          }
          windowStart = now;
          frames = 0;
        }
      }
      last = now;
      lastAfterFirst = state.firstFrameMs !== null;
    }
    requestAnimationFrame(onFrame);
    return self;
  })();

  // Installable and playable offline: the service worker keeps this version of the game. The
  // game's files are loaded once it serves the page, so that a first visit downloads each of
  // them once (into its cache) rather than twice; without a worker they come straight away.
  let gameLoading = false;
  function loadGame() {
    if (gameLoading) return;
    gameLoading = true;
    const script = document.createElement('script');
    script.src = 'tiltrace.js';
    script.async = true;
    document.body.appendChild(script);
  }
  function whenServed() {
    if (navigator.serviceWorker.controller) return Promise.resolve();
    return new Promise((resolve) => navigator.serviceWorker.addEventListener('controllerchange', resolve));
  }
  if ('serviceWorker' in navigator && params.get('offline') !== '0') {
    navigator.serviceWorker.register('service-worker.js').then(() => navigator.serviceWorker.ready)
      .then(whenServed).then(() => { state.offlineReady = true; })
      .catch((error) => state.log.push(`offline: no service worker (${error.message || error})`))
      .finally(loadGame);
    // A worker that cannot finish (storage full, a file missing) must not keep the game away.
    setTimeout(loadGame, 20000);
  } else {
    loadGame();
  }

  let input = null;
  function start() {
    if (state.phase !== 'ready') return;
    state.phase = 'running';
    // Inside the tap: the game's audio context is made now, so the browser lets it play.
    askForMotion();
    fullscreenLandscape();
    $('start').classList.add('hidden');
    document.body.classList.add('playing');
    Module.FS.mkdir('/run');
    if (input !== null) Module.FS.writeFile('/run/input', input);
    if (Object.keys(runSettings()).length > 0) {
      Module.FS.writeFile('/run/settings.json', JSON.stringify(runSettings()));
    }
    $('canvas').focus();
    try {
      Module.callMain(commandLine());
    } catch (error) {
      if (error !== 'unwind') fail(String(error));
    }
  }

  window.Module = {
    canvas: $('canvas'),
    print: (text) => { state.log.push(text); console.log(text); },
    printErr: (text) => { state.log.push(text); console.warn(text); },
    setStatus: (text) => {
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text);
      if (m) $('loading-fill').style.width = `${(100 * Number(m[1])) / Number(m[2])}%`;
    },
    preRun: [() => {
      Module.FS.mkdir(STORE_DIR);
      Module.FS.mount(Module.FS.filesystems.IDBFS, {}, STORE_DIR);
      Module.addRunDependency('store');
      Module.FS.syncfs(true, (error) => {
        if (error) state.log.push(`store: cannot read the saved one (${error})`);
        Module.removeRunDependency('store');
      });
    }],
    onRuntimeInitialized: () => {
      scriptedInput().then((text) => {
        input = text;
        $('loading').classList.add('hidden');
        $('start').classList.remove('hidden');
        state.phase = 'ready';
        if (params.get('autostart') === '1') start();
      }, (error) => fail(String(error.message || error)));
    },
    onAbort: (what) => fail(`aborted: ${what}`),
    tiltraceFirstFrame: () => { state.firstFrameMs = performance.now() - state.loadStartedMs; },
    tiltraceRunOver: (exitCode, dump) => {
      state.exitCode = exitCode;
      state.dump = dump;
      state.phase = 'over';
      // The player quit: once the store is kept, the page starts again at "tap to start".
      // A run of a given number of frames stays on its last frame for whoever reads it.
      if (!params.has('frames') && exitCode === 0) {
        reloadWhenSaved = true;
        if (!saving) location.reload();
      }
    },
    tiltracePersist: persist,
    tiltraceTextField: (name, focused, x, y, width, height, fontPixels, text, placeholder) =>
      textField.place(name, focused, { x, y, width, height, fontPixels }, text, placeholder),
    tiltraceKeepScreenOn: keepScreenOn,
    tiltraceVibrate: (milliseconds) => {
      state.vibrations.push(milliseconds);
      if (typeof navigator.vibrate === 'function') navigator.vibrate(milliseconds);
    },
    tiltraceDrawingScale: () => drawingScale.current,
  };

  $('start-button').addEventListener('click', start);
  $('start').addEventListener('touchend', (event) => { event.preventDefault(); start(); });
  // Leaving the page is the last chance to keep what the store holds.
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden' && state.phase === 'running') persist();
  });
  // No pinch zoom or double-tap zoom anywhere on the page.
  document.addEventListener('gesturestart', (event) => event.preventDefault());
  document.addEventListener('dblclick', (event) => event.preventDefault());
})();
