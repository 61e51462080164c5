// Draws the README's two pictures of the web build in headless Chromium held as a phone in
// landscape (844x390 CSS pixels, two device pixels to one): /tmp/web-race.png, Italy in the
// scripted lap at speed, and /tmp/web-netwars.png, "NetWars" listing a leaderboard that this
// script wrote to the page's own score server. Each picture on a store of its own, in a fresh
// browser profile; the server on a free port with a scratch store.
//
// From the repository, after the release and web builds (tests/web's node_modules give
// playwright-core):
//   node docs/examples/web-pictures.mjs [--site build/web/site] [--host-build build/release]
// Chromium: $TILTRACE_CHROMIUM, else /usr/bin/chromium (Debian's).
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const require = createRequire(path.resolve('tests/web/package.json'));
const { chromium } = require('playwright-core');

const VIEWPORT = { width: 844, height: 390 };
const WAIT_MS = 240000;  // SwiftShader on a busy machine is slow
const LAP_AT_SPEED = 'scene=Italy&frames=700&dt=0.0166667&input=examples/italy-lap.input' +
  '&set-int=SetupLevel=3&set-int=TotLap=1&set-text=TimeLimit=220000000';
const PLAYER = 'Phone Racer';
// Italy's board: ticks of 1/10,000,000 s and the driver's name.
const BOARD = [[131440000, 'Marta Rossi'], [134490000, PLAYER], [139450000, 'Lena Virtanen'],
  [146330000, 'Jules Martin'], [155120000, 'Ana Garcia'], [171890000, 'Kimi R1'],
  [192950000, 'Drift King']];

function option(name, fallback) {
  const at = process.argv.indexOf(`--${name}`);
  return path.resolve(at >= 0 && at + 1 < process.argv.length ? process.argv[at + 1] : fallback);
}
const site = option('site', 'build/web/site');
const hostBuild = option('host-build', 'build/release');
const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tiltrace-web-pictures-'));

function startServer() {
  const server = spawn(path.join(hostBuild, 'tools', 'score_server', 'tiltrace_score_server'),
    ['--port', '0', '--db', path.join(folder, 'scores.sqlite'), '--web-root', site],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let out = '';
    server.stdout.on('data', (chunk) => {
      out += chunk;
      const found = /listening on (\d+)/.exec(out);
      if (found) resolve({ server, base: `http://127.0.0.1:${found[1]}` });
    });
    server.on('exit', (code) => reject(new Error(`the score server exited (${code})`)));
  });
}

// Opens `query` in a fresh phone-sized browser, taps "tap to start", waits for the run of a given
// number of frames to end on its last frame and keeps the page as `picture`.
async function drawPage(base, picture, query) {
  const args = ['--headless', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run'];
  // Chromium's sandbox cannot start as root.
  if (typeof process.getuid === 'function' && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await chromium.launchPersistentContext(path.join(folder, picture), {
    executablePath: process.env.TILTRACE_CHROMIUM || '/usr/bin/chromium', headless: true, args, viewport: VIEWPORT, hasTouch: true, isMobile: true, deviceScaleFactor: 2,
  });
  try {
    const page = await browser.newPage();
    await page.goto(`${base}/play/?${query}&prefs=${picture}`);
    await page.waitForFunction(() => window.tiltraceState.phase === 'ready', null, { timeout: WAIT_MS });
    await page.tap('#start-button');
    await page.waitForFunction(() => ['over', 'failed'].includes(window.tiltraceState.phase), null,
      { timeout: WAIT_MS });
    const state = await page.evaluate(() => window.tiltraceState);
    if (state.phase !== 'over' || state.exitCode !== 0) {
      throw new Error(`${picture}: the run ended ${state.phase} (${state.exitCode}): ${state.log.join('\n')}`);
    }
    await page.screenshot({ path: path.join('/tmp', `${picture}.png`), scale: 'device' });
  } finally {
    await browser.close();
  }
}

const { server, base } = await startServer();
try {
  for (const [index, [ticks, name]] of BOARD.entries()) {
    const reply = await (await fetch(`${base}/?Stato=Scrivi&OnTrack=TrackITA&Time=${ticks}` +
      `&User=${encodeURIComponent(name)}&DeviceId=phone${index}`)).text();
    if (!reply.includes('Scrittura sul file terminata')) throw new Error(`${name} not stored: ${reply}`);
  }
  await drawPage(base, 'web-race', LAP_AT_SPEED);
  await drawPage(base, 'web-netwars', 'scene=NetWars&frames=120&set-text=Track=TrackITA' +
    `&set-text=PlayerNome=${encodeURIComponent(PLAYER)}`);
} finally {
  server.kill('SIGTERM');
  fs.rmSync(folder, { recursive: true, force: true });
}
