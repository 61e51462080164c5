// The web build in headless Chromium, served with the score server on 127.0.0.1: the scripted
// winning lap of "Italy" ends as the native headless run of the same input, the canvas shows a
// picture, the best lap survives a reload, fingers on the pedals drive the car, devicemotion
// steers it, the online screen lists the server's leaderboard, and a verified leader's ghost
// fetched there drives in the next online race. As on a phone (touch, device scale 3): a name
// typed into the page's text field reaches the game, the drawing buffer stays within its cap,
// the screen is kept on in a race but not in its pause, the phone buzzes at an impact and at the
// finish, and after one visit the game starts and races offline.
//
// node browser_test.mjs --site DIR --host-build DIR --source DIR
// Chromium: $TILTRACE_CHROMIUM, else `chromium` on PATH. Every wait is on a page signal
// (window.tiltraceState, the game's frame number), never on a fixed sleep.
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { decodePng } from './png.mjs';

const WAIT_MS = 240000;  // generous: SwiftShader on a loaded two-core machine is slow
const VIEWPORT = { width: 844, height: 390 };  // a phone held in landscape
const DEVICE_SCALE = 3;  // a phone's screen: three device pixels to a CSS pixel
const DRAWING_SCALE_CAP = 2;
const RACE_PARAMS = 'set-int=SetupLevel=3&set-int=TotLap=1&set-text=TimeLimit=220000000';
// Races driven by events take fixed 1/60 s frames: a slow machine then only makes the frames
// come later, never longer, so what the car does in N frames is the same on every machine.
const FIXED_FRAMES = 'dt=0.0166667';
const LAP_FRAMES = 1150;
const LAP_DT = '0.0166667';

function option(name) {
  const at = process.argv.indexOf(`--${name}`);
  if (at < 0 || at + 1 >= process.argv.length) throw new Error(`missing --${name} DIR`);
  return path.resolve(process.argv[at + 1]);
}
const site = option('site');
const hostBuild = option('host-build');
const source = option('source');

function chromiumPath() {
  if (process.env.TILTRACE_CHROMIUM) return process.env.TILTRACE_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    const candidate = path.join(dir, 'chromium');
    if (dir && fs.existsSync(candidate)) return candidate;
  }
  throw new Error('no chromium on PATH (or set TILTRACE_CHROMIUM)');
}

// The reference score server on a free port, serving the web build (or `webRoot`) under /play/;
// `more` are further flags (a certificate).
function startServer(folder, webRoot = site, more = []) {
  const program = path.join(hostBuild, 'tools', 'score_server', 'tiltrace_score_server');
  const server = spawn(program, ['--port', '0', '--db', path.join(folder, 'scores.sqlite'),
    '--web-root', webRoot, '--write-interval', '0', '--floor', 'TrackITA=1', ...more],
  { stdio: ['ignore', 'pipe', 'pipe'] });
  let log = '';
  server.stderr.on('data', (chunk) => { log += chunk; });
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`the score server did not start: ${log}`)), 30000);
    let out = '';
    server.stdout.on('data', (chunk) => {
      out += chunk;
      const m = /listening on (\d+)/.exec(out);
      if (m) {
        clearTimeout(timer);
        resolve({ server, port: Number(m[1]), log: () => log });
      }
    });
    server.on('exit', (code) => reject(new Error(`the score server exited (${code}): ${log}`)));
  });
}

function nativeLapDump(folder) {
  const run = spawnSync(path.join(hostBuild, 'tiltrace'), ['--headless', '--scene', 'Italy',
    '--frames', String(LAP_FRAMES), '--dt', LAP_DT,
    '--input', path.join(source, 'docs', 'examples', 'italy-lap.input'),
    '--prefs', path.join(folder, 'native.sqlite'), '--set-int', 'SetupLevel=3', '--set-int', 'TotLap=1',
    '--set-text', 'TimeLimit=220000000', '--dump'], { encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`the native run failed (${run.status}): ${run.stderr}`);
  return run.stdout;
}

function expect(condition, message) {
  if (!condition) throw new Error(message);
}

function line(dump, prefix) {
  return (dump.split('\n').find((l) => l.startsWith(prefix)) || `(no "${prefix}" line)`);
}

// Opens the page with `query`, taps "tap to start" and returns the page once the game runs.
async function startGame(context, base, query) {
  const page = await context.newPage();
  page.on('pageerror', (error) => console.log(`page error: ${error.message}`));
  await page.goto(`${base}/play/?${query}`);
  await page.waitForFunction(() => ['ready', 'failed'].includes(window.tiltraceState.phase), null,
    { timeout: WAIT_MS });
  await page.tap('#start-button');
  await page.waitForFunction(() => window.tiltraceState.firstFrameMs !== null ||
      ['over', 'failed'].includes(window.tiltraceState.phase), null, { timeout: WAIT_MS });
  const phase = await page.evaluate(() => window.tiltraceState.phase);
  expect(phase !== 'failed', `the page failed: ${await page.evaluate(() => window.tiltraceState.log.join('\n'))}`);
  return page;
}

async function runOver(page) {
  await page.waitForFunction(() => ['over', 'failed'].includes(window.tiltraceState.phase), null,
    { timeout: WAIT_MS, polling: 100 });
  const state = await page.evaluate(() => window.tiltraceState);
  expect(state.phase === 'over' && state.exitCode === 0,
    `the run did not end well (${state.phase}, exit ${state.exitCode}): ${state.log.join('\n')}`);
  return state;
}

// The game's frame number and, with `object`, that object's position and rotation.
async function probe(page, object = '') {
  const words = (await page.evaluate((name) => Module.ccall('tiltrace_probe', 'string', ['string'], [name]),
    object)).split(' ');
  const numbers = words.map(Number);
  return {
    frame: numbers[1], tilt: numbers.slice(3, 6), sound: numbers[7] === 1,
    position: words[8] === 'object' ? numbers.slice(9, 12) : null,
  };
}

async function waitForFrame(page, frame) {
  await page.waitForFunction((n) => Number(Module.ccall('tiltrace_probe', 'string', ['string'], [''])
    .split(' ')[1]) >= n, frame, { timeout: WAIT_MS, polling: 20 });
}

// The car's speed along the track's first straight (+z), in metres a frame, over `frames`.
async function carSpeed(page, frames) {
  const from = await probe(page, 'supercar');
  await waitForFrame(page, from.frame + frames);
  const to = await probe(page, 'supercar');
  return (to.position[2] - from.position[2]) / (to.frame - from.frame);
}

// Past the race's 100-frame camera fly-in, when the pedals drive.
const RACING_FRAME = 130;

function touch(cdp, type, points) {
  return cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points.map((p, id) => ({ ...p, id: id + 1 })) });
}

