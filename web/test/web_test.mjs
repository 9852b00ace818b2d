// The web page's tests, in headless Chromium (Debian's chromium, driven by
// playwright-core). Each program's page runs and what it shows and writes
// is checked against the same run of the machine's build (build/bin) in
// scripted mode:
//
// - every screen program's page, from its key-script address
//   (PROGRAM.html?scale=1#keys=...), ends with the native run's exit status
//   and the canvas holds its final PNG pixel for pixel (the cursor's cell
//   aside), for the README's key scripts and for a run-time error, a
//   Ctrl+Break, a script that runs out, no graphics, and a faulty script;
// - keys typed into the pages (real clock) reach the programs: line_sketch
//   and star_shapes end on the native run's picture of the same keys, the
//   buttons give Ctrl+F4 and Ctrl+Break, Ctrl+Pause is Ctrl+Break, and
//   triple_dice plays to its end;
// - files round-trip: a file of one's own uploaded in place of a sample
//   (film_fees, end_masker) or edited on the page, the run, and the files it
//   wrote downloaded, byte for byte the native run's; copy_reader reads what
//   end_masker left in the folder, and reports a missing file as natively;
// - nothing reaches the browser's console as an error.
//
//   node web_test.mjs SOURCE_DIR NATIVE_BIN_DIR SITE_DIR
//
// page_test.mjs adds the page around the programs: the folder shared by
// tabs, a phone, the screen's size, the keyboard alone, code page 437
// text, the screen's text; share_test.mjs a live run shared by its address.
// harness.mjs holds what they share.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import {
  assertShowsNative, browser, canvasPicture, consoleErrors, exitOf, folderWith, keysAddress, nativeRun, newPage, origin,
  openRunning, downloadWritten, readmeScript, screenPrograms, sourceDir,
} from './harness.mjs';

// ---- Key-script addresses: the scripted mode's runs, on the page -----------------

test('every screen program replays its README key script to the native final picture', async () => {
  // One browser, one folder, as a person's: film_fees runs before
  // film_counts (which reads the kfilmy.txt that film_fees wrote), and the
  // native folder goes the same way.
  const context = await browser.newContext();
  const native = folderWith();
  const order = ['film_fees', ...screenPrograms.filter(p => p !== 'film_fees')];
  for (const program of order) {
    const script = readmeScript(program);
    const expected = nativeRun(program, native, script);
    const page = await newPage(context);
    await page.goto(keysAddress(program, script));
    assert.equal(await exitOf(page), String(expected.status), `${program}: the exit status`);
    assertShowsNative(await canvasPicture(page), expected, program);
    await page.close();
  }
  await context.close();
});

const edgeScripts = [
  { what: 'a size that is no number: run-time error 106, its report on the page', program: 'star_shapes',
    script: 'wait 100 "x" Enter', status: 106 },
  { what: 'a Ctrl+Break in the script: ^C and 255', program: 'star_wave', script: 'wait 1500 Break', status: 255 },
  { what: 'a script that runs out: 124 and its line', program: 'triple_dice', script: 'wait 500 Space', status: 124,
    message: /key script ended/ },
  { what: 'no graphics: the survey says so and ends with 0', program: 'island_areas',
    script: 'nographics\nwait 31000 Enter', status: 0 },
  { what: 'start colours and cursor, and a pinned clock', program: 'star_quadrants',
    script: 'start 14 1 40 12\nclock 23:59:59.00\nwait 3000 x', status: 0 },
];

test('key scripts at the edges end on the page as natively', async () => {
  const context = await browser.newContext();
  for (const c of edgeScripts) {
    const expected = nativeRun(c.program, folderWith(), c.script);
    assert.equal(expected.status, c.status, `${c.what}: the native status`);
    const page = await newPage(context);
    await page.goto(keysAddress(c.program, c.script));
    assert.equal(await exitOf(page), String(c.status), c.what);
    assertShowsNative(await canvasPicture(page), expected, c.what);
    const message = await page.$eval('#message', m => (m.hidden ? '' : m.textContent));
    if (c.status === 106) assert.ok(message && expected.text.includes(message), `${c.what}: the page says "${message}"`);
    if (c.message) assert.match(message, c.message, c.what);
    await page.close();
  }
  await context.close();
});

test('a key script with a fault ends with 2 and names its line', async () => {
  const context = await browser.newContext();
  const page = await newPage(context);
  await page.goto(keysAddress('line_sketch', 'wait 100 Right\nwait soon Esc'));
  assert.equal(await exitOf(page), '2');
  assert.match(await page.$eval('#message', m => m.textContent), /line 2/);
  const native = nativeRun('line_sketch', folderWith(), 'wait 100 Right\nwait soon Esc');
  assert.equal(native.status, 2);
  await context.close();
});

// ---- Keys typed into the page ------------------------------------------------------

