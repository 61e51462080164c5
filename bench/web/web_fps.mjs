// The game in headless Chromium (SwiftShader) beside the native window (Mesa's llvmpipe) on the
// same machine, in one run: fps and CPU time a frame of each track at the same resolution,
// accelerator held, frames as fast as they draw; page load to the first frame; and the bytes a
// phone downloads.
//
// Both sides draw the same frames: one game step of 1/60 s a frame (--dt), and the figures are
// the later half's (past the scene's start and the GPU process compiling the shaders at their
// first draws). The machine is shared and its load moves by the minute, so the two sides take
// turns in short runs, native, browser, native, browser ... (--rounds of each per track, the
// order of the builds reversed every other round), and a ratio is the median of each round's own
// ratio, both of its runs under the same minute's load. The CPU time a frame (every thread of the
// native game; the browser's GPU process, renderer and browser process) is steadier than fps
// beside other people's work, which takes cores but hardly the CPU time a frame needs.
//
// --build NAME=SITE,HOSTBUILD (repeatable) sets builds beside each other, e.g. main's and a
// branch's, taking turns in every round; without it one build: --site and --host-build.
//
// Under a display, from the repository (tests/web's node_modules give playwright-core):
//   xvfb-run -a -s "-screen 0 1280x720x24" env LIBGL_ALWAYS_SOFTWARE=1 \
//     node bench/web/web_fps.mjs --site build/web/site --host-build build/release \
//       [--frames 600] [--rounds 3] [--tracks Italy,Spain]
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { CHROMIUM_ARGS, launchChromium, option, startScoreServer } from './bench_browser.mjs';
import { CpuSampler, epochMs, processTree, programOf } from './process_cpu.mjs';

const SIZE = { width: 1280, height: 720 };  // the native window's size
const RACE = ['SetupLevel=3', 'TotLap=3'];
const STEP_DT = '0.0166667';  // one game step a frame, on both sides
function builds() {
  const named = [];
  process.argv.forEach((arg, at) => {
    if (arg !== '--build') return;
    const [name, dirs] = process.argv[at + 1].split('=');
    const [site, hostBuild] = dirs.split(',');
    named.push({ name, site: path.resolve(site), hostBuild: path.resolve(hostBuild) });
  });
  if (named.length > 0) return named;
  return [{ name: 'this', site: path.resolve(option('site', 'build/web/site')),
    hostBuild: path.resolve(option('host-build', 'build/release')) }];
}
const BUILDS = builds();
const tracks = option('tracks', 'Italy,Spain,France,Finland,SpecialTrack').split(',');
const frames = Number(option('frames', '600'));
const rounds = Number(option('rounds', '3'));
const laterFrames = frames - Math.floor(frames / 2);
const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tiltrace-web-bench-'));
for (const build of BUILDS) fs.writeFileSync(path.join(build.site, 'bench-accelerator.input'), '1 key up down\n');