const cases = [];
const shared = {};

cases.push(['the scripted winning lap of Italy ends as the native run of the same input', async (ctx) => {
  const native = nativeLapDump(ctx.folder);
  const page = await startGame(ctx.context, ctx.base, `scene=Italy&frames=${LAP_FRAMES}&dt=${LAP_DT}` +
    `&input=examples/italy-lap.input&prefs=lap&dump=1&${RACE_PARAMS}`);
  // Started inside the tap, the game's sound plays through Web Audio rather than the silent device.
  const sound = (await probe(page)).sound;
  const state = await runOver(page);
  expect(sound, 'the game runs silent: no OpenAL device in the browser');
  expect(line(native, 'label TextResults:').includes('WIN: '), `the native run did not win: ${native}`);
  expect(line(state.dump, 'label TextResults:') === line(native, 'label TextResults:'),
    `${line(state.dump, 'label TextResults:')} in the browser, ${line(native, 'label TextResults:')} natively`);
  expect(state.dump === native, `the dumps differ:\n--- browser\n${state.dump}\n--- native\n${native}`);
  const buzzes = await page.evaluate(() => window.vibrateCalls);
  expect(buzzes.includes(200), `no buzz at the finish: navigator.vibrate got ${JSON.stringify(buzzes)}`);
  shared.bestLap = line(native, 'pref BestLapITA');
  shared.firstFrameMs = state.firstFrameMs;
  shared.lapPage = page;
  // Frames held up in this first race of the run (after its first frame), for the figures.
  const stalls = state.stalls.map((stall) => `${stall.gapMs} ms at frame ${stall.frame}`);
  return stalls.length ? `frames over 100 ms apart: ${stalls.join(', ')}` : 'no frame over 100 ms apart';
}]);

cases.push(['the canvas shows a picture', async () => {
  const shot = decodePng(await shared.lapPage.locator('#canvas').screenshot({ scale: 'css' }));
  const counts = new Map();
  for (let i = 0; i < shot.pixels.length; i += shot.channels) {
    const rgb = (shot.pixels[i] << 16) | (shot.pixels[i + 1] << 8) | shot.pixels[i + 2];
    counts.set(rgb, (counts.get(rgb) || 0) + 1);
  }
  const pixels = shot.width * shot.height;
  const commonest = Math.max(...counts.values());
  expect(shot.width === VIEWPORT.width && shot.height === VIEWPORT.height,
    `the canvas is ${shot.width}x${shot.height}, not the screen`);
  expect(counts.size >= 200, `only ${counts.size} colours on the canvas`);
  expect(commonest < 0.6 * pixels, `one colour covers ${Math.round((100 * commonest) / pixels)} % of the canvas`);
}]);

cases.push(['the best lap is still there after a reload', async () => {
  const page = shared.lapPage;
  await page.waitForFunction(() => window.tiltraceState.storeSaves > 0 && !window.tiltraceState.storeSaving,
    null, { timeout: WAIT_MS });
  const base = new URL(page.url());
  await page.goto(`${base.origin}/play/?scene=Italy&frames=3&prefs=lap&dump=1`);
  await page.waitForFunction(() => window.tiltraceState.phase === 'ready', null, { timeout: WAIT_MS });
  await page.tap('#start-button');
  const state = await runOver(page);
  expect(shared.bestLap.startsWith('pref BestLapITA = "'), `no best lap natively: ${shared.bestLap}`);
  expect(line(state.dump, 'pref BestLapITA') === shared.bestLap,
    `after the reload: ${line(state.dump, 'pref BestLapITA')}, before: ${shared.bestLap}`);
  await page.close();
}]);

