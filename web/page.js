// The page around the game: loading bar, "tap to start", the store on the browser's storage,
// full screen and landscape, and the page parameters that script a run as the native flags do.
'use strict';

// What the page shows to whoever drives it (a test, the curious): it only ever moves forward.
// phase: loading -> ready -> running -> over (or failed).
window.tiltraceState = {
  phase: 'loading', loadStartedMs: performance.now(), firstFrameMs: null, exitCode: null,
  dump: null, storeSaves: 0, storeSaving: false, log: [],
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

  let input = null;
  function start() {
    if (state.phase !== 'ready') return;
    state.phase = 'running';
    // Inside the tap: the game's audio context is made now, so the browser lets it play.
    askForMotion();
    fullscreenLandscape();
    $('start').classList.add('hidden');
    document.body.classList.add('playing');
    if (input !== null) {
      Module.FS.mkdir('/run');
      Module.FS.writeFile('/run/input', input);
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