test('arrows and Esc typed into line_sketch draw what the same keys draw natively', async () => {
  const context = await browser.newContext();
  const page = await openRunning(context, 'line_sketch');
  const keys = ['ArrowRight', 'ArrowRight', 'ArrowRight', 'ArrowDown', 'ArrowDown', 'ArrowLeft', 'ArrowUp', 'Shift+K'];
  for (const k of keys) await page.keyboard.press(k);
  await page.keyboard.press('Escape');
  assert.equal(await exitOf(page), '0');
  assertShowsNative(await canvasPicture(page), nativeRun('line_sketch', folderWith(), 'wait 100 Right Right Right Down Down Left Up K Esc'),
                    'the sketch');
  await context.close();
});

test('digits, Enter, arrows, Esc and a letter typed into star_shapes draw its figure and end it', async () => {
  const context = await browser.newContext();
  const page = await openRunning(context, 'star_shapes');
  await page.keyboard.type('9');
  for (const k of ['Enter', 'ArrowUp', 'ArrowUp', 'Enter', 'Enter', 'Escape']) await page.keyboard.press(k);
  await page.keyboard.type('a');
  assert.equal(await exitOf(page), '0');
  assertShowsNative(await canvasPicture(page), nativeRun('star_shapes', folderWith(), readmeScript('star_shapes')), 'the menu');
  await context.close();
});

test('the Ctrl+F4 button ends the star menu at once', async () => {
  const context = await browser.newContext();
  const page = await openRunning(context, 'star_shapes');
  await page.keyboard.type('9');
  await page.keyboard.press('Enter');
  await page.click('button[data-key="Ctrl+F4"]');
  assert.equal(await exitOf(page), '0');
  assertShowsNative(await canvasPicture(page), nativeRun('star_shapes', folderWith(), 'wait 100 "9" Enter wait 100 Ctrl+F4'),
                    'Ctrl+F4 at the menu');
  await context.close();
});

test('Ctrl+Break from its button and from Ctrl+Pause: ^C and 255', async () => {
  const context = await browser.newContext();
  const sketch = await openRunning(context, 'line_sketch');
  await sketch.click('#break');
  assert.equal(await exitOf(sketch), '255');
  assertShowsNative(await canvasPicture(sketch), nativeRun('line_sketch', folderWith(), 'wait 100 Break'), 'the button');
  const frame = await openRunning(context, 'star_frame');
  await frame.keyboard.press('Control+Pause');
  assert.equal(await exitOf(frame), '255');
  await context.close();
});

test('triple_dice is played with the keyboard: five tries, then Enter ends it', async () => {
  const context = await browser.newContext();
  const page = await openRunning(context, 'triple_dice');
  for (let i = 0; i < 5; ++i) {
    await page.waitForTimeout(1200); // a throw stands a second, a win holds the next back
    await page.keyboard.press('Space');
  }
  await page.waitForTimeout(2500);
  assert.equal(await page.$eval('#status', s => s.dataset.exit), undefined, 'it waits for Enter after the fifth try');
  await page.keyboard.press('Enter');
  assert.equal(await exitOf(page, 10000), '0');
  await context.close();
});

// ---- Files ------------------------------------------------------------------------------

// The sample films with other titles, actors and numbers, each line as long
// as the sample's (the key file's positions fit it, so filmy1.txt holds no
// letter drawn from the clock).
const ownFilms = Buffer.from(readFileSync(join(sourceDir, 'sample', 'filmy.txt'), 'latin1')
  .replace(/[a-z]/g, c => String.fromCharCode(97 + (c.charCodeAt(0) - 97 + 3) % 26))
  .replace(/Egr Vonrolqvnb/g, 'Edo Vlkolinsky').replace(/[0-9]/g, d => String((Number(d) + 7) % 10)), 'latin1');
const ownSource = Buffer.from('The end of the legend\r\nSend the ENDE to the end\rlast line without end', 'latin1');

test('film_fees: a film file of ones own uploaded, the run, its files downloaded as the native run writes them', async () => {
  const context = await browser.newContext();
  const page = await newPage(context);
  await page.goto(`${origin}/film_fees.html?scale=1`);
  await page.waitForSelector('#files tr[data-file="filmy.txt"]');
  await page.setInputFiles('input[data-replace="filmy.txt"]', { name: 'mine.txt', mimeType: 'text/plain', buffer: ownFilms });
  await page.waitForFunction(n => document.querySelector('#files tr[data-file="filmy.txt"] td:nth-child(2)').textContent === String(n), ownFilms.length);
  await page.click('#run');
  await page.waitForFunction(() => document.getElementById('status').textContent === 'running');
  await page.waitForTimeout(300);
  await page.keyboard.press('Enter');
  assert.equal(await exitOf(page), '0');

  const dir = folderWith({ 'filmy.txt': ownFilms });
  const expected = nativeRun('film_fees', dir, 'wait 100 Enter');
  assertShowsNative(await canvasPicture(page), expected, 'the table of ones own films');
  const written = await page.$$eval('#written-files li', items => items.map(i => i.dataset.file).sort());
  assert.deepEqual(written, ['filmy1.txt', 'kfilmy.txt']);
  assert.deepEqual(await downloadWritten(page, 'filmy1.txt'), readFileSync(join(dir, 'filmy1.txt')));
  // kfilmy.txt holds letters drawn from the time of day: only its length is the native one's.
  assert.equal((await downloadWritten(page, 'kfilmy.txt')).length, readFileSync(join(dir, 'kfilmy.txt')).length);
  await context.close();
});