cases.push(['a second finger on the pedals drives the car, and slides onto the brake', async (ctx) => {
  const page = await startGame(ctx.context, ctx.base, `scene=Italy&prefs=touch&${FIXED_FRAMES}&${RACE_PARAMS}`);
  await waitForFrame(page, RACING_FRAME);
  const cdp = await ctx.context.newCDPSession(page);
  const resting = { x: VIEWPORT.width / 2, y: VIEWPORT.height / 2 };  // on no control
  const accelerator = { x: VIEWPORT.width - 50, y: VIEWPORT.height - 50 };
  const brake = { x: 50, y: VIEWPORT.height - 50 };
  await touch(cdp, 'touchStart', [resting]);
  const still = await carSpeed(page, 20);
  await touch(cdp, 'touchStart', [resting, accelerator]);
  await carSpeed(page, 30);
  const driven = await carSpeed(page, 30);
  await touch(cdp, 'touchMove', [resting, brake]);
  await carSpeed(page, 20);
  const braked = await carSpeed(page, 10);
  await touch(cdp, 'touchEnd', []);
  // The race keeps the screen on; its pause (Escape, the phone's back button) lets it sleep.
  const racing = await page.evaluate(() => ({ ...window.tiltraceState, log: null }));
  // Held for a few frames, as a finger holds the back button: the race reads held keys.
  const before = (await probe(page)).frame;
  await page.keyboard.down('Escape');
  await waitForFrame(page, before + 3).catch(() => {});  // a paused race counts no frames
  await page.keyboard.up('Escape');
  await page.waitForFunction(() => !window.tiltraceState.keepScreenOn, null, { timeout: WAIT_MS });
  const paused = await page.evaluate(() => window.tiltraceState.wakeLock);
  expect(racing.keepScreenOn, 'the race does not ask to keep the screen on');
  expect(['held', 'refused'].includes(racing.wakeLock), `the wake lock in the race: ${racing.wakeLock}`);
  expect(paused === 'none', `the wake lock in the pause: ${paused}`);
  expect(Math.abs(still) < 0.01, `the car moved ${still} m a frame with a finger on no control`);
  expect(driven > 0.2, `the car made only ${driven} m a frame with the accelerator held`);
  expect(braked < 0.8 * driven, `braking: ${braked} m a frame after ${driven}`);
  await page.close();
  return `${driven.toFixed(3)} m a frame driven, ${braked.toFixed(3)} braking; wake lock ${racing.wakeLock}`;
}]);

for (const [side, deviceY, sign] of [['right', -6, 1], ['left', 6, -1]]) {
  cases.push([`a devicemotion tilt to the ${side} steers the car to the ${side}`, async (ctx) => {
    const page = await startGame(ctx.context, ctx.base, `scene=Italy&prefs=tilt${side}&${FIXED_FRAMES}&${RACE_PARAMS}`);
    await waitForFrame(page, RACING_FRAME);
    const cdp = await ctx.context.newCDPSession(page);
    await touch(cdp, 'touchStart', [{ x: VIEWPORT.width - 50, y: VIEWPORT.height - 50 }]);
    await carSpeed(page, 60);
    const before = await probe(page, 'supercar');
    // Held in landscape (the screen turned a quarter anticlockwise), the device's y axis is
    // the screen's x: lowering the right edge of the phone is a negative device y.
    await page.evaluate((y) => window.dispatchEvent(new DeviceMotionEvent('devicemotion',
      { accelerationIncludingGravity: { x: 0, y, z: 7 }, interval: 16 })), deviceY);
    await waitForFrame(page, before.frame + 60);
    const after = await probe(page, 'supercar');
    // Held tilted, the car meets the wall: the impact buzzes (at most 600 frames on).
    await page.waitForFunction((last) => window.vibrateCalls.length > 0 ||
      Number(Module.ccall('tiltrace_probe', 'string', ['string'], ['']).split(' ')[1]) > last,
    after.frame + 600, { timeout: WAIT_MS, polling: 50 });
    const buzzes = await page.evaluate(() => window.vibrateCalls);
    await touch(cdp, 'touchEnd', []);
    expect(buzzes.includes(40), `no buzz at the impact: navigator.vibrate got ${JSON.stringify(buzzes)}`);
    const angle = await page.evaluate(() => (screen.orientation ? screen.orientation.angle : 0));
    expect(angle === 90, `the emulated phone's screen stands at ${angle} degrees, not landscape`);
    expect(Math.abs(after.tilt[0] - (sign * 6) / 9.80665) < 1e-3, `tilt in the game: ${after.tilt}`);
    const sideways = sign * (after.position[0] - before.position[0]);
    expect(sideways > 2, `the car went ${sideways} m to the ${side}`);
    await page.close();
    return `${sideways.toFixed(2)} m to the ${side} in 60 frames`;
  }]);
}

cases.push(['a tap on a button presses it once (no second press from the mouse the browser makes of it)', async (ctx) => {
  const page = await startGame(ctx.context, ctx.base, 'scene=Demo&frames=200&dump=1&prefs=tap');
  await waitForFrame(page, 30);
  // The demo's "Spin faster" button, in the lower right corner.
  await page.touchscreen.tap(VIEWPORT.width - 84, VIEWPORT.height - 35);
  const state = await runOver(page);
  const presses = line(state.dump, 'pref DemoPresses');
  expect(presses === 'pref DemoPresses = 1', `after one tap: ${presses}`);
  await page.close();
}]);

