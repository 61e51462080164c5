// The game in headless Chromium (SwiftShader) beside the native window (Mesa's llvmpipe) on the
// same machine, in one run: fps of each track at the same resolution, accelerator held, frames
// as fast as they draw; page load to the first frame; and the bytes a phone downloads.
// Both sides draw the same frames: one game step of 1/60 s a frame (--dt). With frame times
// measured instead, the browser's frames return before its GPU process has drawn them, so most
// of them ran no game step and drew the opening fly-in again while the native frames raced.
// The rate is the later half's ("fps of the later half"): a browser's GPU process compiles the
// shaders at their first draws, which stalls a frame some way in. Each side is run --runs times,
// the two sides in turn, keeping each side's best: the machine is shared, and a run beside
// someone's build only says how busy it was.
//
// Under a display, from the repository (tests/web's node_modules give playwright-core):
//   xvfb-run -a -s "-screen 0 1280x720x24" env LIBGL_ALWAYS_SOFTWARE=1 \
//     node bench/web/web_fps.mjs --site build/web/site --host-build build/release [--frames 600] [--runs 2]
import { spawn, spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

const require = createRequire(path.resolve('tests/web/package.json'));
const { chromium } = require('playwright-core');

const TRACKS = ['Italy', 'Spain', 'France', 'Finland', 'SpecialTrack'];
const SIZE = { width: 1280, height: 720 };  // the native window's size
const RACE = ['SetupLevel=3', 'TotLap=3'];
const STEP_DT = '0.0166667';  // one game step a frame, on both sides

function option(name, fallback) {
  const at = process.argv.indexOf(`--${name}`);
  return at >= 0 && at + 1 < process.argv.length ? process.argv[at + 1] : fallback;
}
const site = path.resolve(option('site', 'build/web/site'));
const hostBuild = path.resolve(option('host-build', 'build/release'));
const frames = Number(option('frames', '600'));
const runs = Number(option('runs', '2'));
const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tiltrace-web-bench-'));
fs.writeFileSync(path.join(site, 'bench-accelerator.input'), '1 key up down\n');

function fps(text) {
  const found = /stats: fps of the later half ([\d.]+)/.exec(text);
  return found ? Number(found[1]) : NaN;
}

function nativeFps(track, attempt) {
  const run = spawnSync(path.join(hostBuild, 'tiltrace'), ['--scene', track, '--frames', String(frames),
    '--dt', STEP_DT, '--uncapped', '--stats', '--input', path.join(site, 'bench-accelerator.input'),
    '--prefs', path.join(folder, `native-${track}-${attempt}.sqlite`), '--set-text', 'TimeLimit=600000000',
    ...RACE.flatMap((v) => ['--set-int', v])], { encoding: 'utf8' });
  return fps(run.stdout + run.stderr);
}

async function startServer() {
  const server = spawn(path.join(hostBuild, 'tools', 'score_server', 'tiltrace_score_server'),
    ['--port', '0', '--db', path.join(folder, 'scores.sqlite'), '--web-root', site], { stdio: ['ignore', 'pipe', 'ignore'] });
  const port = await new Promise((resolve) => {
    let out = '';
    server.stdout.on('data', (chunk) => {
      out += chunk;
      const m = /listening on (\d+)/.exec(out);
      if (m) resolve(Number(m[1]));
    });
  });
  return { server, base: `http://127.0.0.1:${port}` };
}

async function browserRun(context, base, query) {
  const page = await context.newPage();
  let bytes = 0;
  page.on('response', async (reply) => {
    const length = Number((await reply.allHeaders())['content-length'] || 0);
    bytes += length;
  });
  await page.goto(`${base}/play/?autostart=1&${query}`);
  await page.waitForFunction(() => ['over', 'failed'].includes(window.tiltraceState.phase), null,
    { timeout: 600000, polling: 200 });
  const state = await page.evaluate(() => ({ log: window.tiltraceState.log.join('\n'),
    firstFrameMs: window.tiltraceState.firstFrameMs }));
  await page.close();
  return { ...state, bytes };
}

const { server, base } = await startServer();
const browser = await chromium.launch({ executablePath: process.env.TILTRACE_CHROMIUM || spawnSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).stdout.trim(),
  headless: true, args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [])] });
try {
  // A first visit: what a phone downloads (gzip where the server has it), and load -> first frame.
  const phone = await browser.newContext({ viewport: { width: 844, height: 390 }, deviceScaleFactor: 3,
    isMobile: true, hasTouch: true });
  const first = await browserRun(phone, base, 'scene=MainMenu&frames=5&offline=0');
  await phone.close();
  const context = await browser.newContext({ viewport: SIZE, deviceScaleFactor: 1 });
  const lines = [];
  for (const track of TRACKS) {
    let native = 0, web = 0;
    for (let run = 0; run < runs; ++run) {
      native = Math.max(native, nativeFps(track, run));
      web = Math.max(web, fps((await browserRun(context, base, `scene=${track}&frames=${frames}` +
        `&dt=${STEP_DT}&uncapped=1&stats=1&input=bench-accelerator.input&prefs=bench-${track}-${run}` +
        `&set-text=TimeLimit=600000000&${RACE.map((v) => `set-int=${v}`).join('&')}`)).log));
    }
    lines.push(`| ${track} | ${web.toFixed(1)} | ${native.toFixed(1)} | ${(web / native).toFixed(2)} |`);
    console.log(lines[lines.length - 1]);
  }
  await context.close();
  const gz = (file) => zlib.gzipSync(fs.readFileSync(path.join(site, file)), { level: 9 }).length;
  console.log(`\nfirst visit at 844x390, scale 3: ${(first.bytes / 1e6).toFixed(2)} MB downloaded ` +
    `(content-length as sent), page load to first frame ${Math.round(first.firstFrameMs)} ms`);
  console.log(`wasm ${(gz('tiltrace.wasm') / 1e6).toFixed(2)} MB gzip, data ${(gz('tiltrace.data') / 1e6).toFixed(2)} MB gzip`);
} finally {
  await browser.close();
  server.kill('SIGTERM');
  fs.rmSync(path.join(site, 'bench-accelerator.input'), { force: true });
  fs.rmSync(folder, { recursive: true, force: true });
}
