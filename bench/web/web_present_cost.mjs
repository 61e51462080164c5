// What the browser's GPU process spends to show a WebGL canvas, whatever the game draws in it: a
// page of its own whose canvas (the game's context attributes) is only cleared, once an animation
// frame, at the game's size and at a tiny one, taking turns. The difference is the presenting
// and compositing that grows with the canvas; the tiny canvas's time is what every shown frame
// costs (the compositor's own frame, SwiftShader's threads waking).
//
// From the repository (tests/web's node_modules give playwright-core):
//   node bench/web/web_present_cost.mjs [--rounds 3] [--seconds 5]
import path from 'node:path';
import { launchChromium, option } from './bench_browser.mjs';
import { cpuMsOf, processKind, processTree, programOf } from './process_cpu.mjs';

const rounds = Number(option('rounds', '3'));
const seconds = Number(option('seconds', '5'));
const SIZES = [[1280, 720], [64, 36]];

// CPU ms of this run's Chromium GPU process.
function gpuProcessMs() {
  return [...processTree(process.pid)]
    .filter((pid) => path.basename(programOf(pid)).startsWith('chrom') && processKind(pid) === 'gpu-process')
    .reduce((ms, pid) => ms + (cpuMsOf(pid) ?? 0), 0);
}

const browser = await launchChromium();
try {
  const results = new Map(SIZES.map(([w, h]) => [`${w}x${h}`, []]));
  for (let round = 0; round < rounds; ++round) {
    for (const [width, height] of SIZES) {
      const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1 });
      const page = await context.newPage();
      await page.setContent(`<body style="margin:0;background:#10161f"><canvas width=${width} height=${height}
        style="display:block;width:${width}px;height:${height}px"></canvas></body>`);
      await page.evaluate(() => {
        const gl = document.querySelector('canvas').getContext('webgl2',
          { alpha: false, depth: true, stencil: false, antialias: false });
        window.shownFrames = 0;
        const frame = () => {
          gl.clearColor((window.shownFrames % 256) / 255, 0.3, 0.5, 1);
          gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
          window.shownFrames += 1;
          requestAnimationFrame(frame);
        };
        requestAnimationFrame(frame);
      });
      await page.waitForTimeout(1000);
      const ms0 = gpuProcessMs(), frames0 = await page.evaluate(() => window.shownFrames);
      await page.waitForTimeout(1000 * seconds);
      const ms1 = gpuProcessMs(), frames1 = await page.evaluate(() => window.shownFrames);
      results.get(`${width}x${height}`).push({ msPerFrame: (ms1 - ms0) / (frames1 - frames0),
        fps: (frames1 - frames0) / seconds });
      await context.close();
    }
  }
  for (const [size, runs] of results) {
    console.log(`${size}: GPU process ${runs.map((r) => r.msPerFrame.toFixed(1)).join(', ')} ms a shown frame ` +
      `at ${runs.map((r) => r.fps.toFixed(0)).join(', ')} fps`);
  }
} finally {
  await browser.close();
}