cases.push(['HTTP through fetch ends in a body, an HTTP status or a transport failure, as through curl', async (ctx) => {
  const page = await startGame(ctx.context, ctx.base, 'scene=Demo&prefs=http');
  const outcome = async (url) => {
    await page.evaluate((u) => Module.ccall('tiltrace_http_check', null, ['string'], [u]), url);
    await page.waitForFunction(() => Module.ccall('tiltrace_http_outcome', 'string', [], []) !== '', null,
      { timeout: WAIT_MS, polling: 20 });
    return page.evaluate(() => Module.ccall('tiltrace_http_outcome', 'string', [], []));
  };
  const table = [
    ['the version query', `${ctx.base}/?Stato=Versione`, /^Body 200 .*VersioneAttuale=1\.0/s],
    ['a missing file', `${ctx.base}/play/missing.txt`, /^HttpStatus 404$/],
    ['a port nobody listens on', 'http://127.0.0.1:9/', /^TransportFailure /],
    ['not a web address', 'ftp://127.0.0.1/', /^TransportFailure /],
  ];
  const wrong = [];
  for (const [what, url, expected] of table) {
    const got = await outcome(url);
    if (!expected.test(got)) wrong.push(`${what}: ${got}`);
  }
  expect(wrong.length === 0, wrong.join('; '));
  await page.close();
}]);

cases.push(['the drawing buffer stays within its cap, and a page parameter forces a scale', async (ctx) => {
  const table = [
    ['the phone\'s own scale, capped', 'scale=auto', null],
    ['forced to 1', 'scale=1', 1],
    ['forced to 1.5', 'scale=1.5', 1.5],
  ];
  const wrong = [];
  const seen = [];
  for (const [what, query, forced] of table) {
    const page = await startGame(ctx.context, ctx.base, `scene=Demo&prefs=scale&${query}`);
    await waitForFrame(page, 5);
    const got = await page.evaluate(() => ({ width: document.getElementById('canvas').width,
      height: document.getElementById('canvas').height, scale: window.tiltraceState.drawingScale }));
    await page.close();
    seen.push(`${what}: ${got.width}x${got.height}`);
    const scale = forced === null ? got.scale : forced;
    if (scale > DRAWING_SCALE_CAP || got.width !== Math.round(VIEWPORT.width * scale) ||
        got.height !== Math.round(VIEWPORT.height * scale)) {
      wrong.push(`${what}: ${got.width}x${got.height} at scale ${got.scale}`);
    }
  }
  // The forced scale is kept by the page; the last page forgets it again.
  const page = await startGame(ctx.context, ctx.base, 'scene=Demo&prefs=scale&scale=auto');
  const back = await page.evaluate(() => window.tiltraceState.drawingScale);
  await page.close();
  expect(back === DRAWING_SCALE_CAP, `after scale=auto the scale is ${back}`);
  expect(wrong.length === 0, wrong.join('; '));
  return seen.join(', ');
}]);

cases.push(['a name typed into the page\'s text field is the game\'s, its rules and its store included', async (ctx) => {
  const table = [
    ['too short', 'Abc', 'Error: min 6 chars!', ''],
    ['kept', 'Phone Racer', 'Phone Racer', 'Phone Racer'],
  ];
  const wrong = [];
  for (const [what, typed, shown, stored] of table) {
    const page = await startGame(ctx.context, ctx.base, `scene=NetWars&prefs=name-${what.replace(' ', '-')}`);
    const field = page.locator('#text-field');
    await field.waitFor({ state: 'visible', timeout: WAIT_MS });
    await field.tap();
    await field.pressSequentially(typed);
    const gameText = () => Module.ccall('tiltrace_widget_text', 'string', ['string'], ['InputNome']);
    await page.waitForFunction((text) => Module.ccall('tiltrace_widget_text', 'string', ['string'],
      ['InputNome']) === text, typed, { timeout: 20000 }).catch(() => {});
    const typedInGame = await page.evaluate(gameText);
    await field.press('Enter');
    // The game's answer comes back into the field.
    await page.waitForFunction((text) => document.getElementById('text-field').value === text, shown,
      { timeout: WAIT_MS }).catch(() => {});
    const inField = await field.inputValue();
    const inGame = await page.evaluate(gameText);
    // Leaving the screen keeps the store; the next visit shows what it holds.
    const saves = await page.evaluate(() => window.tiltraceState.storeSaves);
    await page.locator('#canvas').tap({ position: { x: 40, y: 22 } });  // "< MENU"
    await page.waitForFunction((n) => window.tiltraceState.storeSaves > n && !window.tiltraceState.storeSaving,
      saves, { timeout: WAIT_MS });
    await page.close();
    // The next visit in a page of its own, as every other case starts one: a page sent to another
    // address while its game still runs now and then kept running past its frame count there.
    const next = await startGame(ctx.context, ctx.base, `scene=NetWars&frames=3&dump=1&prefs=name-${what.replace(' ', '-')}`);
    const state = await runOver(next);
    const again = await next.locator('#text-field').inputValue();
    await next.close();
    const pref = line(state.dump, 'pref PlayerNome');
    const hint = line(state.dump, 'label HintNome:');
    if (hint !== 'label HintNome: tap OK or the keyboard\'s Done to keep it') wrong.push(`${what}: ${hint}`);
    if (typedInGame !== typed) wrong.push(`${what}: the game has "${typedInGame}" while typing "${typed}"`);
    if (inField !== shown || inGame !== shown) wrong.push(`${what}: field "${inField}", game "${inGame}", not "${shown}"`);
    if (pref !== `pref PlayerNome = "${stored}"` && !(stored === '' && pref.startsWith('(no'))) wrong.push(`${what}: stored ${pref}`);
    if (stored !== '' && again !== stored) wrong.push(`${what}: the next visit shows "${again}"`);
  }
  expect(wrong.length === 0, wrong.join('; '));
}]);