test('end_masker and copy_reader: an uploaded source, an edited one, the copy downloaded and read, a missing copy', async () => {
  const context = await browser.newContext();
  const masker = await newPage(context);
  await masker.goto(`${origin}/end_masker.html`);
  await masker.waitForSelector('#files tr[data-file="pr6.txt"]');
  await masker.setInputFiles('input[data-replace="pr6.txt"]', { name: 'source.txt', mimeType: 'text/plain', buffer: ownSource });
  await masker.click('#run');
  assert.equal(await exitOf(masker), '0');
  const dir = folderWith({ 'pr6.txt': ownSource });
  assert.equal(nativeRun('end_masker', dir, null).status, 0);
  assert.deepEqual(await downloadWritten(masker, 'kopia.txt'), readFileSync(join(dir, 'kopia.txt')));

  // The copy stays in the folder for copy_reader, as on the machine.
  const reader = await newPage(context);
  await reader.goto(`${origin}/copy_reader.html`);
  await reader.waitForSelector('#files tr[data-file="kopia.txt"]');
  await reader.click('#run');
  assert.equal(await exitOf(reader), '0');
  assert.equal(nativeRun('copy_reader', dir, null).status, 0);
  assert.deepEqual(await downloadWritten(reader, 'kopia.txt'), readFileSync(join(dir, 'kopia.txt')));

  // Edited on the page: the text typed, its line ends those of the file.
  await masker.click('#files tr[data-file="pr6.txt"] button:text("edit")');
  await masker.fill('#edit-text', 'weekend\nthe end\n');
  await masker.click('#save');
  await masker.click('#run');
  assert.equal(await exitOf(masker), '0');
  const edited = folderWith({ 'pr6.txt': Buffer.from('weekend\r\nthe end\r\n', 'latin1') });
  nativeRun('end_masker', edited, null);
  assert.deepEqual(await downloadWritten(masker, 'kopia.txt'), readFileSync(join(edited, 'kopia.txt')));

  // Without the copy: run-time error 2, reported on standard output as natively.
  await reader.reload();
  await reader.waitForSelector('#files tr[data-file="kopia.txt"]');
  await reader.click('#files tr[data-file="kopia.txt"] button:text("remove")');
  await reader.click('#run');
  assert.equal(await exitOf(reader), '2');
  const missing = folderWith();
  const native = nativeRun('copy_reader', missing, null);
  assert.equal(native.status, 2);
  assert.equal(await reader.$eval('#output', o => o.textContent), native.stdout.toString('latin1'));
  await context.close();
});

test('the index shows every program with its picture at its own size, smoothed where there is no room', async () => {
  for (const viewport of [{ width: 1400, height: 900 }, { width: 390, height: 844 }]) {
    const context = await browser.newContext({ viewport });
    const page = await newPage(context);
    await page.goto(`${origin}/index.html`);
    await page.waitForFunction(() => [...document.images].every(i => i.complete));
    const cards = await page.$$eval('.card', cs => cs.map(c => {
      const img = c.querySelector('img');
      return {
        name: c.dataset.program, link: c.querySelector('a').getAttribute('href'),
        picture: img && { natural: img.naturalWidth, shown: img.getBoundingClientRect().width, rendering: getComputedStyle(img).imageRendering },
      };
    }));
    assert.deepEqual(cards.map(c => c.name).sort(), [...screenPrograms, 'end_masker', 'copy_reader'].sort());
    for (const c of cards) {
      assert.equal(c.link, `${c.name}.html`);
      if (!screenPrograms.includes(c.name)) continue;
      assert.equal(c.picture.natural, 640, `${c.name}: its picture`);
      if (viewport.width > 700) assert.equal(c.picture.shown, 640, `${c.name}: shown at its own size`);
      else assert.ok(c.picture.shown <= viewport.width && c.picture.rendering === 'auto', `${c.name}: ${JSON.stringify(c.picture)}`);
    }
    await context.close();
  }
});

await import('./page_test.mjs');
await import('./share_test.mjs');

test('no page wrote an error to the browser console', () => {
  assert.deepEqual(consoleErrors, []);
});
