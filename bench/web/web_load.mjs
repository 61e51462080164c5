// Page load to the first frame in headless Chromium for two sites (say main's build and this
// one), taking turns run by run, each run a fresh profile: a track's scene and "MainMenu". The
// median (lowest-highest) of each, the second site's median as a share of the first's, the
// game's own "first frame shown" (--stats) median, and whether the page's log said a collider
// tree was built at load rather than taken.
//
// Under a display, from the repository (tests/web's node_modules give playwright-core):
//   xvfb-run -a -s "-screen 0 1280x720x24" node bench/web/web_load.mjs \
//     --sites /tmp/before/site,build/web/site --host-build build/release [--runs 5]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launchChromium, option, startScoreServer } from './bench_browser.mjs';

const sites = option('sites', 'build/web/site').split(',').map((s) => path.resolve(s));
const hostBuild = path.resolve(option('host-build', 'build/release'));
const runs = Number(option('runs', '5'));
const scenes = option('scenes', 'Spain,France,MainMenu').split(',');
const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'tiltrace-web-load-'));

function startServer(site, index) {
  return startScoreServer(hostBuild, site, path.join(folder, `scores-${index}.sqlite`));
}

async function loadToFirstFrame(browser, base, scene) {
  const context = await browser.newContext({ viewport: { width: 844, height: 390 }, deviceScaleFactor: 2 });
  const page = await context.newPage();
  await page.goto(`${base}/play/?autostart=1&offline=0&scene=${scene}&frames=5&stats=1`);
  await page.waitForFunction(() => ['over', 'failed'].includes(window.tiltraceState.phase), null,
    { timeout: 600000, polling: 100 });
  const state = await page.evaluate(() => ({ log: window.tiltraceState.log.join('\n'),
    firstFrameMs: window.tiltraceState.firstFrameMs }));
  await context.close();
  const shown = /first frame shown ([\d.]+) ms/.exec(state.log);
  return { ...state, shownMs: shown ? Number(shown[1]) : NaN };
}

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const servers = [];
for (const [i, site] of sites.entries()) servers.push(await startServer(site, i));
const browser = await launchChromium();
try {
  console.log('| scene | site | load → first frame, ms: median (range) | ÷ the first site | ' +
    '"first frame shown", ms: median | tree built at load |');
  console.log('|---|---|---|---|---|---|');
  for (const scene of scenes) {
    const times = sites.map(() => []);
    const shown = sites.map(() => []);
    const built = sites.map(() => false);
    for (let run = 0; run < runs; ++run) {
      for (const [i, { base }] of servers.entries()) {
        const { log, firstFrameMs, shownMs } = await loadToFirstFrame(browser, base, scene);
        times[i].push(firstFrameMs);
        shown[i].push(shownMs);
        const treeLine = log.split('\n').find((line) => line.includes('building the collider tree at load'));
        if (treeLine && !built[i]) console.log(`${sites[i]}: ${treeLine}`);
        built[i] ||= treeLine !== undefined;
      }
    }
    for (const [i, site] of sites.entries()) {
      const t = times[i];
      console.log(`| ${scene} | ${site} | ${Math.round(median(t))} (${Math.round(Math.min(...t))}–` +
        `${Math.round(Math.max(...t))}) | ${(median(t) / median(times[0])).toFixed(2)} | ` +
        `${Math.round(median(shown[i]))} | ${built[i] ? 'yes' : 'no'} |`);
    }
  }
} finally {
  await browser.close();
  for (const { server } of servers) server.kill('SIGTERM');
  fs.rmSync(folder, { recursive: true, force: true });
}