cases.push(['the online screen lists the leaderboard of the same server', async (ctx) => {
  const write = await fetch(`${ctx.base}/?Stato=Scrivi&OnTrack=TrackITA&Time=240000000` +
    '&User=Web%20Racer&DeviceId=browser-test');
  expect(write.ok, `the score write failed: ${write.status}`);
  const page = await startGame(ctx.context, ctx.base, 'scene=NetWars&frames=240&prefs=online&dump=1');
  const state = await runOver(page);
  const rank = line(state.dump, 'label TextRank:');
  expect(rank === 'label TextRank: \\n00:24.000 ---> Web Racer', `the online screen shows ${rank}`);
  await page.close();
}]);

// --- A won online race in the browser is verified: a server of its own with a verifier --------
// The scripted lap as an online race; its write and then its replay go to the page's server, which
// drives the replay again natively and lists the time as verified.
cases.push(['a won online race in the browser is verified by the server', async (ctx) => {
  const folder = fs.mkdtempSync(path.join(ctx.folder, 'verify-'));
  const { server, port, log } = await startServer(folder, site, ['--verify-workers', '1']);
  const base = `http://127.0.0.1:${port}`;
  try {
    const page = await startGame(ctx.context, base, `scene=Italy&frames=1300&${FIXED_FRAMES}` +
      '&input=examples/italy-lap.input&prefs=verified&dump=1&set-int=NetWar=1&set-int=SetupLevel=3' +
      '&set-int=TotLap=1&set-text=TimeLimit=250000000&set-text=Track=TrackITA' +
      '&set-text=PlayerNome=Web%20Verifier&set-text=DeviceId=browser-verify');
    const state = await runOver(page);
    await page.close();
    const saved = line(state.dump, 'label NetSaveResults:');
    expect(saved === 'label NetSaveResults: Saved successfully on Sever.', `the race showed ${saved}`);
    let verified = '';
    for (let tries = 0; tries < 200 && !verified.startsWith('Web Verifier\t'); tries += 1) {
      verified = await (await fetch(`${base}/?Stato=Verified&Track=TrackITA`)).text();
      if (!verified) await new Promise((done) => setTimeout(done, 50));
    }
    expect(/^Web Verifier\t\d+\n$/.test(verified), `verified: "${verified}"; server log:\n${log()}`);
    return verified.trim().replace('\t', ' in ');
  } finally {
    server.kill('SIGTERM');
  }
}]);

// --- A verified leader's ghost, fetched on the phone, drives the next online race ------------
// A server of its own with a verifier holds a verified lap (the scripted one, raced natively). On
// "NetWars" a tap on the ghost's button fetches it and prepares it over the following frames;
// the next online race, the same scripted lap, has the ghost car where the player's car is (the
// same race on the same clock), which the same race before the fetch does not show. A browser of
// its own: the ghost is kept beside the stores, where every other case's online race would see it.
cases.push(['a verified leader\'s ghost fetched on the online screen drives the next online race', async (ctx) => {
  const folder = fs.mkdtempSync(path.join(ctx.folder, 'ghost-'));
  const { server, port, log } = await startServer(folder, site, ['--verify-workers', '1']);
  const base = `http://127.0.0.1:${port}`;
  const online = '&set-int=NetWar=1&set-int=SetupLevel=3&set-int=TotLap=1&set-text=TimeLimit=250000000' +
    '&set-text=Track=TrackITA';
  // The same values as the native run's flags: "&set-int=K=V" is "--set-int K=V".
  const nativeFlags = online.split('&').filter(Boolean).flatMap((pair) => {
    const at = pair.indexOf('=');
    return [`--${pair.slice(0, at)}`, pair.slice(at + 1)];
  });
  const browser = await launchBrowser(path.join(folder, 'profile'));
  try {
    const race = spawnSync(path.join(hostBuild, 'tiltrace'), ['--headless', '--scene', 'Italy',
      '--frames', '1300', '--dt', LAP_DT, '--input', path.join(source, 'docs', 'examples', 'italy-lap.input'),
      '--prefs', path.join(folder, 'leader.sqlite'), '--server', `${base}/`, ...nativeFlags,
      '--set-text', 'PlayerNome=Ghost Leader', '--set-text', 'DeviceId=native-ghost'], { encoding: 'utf8' });
    expect(race.status === 0, `the leader's race failed (${race.status}): ${race.stderr}`);
    let verified = '';
    for (let tries = 0; tries < 200 && !verified.startsWith('Ghost Leader\t'); tries += 1) {
      verified = await (await fetch(`${base}/?Stato=Verified&Track=TrackITA`)).text();
      if (!verified) await new Promise((done) => setTimeout(done, 50));
    }
    expect(/^Ghost Leader\t\d+\n$/.test(verified), `verified: "${verified}"; server log:\n${log()}`);

    // An online race of the scripted lap: how far the ghost car is from the car once the race
    // clock runs (null: no ghost car).
    const GHOST_RACE_FRAME = 300;
    const apart = async (prefs) => {
      const page = await startGame(browser, base, `scene=Italy&${FIXED_FRAMES}&input=examples/italy-lap.input` +
        `&prefs=${prefs}${online}&set-text=PlayerNome=Web%20Follower`);
      await waitForFrame(page, GHOST_RACE_FRAME);
      // Both in one task of the page, so in one frame of the game: "x y z" of each, or null.
      const [car, ghost] = await page.evaluate(() => ['supercar', 'Ghost'].map((name) => {
        const words = Module.ccall('tiltrace_probe', 'string', ['string'], [name]).split(' ');
        return words[8] === 'object' ? words.slice(9, 12).map(Number) : null;
      }));
      await page.close();
      expect(car !== null, 'no car in the race');
      if (ghost === null) return null;
      return Math.hypot(car[0] - ghost[0], car[2] - ghost[2]);
    };
    const without = await apart('before');

    // The screen, as a phone shows it: the ghost's button appears with the board, and a tap on it
    // (its rectangle in reference pixels of a screen 720 high, anchored top right) fetches it.
    const screen = await startGame(browser, base, 'scene=NetWars&frames=200&prefs=ghost&dump=1');
    await screen.waitForFunction(() => Module.ccall('tiltrace_probe', 'string', ['string'], ['ButtonGhost'])
      .includes(' object '), null, { timeout: WAIT_MS, polling: 20 });
    const scale = VIEWPORT.height / 720;
    await screen.touchscreen.tap(VIEWPORT.width - (96 + 264 / 2) * scale, (14 + 56 / 2) * scale);
    const shown = line((await runOver(screen)).dump, 'label TextGhost:');
    await screen.close();
    expect(/^label TextGhost: GHOST READY: Ghost Leader \d\d:\d\d\.\d\d\d$/.test(shown), `the screen shows ${shown}`);

    // The next online race shows the ghost.
    const withGhost = await apart('ghost');
    expect(without === null, `before the fetch a ghost car is ${without} m from the car`);
    expect(withGhost !== null && withGhost < 0.5, `the ghost car is ${withGhost} m from the car`);
    return `${shown.slice('label TextGhost: '.length)}; the ghost ${withGhost.toFixed(3)} m from the car at frame ${GHOST_RACE_FRAME}`;
  } finally {
    await browser.close();
    server.kill('SIGTERM');
  }
}]);

