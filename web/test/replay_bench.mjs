// The web page's replay of a 1 MB key script beside its floor, the same
// script run natively in scripted mode (docs/performance.md): line_sketch
// given a megabyte of arrow keys and an Esc, which it draws and then ends.
//
//   node web/test/replay_bench.mjs SITE_DIR NATIVE_BIN_DIR
//
// - native: the whole process, DVANAST_KEYS=FILE (the floor);
// - replay: the page's "Replay" button, from the click to the final
//   picture, the script parsed and run in a fresh instance of the program;
// - address: PROGRAM.html#keys=SCRIPT opened, to the final picture, beside
//   the browser's own cost of opening an empty page at an address as long.
// Each figure is the median of five rounds, taken in turns.
import { chromium } from 'playwright-core';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { serveSite } from './site_server.mjs';

const [siteDir, binDir] = process.argv.slice(2).map(p => p && resolve(p));
if (!siteDir || !binDir) {
  console.error('usage: node web/test/replay_bench.mjs SITE_DIR NATIVE_BIN_DIR');
  process.exit(2);
}
const rounds = 5;
const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

let script = 'wait 100\n';
while (script.length < 1_000_000) script += 'Right Down Left Up Right Right Down Down Left Left Up Up\n';
script += 'Esc\n';

const scratch = mkdtempSync(join(tmpdir(), 'dvanast-replay-'));
const keys = join(scratch, 'big.keys');
writeFileSync(keys, script);
function nativeMs() {
  const start = process.hrtime.bigint();
  const r = spawnSync(join(binDir, 'line_sketch'), [], { cwd: scratch, env: { ...process.env, DVANAST_KEYS: keys }, stdio: 'ignore' });
  if (r.status !== 0) throw new Error(`native line_sketch ended with ${r.status}`);
  return Number(process.hrtime.bigint() - start) / 1e6;
}

const site = await serveSite(siteDir);
writeFileSync(join(siteDir, 'bench-empty.html'), '<!DOCTYPE html><title>empty</title>');
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: process.getuid() === 0 ? ['--no-sandbox'] : [] });
const page = await browser.newPage();
const address = `${site.origin}/line_sketch.html?scale=1#keys=${encodeURIComponent(script)}`;

async function replayMs() {
  await page.goto(`${site.origin}/line_sketch.html?scale=1`);
  await page.waitForFunction(() => document.getElementById('status').textContent === 'running');
  await page.$eval('#script-text', (box, text) => { box.value = text; }, script);
  // Ctrl+Break ends the keyboard's run first; the clock starts at the replay's own start.
  await page.click('#break');
  await page.waitForFunction(() => document.getElementById('status').dataset.exit === '255');
  return page.evaluate(() => new Promise(done => {
    const status = document.getElementById('status');
    const start = performance.now();
    new MutationObserver((_, observer) => {
      if (status.dataset.exit === undefined || status.textContent === 'replaying the key script') return;
      observer.disconnect();
      done(status.dataset.exit === '0' ? performance.now() - start : NaN);
    }).observe(status, { attributes: true, childList: true, characterData: true, subtree: true });
    document.getElementById('replay').click();
  }));
}
async function addressMs(url, ready) {
  await page.goto('about:blank');
  const start = Date.now();
  await page.goto(url, { waitUntil: 'commit' });
  await page.waitForFunction(ready, null, { timeout: 120000 });
  return Date.now() - start;
}

const figures = { native: [], replay: [], address: [], empty: [] };
for (let i = 0; i < rounds; ++i) {
  figures.native.push(nativeMs());
  figures.replay.push(await replayMs());
  figures.address.push(await addressMs(address, () => document.getElementById('status')?.dataset.exit === '0'));
  figures.empty.push(await addressMs(`${site.origin}/bench-empty.html#keys=${encodeURIComponent(script)}`, () => document.readyState === 'complete'));
}
await browser.close();
site.close();
rmSync(join(siteDir, 'bench-empty.html'));
rmSync(scratch, { recursive: true, force: true });

const m = Object.fromEntries(Object.entries(figures).map(([k, v]) => [k, median(v)]));
if (Number.isNaN(m.replay)) throw new Error('the replay did not end with status 0');
console.log(`a 1 MB key script (${script.length} bytes), line_sketch, medians of ${rounds} rounds:`);
console.log(`native scripted run ${m.native.toFixed(0)} ms (the floor)`);
console.log(`the page's Replay ${m.replay.toFixed(0)} ms, ${(m.replay / m.native).toFixed(2)} times the floor`);
console.log(`the page opened at its #keys= address ${m.address.toFixed(0)} ms; an empty page at an address as long ` +
            `${m.empty.toFixed(0)} ms; the page's own part ${(m.address - m.empty).toFixed(0)} ms, ` +
            `${((m.address - m.empty) / m.native).toFixed(2)} times the floor`);
