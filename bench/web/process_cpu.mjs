// CPU time of processes from /proc, sampled while they run: a process's utime + stime covers all
// of its threads, so the browser's GPU process (with SwiftShader's rasterizer threads) and its
// renderer count whole, as does the native game with llvmpipe's.
import fs from 'node:fs';
import { performance } from 'node:perf_hooks';

const TICK_MS = 10;  // the kernel's USER_HZ of 100, which /proc/PID/stat counts in

// Milliseconds since the epoch with sub-millisecond steps, the clock a page's
// performance.timeOrigin + performance.now() also reads.
export function epochMs() {
  return performance.timeOrigin + performance.now();
}

// { parent, cpuMs } of one process, or null once it is gone.
function readStat(pid) {
  let text;
  try {
    text = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
  } catch {
    return null;
  }
  // The name in parentheses may hold spaces: the fields count from its closing parenthesis.
  const fields = text.slice(text.lastIndexOf(')') + 2).split(' ');
  return { parent: Number(fields[1]), cpuMs: (Number(fields[11]) + Number(fields[12])) * TICK_MS };
}

// The CPU ms a process has had, or null once it is gone.
export function cpuMsOf(pid) {
  const stat = readStat(pid);
  return stat === null ? null : stat.cpuMs;
}

// Chromium's kind of process from its command line: gpu-process, renderer, utility, ... or browser.
export function processKind(pid) {
  try {
    // Chromium writes its children's arguments as one text, words apart by spaces.
    const args = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').split(/[\0 ]/);
    const type = args.find((arg) => arg.startsWith('--type='));
    return type ? type.slice('--type='.length) : 'browser';
  } catch {
    return 'gone';
  }
}

// The first word of a process's command line ('' once it is gone).
export function programOf(pid) {
  try {
    return fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').split(/[\0 ]/)[0];
  } catch {
    return '';
  }
}

// The process `root` and every process below it.
export function processTree(root) {
  const parents = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    const stat = readStat(entry);
    if (stat !== null) parents.set(Number(entry), stat.parent);
  }
  const tree = new Set([root]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [pid, parent] of parents) {
      if (!tree.has(pid) && tree.has(parent)) {
        tree.add(pid);
        grew = true;
      }
    }
  }
  return tree;
}

// Samples the CPU time of a set of processes every `everyMs`, by kind; `pids()` is asked again
// each second, so processes started meanwhile (a page's new renderer) join.
export class CpuSampler {
  constructor(pids, everyMs = 40) {
    this.pids = pids;
    this.kinds = new Map();
    this.lastCpuMs = new Map();
    this.samples = [];  // { atMs, byKind: { kind: cpuMs } }
    this.lastListMs = -Infinity;
    this.take();
    this.timer = setInterval(() => this.take(), everyMs);
  }

  take() {
    const now = epochMs();
    if (now - this.lastListMs >= 1000) {
      for (const pid of this.pids()) if (!this.kinds.has(pid)) this.kinds.set(pid, processKind(pid));
      this.lastListMs = now;
    }
    // A process that has ended keeps the time it last had, so the sums never go down.
    const byKind = {};
    for (const [pid, kind] of this.kinds) {
      const stat = readStat(pid);
      if (stat !== null) this.lastCpuMs.set(pid, stat.cpuMs);
      byKind[kind] = (byKind[kind] || 0) + (this.lastCpuMs.get(pid) || 0);
    }
    this.samples.push({ atMs: now, byKind });
  }

  stop() {
    clearInterval(this.timer);
  }

  // CPU milliseconds by kind spent between two moments, each read between the samples around
  // it.
  between(fromMs, toMs) {
    const at = (ms) => {
      const after = this.samples.findIndex((s) => s.atMs >= ms);
      if (after <= 0) return this.samples[after === 0 ? 0 : this.samples.length - 1].byKind;
      const a = this.samples[after - 1], b = this.samples[after];
      const share = (ms - a.atMs) / (b.atMs - a.atMs);
      const kinds = new Set([...Object.keys(a.byKind), ...Object.keys(b.byKind)]);
      return Object.fromEntries([...kinds].map((k) => {
        const before = a.byKind[k] ?? b.byKind[k], later = b.byKind[k] ?? a.byKind[k];
        return [k, before + share * (later - before)];
      }));
    };
    const from = at(fromMs), to = at(toMs);
    return Object.fromEntries(Object.keys(to).map((k) => [k, Math.max(0, to[k] - (from[k] ?? to[k]))]));
  }
}