// A phone drawing 30 frames a second runs two game steps a frame: the same lap, written for 30 fps
// (each event on a frame's first step), dumps what the native run at 60 fps of the same steps does.
cases.push(['at 30 frames a second the scripted lap of Italy is the same race as at 60', async (ctx) => {
  const atThirty = fs.readFileSync(path.join(source, 'docs', 'examples', 'italy-lap-30fps.input'), 'utf8');
  const atSixty = atThirty.split('\n').filter((l) => /^\d/.test(l))
    .map((l) => l.replace(/^(\d+)/, (frame) => String(2 * Number(frame) - 1))).join('\n');
  const input = path.join(ctx.folder, 'lap-60fps.input');
  fs.writeFileSync(input, `${atSixty}\n`);
  const run = spawnSync(path.join(hostBuild, 'tiltrace'), ['--headless', '--scene', 'Italy',
    '--frames', '1160', '--dt', '0.0166667', '--input', input,
    '--prefs', path.join(ctx.folder, 'native60.sqlite'), '--set-int', 'SetupLevel=3', '--set-int', 'TotLap=1',
    '--set-text', 'TimeLimit=220000000', '--dump'], { encoding: 'utf8' });
  expect(run.status === 0, `the native run failed (${run.status}): ${run.stderr}`);
  const page = await startGame(ctx.context, ctx.base, 'scene=Italy&frames=580&dt=0.0333333' +
    `&input=examples/italy-lap-30fps.input&prefs=lap30&dump=1&${RACE_PARAMS}`);
  const state = await runOver(page);
  await page.close();
  const race = (dump) => dump.split('\n').filter((l) => !l.startsWith('frame: ')).join('\n');
  expect(line(run.stdout, 'label TextResults:').includes('WIN: '), `the native run did not win: ${run.stdout}`);
  expect(line(state.dump, 'frame:') === 'frame: 580', `${line(state.dump, 'frame:')} in the browser`);
  expect(race(state.dump) === race(run.stdout),
    `the dumps differ:\n--- browser at 30 fps\n${state.dump}\n--- native at 60 fps\n${run.stdout}`);
}]);

cases.push(['after one visit the game starts and races offline, and the online screen says the server is away', async (ctx) => {
  const page = await ctx.context.newPage();
  await page.goto(`${ctx.base}/play/?scene=Demo&frames=2`);
  await page.waitForFunction(() => window.tiltraceState.offlineReady, null, { timeout: WAIT_MS });
  await ctx.context.setOffline(true);
  try {
    await page.goto(`${ctx.base}/play/?scene=Italy&frames=200&dump=1&prefs=offline&${FIXED_FRAMES}&${RACE_PARAMS}`);
    await page.waitForFunction(() => ['ready', 'failed'].includes(window.tiltraceState.phase), null, { timeout: WAIT_MS });
    await page.tap('#start-button');
    const race = await runOver(page);
    expect(line(race.dump, 'frame:') === 'frame: 200', `offline, the race ran to ${line(race.dump, 'frame:')}`);
    expect(line(race.dump, 'scene:') === 'scene: Italy', `offline: ${line(race.dump, 'scene:')}`);
    await page.goto(`${ctx.base}/play/?scene=NetWars&frames=120&dump=1&prefs=offline`);
    await page.waitForFunction(() => window.tiltraceState.phase === 'ready', null, { timeout: WAIT_MS });
    await page.tap('#start-button');
    const online = await runOver(page);
    const rank = line(online.dump, 'label TextRank:');
    expect(rank.startsWith('label TextRank: Error connecting to server('), `offline, the online screen shows ${rank}`);
  } finally {
    await ctx.context.setOffline(false);
    await page.close();
  }
}]);

