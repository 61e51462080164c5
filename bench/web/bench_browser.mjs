// What the web benches share: their options, the score server serving a site, and Chromium
// with the browser test's flags.
import { spawn, spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';
import path from 'node:path';

const require = createRequire(path.resolve('tests/web/package.json'));
const { chromium } = require('playwright-core');

// SwiftShader in place of a GPU (the machine has none; a phone draws with its own) and no
// sandbox as root: nothing that makes the browser faster than a player's.
export const CHROMIUM_ARGS = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader',
  ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [])];

// The value after --NAME on the command line, or `fallback`.
export function option(name, fallback) {
  const at = process.argv.indexOf(`--${name}`);
  return at >= 0 && at + 1 < process.argv.length ? process.argv[at + 1] : fallback;
}

export function launchChromium() {
  return chromium.launch({ executablePath: process.env.TILTRACE_CHROMIUM ||
    spawnSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).stdout.trim(),
  headless: true, args: CHROMIUM_ARGS });
}

// The host build's score server on a free port, serving `site` under /play/.
export async function startScoreServer(hostBuild, site, db) {
  const server = spawn(path.join(hostBuild, 'tools', 'score_server', 'tiltrace_score_server'),
    ['--port', '0', '--db', db, '--web-root', site], { stdio: ['ignore', 'pipe', 'ignore'] });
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
