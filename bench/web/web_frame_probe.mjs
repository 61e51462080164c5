// What the browser is asked to do for one of the game's frames, beyond the frame's own drawing:
// the WebGL context's attributes, the drawing buffer against the canvas's CSS size, what the
// page shows over the canvas, and the WebGL calls and buffer bytes a frame in a race (every
// WebGL2 method counted over a run of frames; counting slows the frames, so this says nothing of
// speed). A screenshot of the last frame can be kept beside the native one (--png FILE).
//
// Under a display, from the repository, after the release and web builds:
//   node bench/web/web_frame_probe.mjs --site build/web/site --host-build build/release \
//     [--scene France] [--frames 400] [--png /tmp/web.png]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launchChromium, option, startScoreServer } from './bench_browser.mjs';

const site = path.resolve(option('site', 'build/web/site'));
const hostBuild = path.resolve(option('host-build', 'build/release'));
const scene = option('scene', 'France');
const frames = Number(option('frames', '400'));
const png = option('png', null);
const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tiltrace-web-probe-'));
fs.writeFileSync(path.join(site, 'bench-accelerator.input'), '1 key up down\n');

// Counts every WebGL2 call and the bytes handed to buffers, from before the game makes its context.
function countCalls() {
  const counts = {};
  let bufferBytes = 0;
  const proto = WebGL2RenderingContext.prototype;
  for (const name of Object.getOwnPropertyNames(proto)) {
    const descriptor = Object.getOwnPropertyDescriptor(proto, name);
    if (typeof descriptor.value !== 'function') continue;
    const real = descriptor.value;
    proto[name] = function (...args) {
      counts[name] = (counts[name] || 0) + 1;
      if (name === 'bufferData' || name === 'bufferSubData') {
        const data = args[name === 'bufferData' ? 1 : 2];
        const length = name === 'bufferSubData' && args.length > 4 ? args[4] :
          name === 'bufferData' && args.length > 4 ? args[4] : null;
        if (typeof data === 'number') bufferBytes += data;
        else if (data && data.byteLength !== undefined) {
          bufferBytes += length !== null ? length * (data.BYTES_PER_ELEMENT || 1) : data.byteLength;
        }
      }
      return real.apply(this, args);
    };
  }
  window.benchCalls = () => ({ counts: { ...counts }, bufferBytes });
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (kind, attributes) {
    window.benchAskedAttributes = { kind, ...attributes };
    return getContext.call(this, kind, attributes);
  };
}

const { server, base } = await startScoreServer(hostBuild, site, path.join(folder, 'scores.sqlite'));
const browser = await launchChromium();
try {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1 });
  const page = await context.newPage();
  await page.addInitScript(countCalls);
  await page.goto(`${base}/play/?autostart=1&scene=${scene}&frames=${frames}` +
    '&dt=0.0166667&input=bench-accelerator.input&set-int=SetupLevel=3&set-int=TotLap=3' +
    '&set-text=TimeLimit=600000000&offline=0');
  const frameNumber = () => page.evaluate(() => (window.tiltraceState.phase === 'running' ?
    Number(Module.ccall('tiltrace_probe', 'string', ['string'], ['']).split(' ')[1]) : -1));
  const waitFrame = (n) => page.waitForFunction((at) => window.tiltraceState.phase === 'over' ||
    (window.tiltraceState.phase === 'running' &&
     Number(Module.ccall('tiltrace_probe', 'string', ['string'], ['']).split(' ')[1]) >= at), n,
  { timeout: 300000, polling: 'raf' });
  const from = Math.floor(frames / 2), to = frames - 20;
  await waitFrame(from);
  const a = { frame: await frameNumber(), calls: await page.evaluate(() => window.benchCalls()) };
  await waitFrame(to);
  const b = { frame: await frameNumber(), calls: await page.evaluate(() => window.benchCalls()) };
  const perFrame = Object.entries(b.calls.counts).map(([name, n]) => [name, (n - (a.calls.counts[name] || 0)) / (b.frame - a.frame)])
    .filter(([, n]) => n > 0).sort((x, y) => y[1] - x[1]);
  const page_ = await page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const asked = window.benchAskedAttributes;
    const gl = canvas.getContext('webgl2');
    const shown = [...document.body.querySelectorAll('body > *')].filter((e) => e !== canvas &&
      getComputedStyle(e).display !== 'none').map((e) => e.id || e.tagName);
    return { asked, got: gl.getContextAttributes(),
      buffer: [canvas.width, canvas.height], css: [canvas.clientWidth, canvas.clientHeight],
      devicePixelRatio, shownOverCanvas: shown };
  });
  console.log(JSON.stringify(page_, null, 1));
  console.log(`frames ${a.frame}..${b.frame}: ${perFrame.reduce((s, [, n]) => s + n, 0).toFixed(1)} WebGL calls a frame, ` +
    `${((b.calls.bufferBytes - a.calls.bufferBytes) / (b.frame - a.frame) / 1024).toFixed(1)} KiB to buffers a frame`);
  console.log(perFrame.map(([name, n]) => `${name} ${n.toFixed(1)}`).join(', '));
  await page.waitForFunction(() => window.tiltraceState.phase === 'over', null, { timeout: 300000 });
  if (png) await page.locator('#canvas').screenshot({ path: png });
  await context.close();
} finally {
  await browser.close();
  server.kill('SIGTERM');
  fs.rmSync(path.join(site, 'bench-accelerator.input'), { force: true });
  fs.rmSync(folder, { recursive: true, force: true });
}