// A new build put on the server replaces the one a phone keeps: the next visit finds the new
// worker, which fills its own cache, deletes the old one and takes over; from then on the page
// and the game come from the new cache, offline too. The site is a copy on a server of its own
// (its own origin, so its own worker and caches), and the new build is that copy with another
// version in its worker and a changed page.css.
cases.push(['a new version on the server replaces the kept one on the next visit', async (ctx) => {
  const folder = path.join(ctx.folder, 'new-version');
  const root = path.join(folder, 'site');
  fs.mkdirSync(folder);
  fs.cpSync(site, root, { recursive: true });
  const workerFile = path.join(root, 'service-worker.js');
  const oldVersion = /const VERSION = '([0-9a-f]+)'/.exec(fs.readFileSync(workerFile, 'utf8'))[1];
  const newVersion = `${oldVersion}2`;
  const marker = '/* the next build */';
  const { server, port } = await startServer(folder, root);
  const base = `http://127.0.0.1:${port}/play/?scene=Demo&frames=2&autostart=1&prefs=versions`;
  const page = await ctx.context.newPage();
  const cacheNames = () => page.evaluate(async () => (await caches.keys()).filter((n) => n.startsWith('tiltrace-')));
  // Every visit runs the game to its end: whichever files the worker hands out must work together.
  const visit = async () => {
    await page.goto(base);
    return runOver(page);
  };
  try {
    await visit();
    await page.waitForFunction(() => window.tiltraceState.offlineReady, null, { timeout: WAIT_MS });
    const first = await cacheNames();
    // The next build goes up.
    fs.writeFileSync(workerFile, fs.readFileSync(workerFile, 'utf8').replace(oldVersion, newVersion));
    fs.appendFileSync(path.join(root, 'page.css'), `\n${marker}\n`);
    await visit();
    // The new worker installs in the background of that visit: its cache is the only one left
    // once it has taken over.
    const replacedBy = Date.now() + WAIT_MS;
    let names = await cacheNames();
    while (!(names.length === 1 && names[0] === `tiltrace-${newVersion}`) && Date.now() < replacedBy) {
      await page.waitForTimeout(100);
      names = await cacheNames();
    }
    // The visit after: offline, so that only the new cache can answer.
    await ctx.context.setOffline(true);
    let after, css;
    try {
      after = await visit();
      css = await page.evaluate(() => fetch('page.css').then((reply) => reply.text()));
    } finally {
      await ctx.context.setOffline(false);
    }
    const kept = await cacheNames();
    expect(first.length === 1 && first[0] === `tiltrace-${oldVersion}`, `the first visit kept ${JSON.stringify(first)}`);
    expect(JSON.stringify(kept) === JSON.stringify([`tiltrace-${newVersion}`]), `after the new version: ${JSON.stringify(kept)}`);
    expect(css.includes(marker), 'offline, page.css is still the old build\'s');
    return `tiltrace-${oldVersion} replaced by tiltrace-${newVersion}; offline the new one ran ${after.firstFrameMs.toFixed(0)} ms to its first frame`;
  } finally {
    await page.close();
    server.kill('SIGTERM');
  }
}]);

