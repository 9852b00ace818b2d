// What every test of the web page shares: the site served on 127.0.0.1,
// one headless Chromium (Debian's, driven by playwright-core), the native
// programs of the machine's build (build/bin) run in scratch folders in
// scripted mode, and the comparison of the canvas with their snapshots.
//
// Exits 77 (skipped) when the site, the native programs or the browser are
// missing, unless DVANAST_WEB_REQUIRED is set (scripts/test sets it: there
// every piece must be present).
import { before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync, copyFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { readPng } from './png.mjs';
import { serveSite } from './site_server.mjs';

export const [sourceDir, binDir, siteDir] = process.argv.slice(2).map(p => p && resolve(p));
export const chromiumPath = process.env.DVANAST_CHROMIUM || '/usr/bin/chromium';
export const screenPrograms = ['island_areas', 'lake_areas', 'film_fees', 'film_counts', 'star_shapes', 'triple_dice',
                        'star_wave', 'line_sketch', 'star_quadrants', 'star_frame'];

function skipOrFail(reason) {
  if (process.env.DVANAST_WEB_REQUIRED) {
    console.error(`web tests: ${reason}`);
    process.exit(1);
  }
  console.log(`web tests skipped: ${reason}`);
  process.exit(77);
}
if (!sourceDir || !binDir || !siteDir) skipOrFail('usage: node web_test.mjs SOURCE_DIR NATIVE_BIN_DIR SITE_DIR');
if (!existsSync(join(siteDir, 'index.html'))) skipOrFail(`no site in ${siteDir}: build it with scripts/web build`);
if (!existsSync(chromiumPath)) skipOrFail(`no browser at ${chromiumPath}: scripts/setup installs Debian's chromium`);
for (const p of [...screenPrograms, 'end_masker', 'copy_reader'])
  if (!existsSync(join(binDir, p))) skipOrFail(`no native ${p} in ${binDir}: build it first (scripts/build)`);
let chromium;
try {
  ({ chromium } = await import('playwright-core'));
} catch {
  skipOrFail('no browser driver in web/test/node_modules: scripts/setup installs it');
}

// ---- The machine's runs ------------------------------------------------------

const scratchRoot = mkdtempSync(join(tmpdir(), 'dvanast-web-'));

// A scratch folder with the sample data and `files` ({name: bytes}) on top.
export function folderWith(files = {}) {
  const dir = mkdtempSync(join(scratchRoot, 'run-'));
  for (const name of readdirSync(join(sourceDir, 'sample'))) copyFileSync(join(sourceDir, 'sample', name), join(dir, name));
  for (const [name, bytes] of Object.entries(files)) writeFileSync(join(dir, name), bytes);
  return dir;
}

// The program run natively in `dir` with the key script `script` (null: no
// script, as a text tool runs). Returns its status, standard output, and,
// for a script, its final snapshot.
export function nativeRun(program, dir, script) {
  const env = { ...process.env };
  delete env.DVANAST_KEYS;
  delete env.DVANAST_DUMP;
  if (script !== null) {
    writeFileSync(join(dir, '.keys'), script);
    Object.assign(env, { DVANAST_KEYS: join(dir, '.keys'), DVANAST_DUMP: join(dir, '.dump') });
  }
  const r = spawnSync(join(binDir, program), [], { cwd: dir, env, stdio: ['ignore', 'pipe', 'pipe'] });
  const run = { status: r.status, stdout: r.stdout };
  if (script !== null && existsSync(join(dir, '.dump', 'final.png'))) {
    run.picture = readPng(join(dir, '.dump', 'final.png'));
    run.final = JSON.parse(readFileSync(join(dir, '.dump', 'final.json'), 'utf8'));
    run.text = readFileSync(join(dir, '.dump', 'final.txt'), 'utf8');
  }
  return run;
}

// ---- The site and the browser ---------------------------------------------------

let site;
export let origin, browser;
export const consoleErrors = [];

before(async () => {
  site = await serveSite(siteDir);
  origin = site.origin;
  // Chromium's sandbox cannot start as root.
  browser = await chromium.launch({ executablePath: chromiumPath, args: process.getuid() === 0 ? ['--no-sandbox'] : [] });
});

after(async () => {
  await browser?.close();
  site?.close();
  rmSync(scratchRoot, { recursive: true, force: true });
});

export async function newPage(context) {
  const page = await context.newPage();
  page.on('console', m => { if (m.type() === 'error') consoleErrors.push(`${page.url()}: ${m.text()}`); });
  page.on('pageerror', e => consoleErrors.push(`${page.url()}: ${e.message}`));
  return page;
}

export const keysAddress = (program, script) => `${origin}/${program}.html?scale=1#keys=${encodeURIComponent(script)}`;

export async function exitOf(page, timeout = 60000) {
  await page.waitForSelector('#status[data-exit]', { timeout });
  return page.$eval('#status', s => s.dataset.exit);
}

// The canvas as {width, height, rgba}, its pixels read back in the page
// and handed over as base64 (a list of numbers would be slow to pass).
export async function canvasPicture(page) {
  const picture = await page.$eval('#screen', c => {
    const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode(...data.subarray(i, i + 0x8000));
    return { width: c.width, height: c.height, rgba: btoa(text) };
  });
  return { ...picture, rgba: Buffer.from(picture.rgba, 'base64') };
}

// "" when the canvas shows the snapshot, the cell at `cursor` (text mode) aside; else what differs.
export function pictureDifference(canvas, snapshot, cursor) {
  if (canvas.width !== snapshot.width || canvas.height !== snapshot.height)
    return `the canvas is ${canvas.width}x${canvas.height}, the snapshot ${snapshot.width}x${snapshot.height}`;
  let differing = 0, first = '';
  for (let y = 0; y < snapshot.height; ++y) {
    for (let x = 0; x < snapshot.width; ++x) {
      if (cursor && Math.floor(x / 8) + 1 === cursor[0] && Math.floor(y / 16) + 1 === cursor[1]) continue;
      const i = y * snapshot.width + x;
      const same = canvas.rgba[i * 4] === snapshot.rgb[i * 3] && canvas.rgba[i * 4 + 1] === snapshot.rgb[i * 3 + 1] &&
                   canvas.rgba[i * 4 + 2] === snapshot.rgb[i * 3 + 2];
      if (!same && differing++ === 0) first = ` the first at (${x}, ${y})`;
    }
  }
  return differing ? `${differing} pixels differ,${first}` : '';
}

export function assertShowsNative(canvas, native, what) {
  assert.ok(native.picture, `${what}: the native run left no final snapshot`);
  const cursor = native.final.mode === 'text' ? native.final.cursor : null;
  assert.equal(pictureDifference(canvas, native.picture, cursor), '', `${what}: the final picture`);
}

export const readmeScript = program => readFileSync(join(sourceDir, 'docs', 'pictures', 'keys', `${program}.keys`), 'utf8');


// Opens the page of a program that reads no file: it starts at once, and
// keys typed from then on wait for the program's first read.
export async function openRunning(context, program, query = '?scale=1') {
  const page = await newPage(context);
  await page.goto(`${origin}/${program}.html${query}`);
  await page.waitForFunction(() => document.getElementById('status').textContent === 'running');
  return page;
}

// The download of `name` from the list of files the run wrote, as bytes.
export async function downloadWritten(page, name) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click(`#written-files li[data-file="${name}"] a`)]);
  return readFileSync(await download.path());
}