const median = (values) => {
  const sorted = values.filter(Number.isFinite).sort((a, b) => a - b);
  if (sorted.length === 0) return NaN;
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const load = () => os.loadavg()[0];

function laterHalfFps(text) {
  const found = /stats: fps of the later half ([\d.]+)/.exec(text);
  return found ? Number(found[1]) : NaN;
}

// CPU ms a frame over the later half, which ended at `endMs`.
function cpuPerFrame(sampler, endMs, fps) {
  const byKind = sampler.between(endMs - (1000 * laterFrames) / fps, endMs);
  return Object.fromEntries(Object.entries(byKind).map(([kind, ms]) => [kind, ms / laterFrames]));
}

// One native run: its fps and CPU ms a frame (all threads).
async function nativeRun(build, track, tag) {
  const game = spawn(path.join(build.hostBuild, 'tiltrace'), ['--scene', track, '--frames', String(frames),
    '--dt', STEP_DT, '--uncapped', '--stats', '--input', path.join(build.site, 'bench-accelerator.input'),
    '--prefs', path.join(folder, `native-${tag}.sqlite`), '--set-text', 'TimeLimit=600000000',
    ...RACE.flatMap((v) => ['--set-int', v])], { stdio: ['ignore', 'pipe', 'pipe'] });
  const sampler = new CpuSampler(() => [game.pid]);
  let out = '', endMs = null;
  const take = (chunk) => {
    out += chunk;
    // The figures come out as the game exits, just after its last frame: the later half ends
    // there, give or take the exit's few milliseconds.
    if (endMs === null && out.includes('stats: frames')) endMs = epochMs();
  };
  game.stdout.on('data', take);
  game.stderr.on('data', take);
  await new Promise((resolve) => game.on('close', resolve));
  sampler.stop();
  const fps = laterHalfFps(out);
  return { fps, cpu: cpuPerFrame(sampler, endMs ?? epochMs(), fps) };
}

// One page run to its end: the game's log, the first frame's and the end's times.
async function browserRun(context, base, query, sampler = null) {
  const page = await context.newPage();
  let bytes = 0;
  page.on('response', async (reply) => {
    const length = Number((await reply.allHeaders())['content-length'] || 0);
    bytes += length;
  });
  // When the run ends, by the page's own clock: its end call is wrapped as the page hands the
  // game its Module (any version of the page).
  await page.addInitScript(() => {
    let module;
    Object.defineProperty(window, 'Module', { configurable: true, get: () => module, set: (value) => {
      if (value && value.tiltraceRunOver && !value.benchEndKept) {
        const over = value.tiltraceRunOver;
        value.tiltraceRunOver = (...args) => {
          window.benchEndMs = performance.timeOrigin + performance.now();
          return over(...args);
        };
        value.benchEndKept = true;
      }
      module = value;
    } });
  });
  await page.goto(`${base}/play/?autostart=1&${query}`);
  await page.waitForFunction(() => ['over', 'failed'].includes(window.tiltraceState.phase), null,
    { timeout: 600000, polling: 200 });
  const state = await page.evaluate(() => ({ log: window.tiltraceState.log.join('\n'),
    firstFrameMs: window.tiltraceState.firstFrameMs,
    endMs: window.benchEndMs }));
  if (sampler !== null) sampler.take();
  await page.close();
  return { ...state, bytes };
}

// One browser run of a track: its fps and CPU ms a frame by process kind.
async function webRun(browser, build, track, tag) {
  // Chromium's processes are the ones below this one that run its program.
  const sampler = new CpuSampler(() => [...processTree(process.pid)]
    .filter((pid) => path.basename(programOf(pid)).startsWith('chrom')));
  const run = await browserRun(build.context, build.base, `scene=${track}&frames=${frames}` +
    `&dt=${STEP_DT}&uncapped=1&stats=1&input=bench-accelerator.input&prefs=bench-${tag}` +
    `&set-text=TimeLimit=600000000&${RACE.map((v) => `set-int=${v}`).join('&')}`, sampler);
  sampler.stop();
  const fps = laterHalfFps(run.log);
  return { fps, cpu: cpuPerFrame(sampler, run.endMs, fps) };
}

const sum = (cpu) => Object.values(cpu).reduce((a, b) => a + b, 0);
const fixed = (value, digits = 2) => (Number.isFinite(value) ? value.toFixed(digits) : '-');

const browser = await launchChromium();
const servers = [];
try {
  for (const build of BUILDS) {
    const { server, base } = await startScoreServer(build.hostBuild, build.site,
      path.join(folder, `scores-${build.name}.sqlite`));
    servers.push(server);
    build.base = base;
  }
  // A first visit: what a phone downloads (gzip where the server has it), and load -> first frame.
  const phone = await browser.newContext({ viewport: { width: 844, height: 390 }, deviceScaleFactor: 3,
    isMobile: true, hasTouch: true });
  const first = await browserRun(phone, BUILDS[0].base, 'scene=MainMenu&frames=5&offline=0');
  await phone.close();
  for (const build of BUILDS) build.context = await browser.newContext({ viewport: SIZE, deviceScaleFactor: 1 });

  console.log(`Chromium ${browser.version()} (${CHROMIUM_ARGS.join(' ')}), ${SIZE.width}x${SIZE.height}, ` +
    `${frames} frames a run (the later ${laterFrames} measured), ${rounds} rounds`);
  console.log('\n| build | track | browser fps | native fps | ratio (median of rounds) | ratios by round | ' +
    'browser CPU ms a frame (gpu + renderer + browser) | native CPU ms a frame | native ÷ browser CPU | load |');
  console.log('|---|---|---|---|---|---|---|---|---|---|');
  for (const track of tracks) {
    const runs = new Map(BUILDS.map((b) => [b.name, []]));
    for (let round = 0; round < rounds; ++round) {
      const order = round % 2 === 0 ? BUILDS : [...BUILDS].reverse();
      for (const build of order) {
        const tag = `${build.name}-${track}-${round}`;
        const loadBefore = load();
        const native = await nativeRun(build, track, tag);
        const web = await webRun(browser, build, track, tag);
        runs.get(build.name).push({ native, web, load: (loadBefore + load()) / 2 });
      }
    }
    for (const build of BUILDS) {
      const r = runs.get(build.name);
      const webCpu = r.map((x) => sum(x.web.cpu)), nativeCpu = r.map((x) => sum(x.native.cpu));
      const kinds = (kind) => median(r.map((x) => x.web.cpu[kind] ?? 0));
      console.log(`| ${build.name} | ${track} | ${fixed(median(r.map((x) => x.web.fps)), 1)} | ` +
        `${fixed(median(r.map((x) => x.native.fps)), 1)} | ${fixed(median(r.map((x) => x.web.fps / x.native.fps)))} | ` +
        `${r.map((x) => fixed(x.web.fps / x.native.fps)).join(', ')} | ${fixed(median(webCpu))} ` +
        `(${fixed(kinds('gpu-process'))} + ${fixed(kinds('renderer'))} + ${fixed(kinds('browser'))}) | ` +
        `${fixed(median(nativeCpu))} | ${fixed(median(r.map((x) => sum(x.native.cpu) / sum(x.web.cpu))))} | ` +
        `${r.map((x) => x.load.toFixed(0)).join(', ')} |`);
    }
  }
  for (const build of BUILDS) await build.context.close();
  const gz = (file) => zlib.gzipSync(fs.readFileSync(path.join(BUILDS[0].site, file)), { level: 9 }).length;
  console.log(`\nfirst visit at 844x390, scale 3: ${(first.bytes / 1e6).toFixed(2)} MB downloaded ` +
    `(content-length as sent), page load to first frame ${Math.round(first.firstFrameMs)} ms`);
  console.log(`wasm ${(gz('tiltrace.wasm') / 1e6).toFixed(2)} MB gzip, data ${(gz('tiltrace.data') / 1e6).toFixed(2)} MB gzip`);
} finally {
  await browser.close();
  for (const server of servers) server.kill('SIGTERM');
  for (const build of BUILDS) fs.rmSync(path.join(build.site, 'bench-accelerator.input'), { force: true });
  fs.rmSync(folder, { recursive: true, force: true });
}