// A phone on the network reaches the machine by a name or an address that is not its own
// loopback, so the page is a secure one (motion events, the wake lock, the service worker) only
// over HTTPS. Here "tiltrace.test" resolves to 127.0.0.1 inside Chromium, a certificate made now
// names it, and Chromium trusts that certificate's key as a phone that installed it would: over
// HTTPS the page is secure, keeps itself offline and steers by tilt; over plain HTTP from the same
// name it still plays, without motion events, the service worker or the wake lock.
cases.push(['from another machine the page is secure over HTTPS and still plays over plain HTTP', async (ctx) => {
  const HOST = 'tiltrace.test';
  const folder = path.join(ctx.folder, 'https');
  fs.mkdirSync(folder);
  const key = path.join(folder, 'key.pem'), cert = path.join(folder, 'cert.pem');
  const made = spawnSync('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '2',
    '-keyout', key, '-out', cert, '-subj', `/CN=${HOST}`, '-addext', `subjectAltName=DNS:${HOST}`],
  { encoding: 'utf8' });
  expect(made.status === 0, `openssl could not make the certificate: ${made.stderr}`);
  // The key's SPKI digest, which Chromium is told to trust.
  const spki = spawnSync('sh', ['-c', `openssl x509 -in '${cert}' -pubkey -noout | openssl pkey -pubin -outform der | ` +
    'openssl dgst -sha256 -binary | base64'], { encoding: 'utf8' }).stdout.trim();
  const secure = await startServer(folder, site, ['--cert', cert, '--key', key]);
  const plainFolder = path.join(folder, 'plain');
  fs.mkdirSync(plainFolder);
  const plain = await startServer(plainFolder);
  const args = ['--headless', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run',
    `--host-resolver-rules=MAP ${HOST} 127.0.0.1`, `--ignore-certificate-errors-spki-list=${spki}`];
  if (typeof process.getuid === 'function' && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await chromium.launch({ executablePath: chromiumPath(), headless: true, args });
  try {
    const phone = await browser.newContext({ viewport: VIEWPORT, hasTouch: true, isMobile: true,
      deviceScaleFactor: DEVICE_SCALE });
    const visit = async (base) => {
      const page = await startGame(phone, base, `scene=Italy&prefs=https&${FIXED_FRAMES}&${RACE_PARAMS}`);
      await waitForFrame(page, 10);
      // A page that is not secure has no motion events at all.
      const seen = await page.evaluate(() => ({ secure: window.isSecureContext, protocol: location.protocol,
        motion: typeof DeviceMotionEvent !== 'undefined', worker: 'serviceWorker' in navigator,
        wakeLock: 'wakeLock' in navigator }));
      if (seen.motion) {
        await page.evaluate(() => window.dispatchEvent(new DeviceMotionEvent('devicemotion',
          { accelerationIncludingGravity: { x: 0, y: -6, z: 7 }, interval: 16 })));
      }
      const frame = (await probe(page)).frame;
      await waitForFrame(page, frame + 2);
      seen.tilt = (await probe(page)).tilt;
      if (seen.worker) {
        await page.waitForFunction(() => window.tiltraceState.offlineReady, null, { timeout: WAIT_MS });
      }
      await page.close();
      return seen;
    };
    const overTls = await visit(`https://${HOST}:${secure.port}`);
    const overPlain = await visit(`http://${HOST}:${plain.port}`);
    await phone.close();
    const tilted = (seen) => Math.abs(seen.tilt[0] - 6 / 9.80665) < 1e-3;
    expect(overTls.protocol === 'https:' && overTls.secure && overTls.worker && overTls.wakeLock,
      `over HTTPS: ${JSON.stringify(overTls)}`);
    expect(tilted(overTls), `over HTTPS the tilt in the game is ${overTls.tilt}`);
    expect(!overPlain.secure && !overPlain.motion && !overPlain.worker && !overPlain.wakeLock,
      `over plain HTTP from ${HOST}: ${JSON.stringify(overPlain)}`);
    return `https://${HOST}: secure, offline, tilt ${overTls.tilt[0].toFixed(3)} g; http://${HOST}: plays without motion, worker or wake lock`;
  } finally {
    await browser.close();
    secure.server.kill('SIGTERM');
    plain.server.kill('SIGTERM');
  }
}]);

// Headless Chromium drawing with SwiftShader, as a phone held in landscape, its profile in
// `profile`.
function launchBrowser(profile) {
  const args = ['--headless', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'];
  // Chromium's sandbox cannot start as root; anyone else keeps it.
  if (typeof process.getuid === 'function' && process.getuid() === 0) args.push('--no-sandbox');
  return chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(), headless: true, args, viewport: VIEWPORT, hasTouch: true,
    isMobile: true, deviceScaleFactor: DEVICE_SCALE,
  });
}

// The first race in a browser that has drawn nothing yet: what its drawing compiles or uploads
// at a first use (SwiftShader builds a pipeline per program and state, and makes a texture ready
// at its first draw) is done before the first frame, behind the loading bar, so no frame of the
// race from its fly-in on comes more than 100 ms after the one before. A browser of its own, as
// the shared one has compiled everything already. The drawing scale is held at 1, so that a
// frame's own drawing on a busy machine stays far under the limit and only a stall reaches it.
cases.push(['the first race in a fresh browser has no frame over 100 ms apart from its fly-in on', async (ctx) => {
  const browser = await launchBrowser(path.join(ctx.folder, 'first-race-profile'));
  try {
    const page = await startGame(browser, ctx.base, `scene=Italy&frames=${LAP_FRAMES}&dt=${LAP_DT}` +
      `&input=examples/italy-lap.input&prefs=first-race&scale=1&${RACE_PARAMS}`);
    const state = await runOver(page);
    const stalls = state.stalls.map((stall) => `${stall.gapMs} ms before frame ${stall.frame}`);
    expect(stalls.length === 0, `frames over 100 ms apart: ${stalls.join(', ')}`);
  } finally {
    await browser.close();
  }
}]);

async function main() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tiltrace-browser-'));
  const { server, port, log } = await startServer(folder);
  const context = await launchBrowser(path.join(folder, 'profile'));
  // navigator.vibrate records what it is asked for (headless Chromium has nothing to buzz).
  await context.addInitScript(() => {
    window.vibrateCalls = [];
    navigator.vibrate = (pattern) => { window.vibrateCalls.push(pattern); return true; };
  });
  const ctx = { context, folder, base: `http://127.0.0.1:${port}` };
  let passed = 0, failed = 0;
  try {
    // TILTRACE_BROWSER_CASES=TEXT runs only the cases whose name holds TEXT (while working on one).
    const only = process.env.TILTRACE_BROWSER_CASES || '';
    for (const [name, run] of cases.filter(([name]) => name.includes(only))) {
      try {
        const detail = await run(ctx);
        passed += 1;
        console.log(`ok - ${name}${detail ? ` (${detail})` : ''}`);
      } catch (error) {
        failed += 1;
        console.log(`FAIL - ${name}: ${error.message}`);
      }
    }
  } finally {
    await context.close();
    server.kill('SIGTERM');
  }
  if (shared.firstFrameMs) console.log(`page load to first frame: ${Math.round(shared.firstFrameMs)} ms`);
  if (failed) console.log(`score server log:\n${log()}`);
  else fs.rmSync(folder, { recursive: true, force: true });
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main().catch((error) => {
  console.log(`browser test: ${error.stack || error}`);
  console.log('0 passed, 1 failed');
  process.exit(1);
});
