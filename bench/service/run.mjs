#!/usr/bin/env node
// Benchmark of the local mail service on a large demo mailbox.
//
//   node bench/service/run.mjs [--size 50000] [--repeat 40]
//
// Starts the built service ($BUILD_DIR/service/quorvel-mail-service, BUILD_DIR defaulting to
// /work/main/build) on a free loopback port with a fresh data folder and demo mailboxes of the
// given size, signs in, and times what the client does most: a page of 200 Inbox messages, a
// deep page, and searches. Prints median and 95th percentile of each and writes the same
// report to bench/service/REPORT.md. The service and its data folder are removed afterwards.

import { spawn } from 'node:child_process';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { createServer } from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { performance } from 'node:perf_hooks';

const here = path.dirname(fileURLToPath(import.meta.url));
const PAGE_BUDGET_MS = 50;
const SEARCH_BUDGET_MS = 200;
const DEMO_PASSWORD = 'bench';
const DEMO_ADDRESS = 'demo@quorvel.test';

function parseArguments(argv) {
  const options = { size: 50000, repeat: 40, startupTimeoutSeconds: 1800 };
  for (let i = 0; i < argv.length; i += 1) {
    const value = Number(argv[i + 1]);
    if (argv[i] === '--size' && Number.isInteger(value) && value > 0) options.size = value;
    else if (argv[i] === '--repeat' && Number.isInteger(value) && value > 0) options.repeat = value;
    else if (argv[i] === '--startup-timeout' && value > 0) options.startupTimeoutSeconds = value;
    else throw new Error(`Unknown or invalid argument: ${argv[i]}`);
    i += 1;
  }
  return options;
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function residentMegabytes(pid) {
  try {
    const status = await readFile(`/proc/${pid}/status`, 'utf8');
    const match = status.match(/^VmRSS:\s+(\d+) kB/m);
    return match ? Number(match[1]) / 1024 : null;
  } catch {
    return null;
  }
}

class Service {
  constructor(binary, dataDir, port, size) {
    this.base = `http://127.0.0.1:${port}`;
    this.log = '';
    this.exited = null;
    this.child = spawn(
      binary,
      ['--listen', `127.0.0.1:${port}`, '--data', dataDir, '--seed-demo', '--demo-password',
        DEMO_PASSWORD, '--demo-size', String(size)],
      { stdio: ['ignore', 'pipe', 'pipe'] },
    );
    const keep = (chunk) => {
      this.log = (this.log + chunk.toString()).slice(-8000);
    };
    this.child.stdout.on('data', keep);
    this.child.stderr.on('data', keep);
    this.child.on('exit', (code, signal) => {
      this.exited = { code, signal };
    });
  }

  async request(method, urlPath, { token, body } = {}) {
    const headers = { Accept: 'application/json' };
    if (token) headers.Authorization = `Bearer ${token}`;
    if (body !== undefined) headers['Content-Type'] = 'application/json';
    const response = await fetch(this.base + urlPath, {
      method,
      headers,
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await response.text();
    let json = null;
    try {
      json = JSON.parse(text);
    } catch {
      json = null;
    }
    return { status: response.status, json, bytes: text.length };
  }

  // The service seeds the demo mailboxes before or while it starts listening; signing in is
  // the first thing that works once both are done.
  async signIn(timeoutSeconds) {
    const deadline = performance.now() + timeoutSeconds * 1000;
    let last = 'no answer yet';
    while (performance.now() < deadline) {
      if (this.exited) {
        throw new Error(`The service exited (${JSON.stringify(this.exited)}):\n${this.log}`);
      }
      try {
        const reply = await this.request('POST', '/api/mail/auth/login', {
          body: { email: DEMO_ADDRESS, password: DEMO_PASSWORD },
        });
        const data = reply.json?.data;
        if (reply.status === 200 && reply.json?.success && data?.token) {
          const mailboxId = data.mailbox?._id ?? data.mailboxId;
          if (!mailboxId) throw new Error('The sign-in answer names no mailbox');
          return { token: data.token, mailboxId };
        }
        last = `HTTP ${reply.status}: ${reply.json?.message ?? reply.json?.error ?? ''}`;
      } catch (error) {
        if (error.message === 'The sign-in answer names no mailbox') throw error;
        last = error.cause?.code ?? error.message;
      }
      await sleep(250);
    }
    throw new Error(`The service did not accept the demo sign-in in time (${last}):\n${this.log}`);
  }

  async stop() {
    if (this.exited) return;
    const exited = new Promise((resolve) => this.child.once('exit', resolve));
    this.child.kill('SIGTERM');
    const timer = setTimeout(() => this.child.kill('SIGKILL'), 5000);
    await exited;
    clearTimeout(timer);
  }
}

function percentile(sorted, fraction) {
  if (sorted.length === 0) return NaN;
  const index = Math.min(sorted.length - 1, Math.ceil(fraction * sorted.length) - 1);
  return sorted[Math.max(0, index)];
}

// Runs one request `repeat` times after two warm-up runs; every run must succeed.
async function measure(name, repeat, run) {
  const timings = [];
  let items = 0;
  let bytes = 0;
  for (let i = 0; i < repeat + 2; i += 1) {
    const started = performance.now();
    const reply = await run();
    const elapsed = performance.now() - started;
    if (reply.status !== 200 || !reply.json?.success) {
      throw new Error(`${name}: HTTP ${reply.status} ${JSON.stringify(reply.json)?.slice(0, 300)}`);
    }
    if (i >= 2) timings.push(elapsed);
    items = reply.json.data?.messages?.length ?? 0;
    bytes = reply.bytes;
  }
  timings.sort((a, b) => a - b);
  return {
    name,
    runs: timings.length,
    median: percentile(timings, 0.5),
    p95: percentile(timings, 0.95),
    min: timings[0],
    max: timings[timings.length - 1],
    items,
    kilobytes: bytes / 1024,
  };
}

function formatTable(results) {
  const header = ['Request', 'Median ms', 'p95 ms', 'Min ms', 'Max ms', 'Messages', 'Answer KB',
    'Budget ms', 'Within'];
  const rows = results.map((r) => [
    r.name, r.median.toFixed(1), r.p95.toFixed(1), r.min.toFixed(1), r.max.toFixed(1),
    String(r.items), r.kilobytes.toFixed(0), String(r.budget), r.p95 <= r.budget ? 'yes' : 'NO',
  ]);
  const line = (cells) => `| ${cells.join(' | ')} |`;
  return [line(header), line(header.map(() => '---')), ...rows.map(line)].join('\n');
}

async function main() {
  const options = parseArguments(process.argv.slice(2));
  const buildDir = process.env.BUILD_DIR || '/work/main/build';
  const binary = path.join(buildDir, 'service', 'quorvel-mail-service');
  if (!existsSync(binary)) {
    throw new Error(`No service executable at ${binary}; build it first or set BUILD_DIR.`);
  }

  const dataDir = await mkdtemp(path.join(os.tmpdir(), 'quorvel-bench-'));
  const port = await freePort();
  const started = performance.now();
  const service = new Service(binary, dataDir, port, options.size);
  try {
    const { token, mailboxId } = await service.signIn(options.startupTimeoutSeconds);
    const startupSeconds = (performance.now() - started) / 1000;
    const rssAfterSeeding = await residentMegabytes(service.child.pid);
    const base = `/api/mail/mailboxes/${mailboxId}`;
    const list = (folder, page) => () =>
      service.request('GET', `${base}/messages?folder=${folder}&page=${page}&perPage=200`, { token });
    const search = (q) => () =>
      service.request('POST', `${base}/search`, { token, body: { q, folder: 'anywhere', limit: 100 } });

    const first = await list('INBOX', 1)();
    const total = first.json?.data?.pagination?.total ?? 0;
    const deepPage = Math.max(1, Math.floor(total / 200));

    const plan = [
      ['Inbox page 1 (200)', PAGE_BUDGET_MS, list('INBOX', 1)],
      [`Inbox page ${deepPage} of ${Math.ceil(total / 200)} (200)`, PAGE_BUDGET_MS,
        list('INBOX', deepPage)],
      ['Archive page 1 (200)', PAGE_BUDGET_MS, list('Archive', 1)],
      ['Search "invoice"', SEARCH_BUDGET_MS, search('invoice')],
      ['Search "Lisbon apartment"', SEARCH_BUDGET_MS, search('Lisbon apartment')],
      ['Search "from:lena"', SEARCH_BUDGET_MS, search('from:lena')],
      ['Search "subject:update"', SEARCH_BUDGET_MS, search('subject:update')],
      ['Search "has:attachment"', SEARCH_BUDGET_MS, search('has:attachment')],
      ['Search "is:unread label:work"', SEARCH_BUDGET_MS, search('is:unread label:work')],
      ['Search "zzzz-no-such-word"', SEARCH_BUDGET_MS, search('zzzz-no-such-word')],
    ];
    const results = [];
    for (const [name, budget, run] of plan) {
      const result = await measure(name, options.repeat, run);
      results.push({ ...result, budget });
      console.log(`${name.padEnd(40)} median ${result.median.toFixed(1).padStart(7)} ms` +
        `   p95 ${result.p95.toFixed(1).padStart(7)} ms   (${result.items} messages)`);
    }
    const rssAfterRuns = await residentMegabytes(service.child.pid);

    const cpus = os.cpus();
    const report = [
      '# Local mail service benchmark',
      '',
      `- Date: ${new Date().toISOString()}`,
      `- Machine: ${cpus[0]?.model ?? 'unknown CPU'}, ${cpus.length} logical CPUs, ` +
        `${(os.totalmem() / 2 ** 30).toFixed(1)} GiB RAM, load average ` +
        `${os.loadavg().map((v) => v.toFixed(2)).join(' / ')}`,
      `- System: ${os.type()} ${os.release()}, Node ${process.version}`,
      `- Service: ${binary}`,
      `- Demo mailboxes: ${options.size} messages each; Inbox of ${DEMO_ADDRESS} holds ${total}`,
      `- Start-up with seeding until the first sign-in: ${startupSeconds.toFixed(1)} s`,
      `- Service memory (resident): ${rssAfterSeeding?.toFixed(0) ?? '?'} MB after seeding, ` +
        `${rssAfterRuns?.toFixed(0) ?? '?'} MB after the runs`,
      `- Each request: 2 warm-up runs, then ${options.repeat} timed runs one after another, ` +
        'measured in the client from sending to the parsed answer',
      '',
      formatTable(results),
      '',
      `Budgets: a page under ${PAGE_BUDGET_MS} ms, a search under ${SEARCH_BUDGET_MS} ms ` +
        '(compared with the 95th percentile).',
      '',
    ].join('\n');
    console.log(`\n${report}`);
    await writeFile(path.join(here, 'REPORT.md'), report);
  } finally {
    await service.stop();
    await rm(dataDir, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error.message);
  process.exitCode = 1;
});
