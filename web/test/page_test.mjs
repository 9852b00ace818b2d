// The page around the programs, as people meet it: two pages open on the
// shared folder, a phone with a touch screen, a large window, the keyboard
// alone, text beyond ASCII in the files (code page 437), every glyph of the
// code page, and the screen's text read and copied. Run by web_test.mjs,
// whose harness it shares.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import {
  assertShowsNative, browser, canvasPicture, downloadWritten, exitOf, folderWith, nativeRun, newPage,
  openRunning, origin, readmeScript, sourceDir,
} from './harness.mjs';

// A page of `program` with its folder listed (programs that read files wait for Run).
async function openPage(context, program, query = '?scale=1') {
  const page = await newPage(context);
  await page.goto(`${origin}/${program}.html${query}`);
  await page.waitForSelector('#files tr[data-file]');
  return page;
}

const rowBytes = (page, name) => page.$eval(`#files tr[data-file="${name}"] td:nth-child(2)`, c => Number(c.textContent)).catch(() => null);

// The bytes of a file of the folder, as its "download" link gives them.
async function folderFile(page, name) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click(`#files tr[data-file="${name}"] a >> nth=0`)]);
  return readFileSync(await download.path());
}

async function editFile(page, name, text) {
  await page.click(`#files tr[data-file="${name}"] button:text("edit")`);
  await page.fill('#edit-text', text);
  await page.click('#save');
}

const statusIs = (page, exit) => page.waitForFunction(e => document.getElementById('status').dataset.exit === e, exit, { timeout: 60000 });

// Two films of the actor; every line as the editor saves it (CR LF).
const twoFilms = 'Dom pri rieke;Edo Vlkolinsky;700 80 180\nVlci hlas;Edo Vlkolinsky;300 10 20\n';
const crlf = text => Buffer.from(text.replace(/\n/g, '\r\n'), 'latin1');

test('two pages share the folder: edits show in both, a run writes back only its own files, never over a newer change', async () => {
  const context = await browser.newContext();
  const fees = await openPage(context, 'film_fees');
  const masker = await openPage(context, 'end_masker');

  // An edit in the page opened later shows at once in the earlier one, and
  // a file added there shows here.
  await editFile(masker, 'filmy.txt', twoFilms);
  await fees.waitForFunction(n => document.querySelector('#files tr[data-file="filmy.txt"] td:nth-child(2)').textContent === String(n),
                             crlf(twoFilms).length);
  await fees.setInputFiles('#add-file input', { name: 'notes.txt', mimeType: 'text/plain', buffer: Buffer.from('mine\r\n') });
  await masker.waitForSelector('#files tr[data-file="notes.txt"]');

  // The earlier page's run reads the folder as it is now, and writes back
  // kfilmy.txt and filmy1.txt alone: the edit and the added file stay.
  await fees.click('#run');
  await fees.waitForFunction(() => document.getElementById('status').textContent === 'running');
  await fees.keyboard.press('Enter');
  assert.equal(await exitOf(fees), '0');
  assertShowsNative(await canvasPicture(fees), nativeRun('film_fees', folderWith({ 'filmy.txt': crlf(twoFilms) }), 'wait 100 Enter'),
                    'the run on the edited films');
  assert.deepEqual(await fees.$$eval('#written-files li', l => l.map(i => i.dataset.file).sort()), ['filmy1.txt', 'kfilmy.txt']);
  await masker.waitForSelector('#files tr[data-file="kfilmy.txt"]');
  assert.deepEqual(await folderFile(masker, 'filmy.txt'), crlf(twoFilms));
  assert.deepEqual(await folderFile(masker, 'notes.txt'), Buffer.from('mine\r\n'));

  // kfilmy.txt changed in the other page while a run goes on: the run's
  // copy is offered, not saved over the change.
  await fees.click('#run');
  await fees.waitForFunction(() => document.getElementById('status').textContent === 'running');
  await editFile(masker, 'kfilmy.txt', 'changed meanwhile\n');
  await fees.waitForFunction(() => document.querySelector('#files tr[data-file="kfilmy.txt"] td:nth-child(2)').textContent === '19');
  await fees.focus('#screen');
  await fees.keyboard.press('Enter');
  assert.equal(await exitOf(fees), '0');
  assert.match(await fees.$eval('#written-files li[data-file="kfilmy.txt"]', i => i.className + ' ' + i.textContent),
               /conflict.*changed in another page/);
  assert.deepEqual(await folderFile(masker, 'kfilmy.txt'), Buffer.from('changed meanwhile\r\n'));
  assert.equal((await downloadWritten(fees, 'kfilmy.txt')).length > 19, true, "the run's own kfilmy.txt is there to download");
  await context.close();
});

const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

test('on a phone (390x844, touch) the screen fits its width with every cell alike, the keys below it play the program', async () => {
  const context = await browser.newContext(phone);
  const page = await openRunning(context, 'star_shapes', '');
  const layout = await page.evaluate(() => {
    const box = sel => document.querySelector(sel).getBoundingClientRect();
    const screen = box('#screen');
    return {
      screen, cellPixels: screen.width * devicePixelRatio / 80, pageWidth: document.documentElement.scrollWidth,
      below: ['#buttons', '#break', '#run', '#status'].map(sel => ({ sel, top: box(sel).top, right: box(sel).right })),
    };
  });
  assert.ok(layout.screen.left >= 0 && layout.screen.right <= 390, `the screen spans ${layout.screen.left} to ${layout.screen.right}`);
  assert.ok(layout.screen.width > 300, `the screen is ${layout.screen.width} pixels wide`);
  assert.ok(Math.abs(layout.cellPixels - Math.round(layout.cellPixels)) < 0.01 && layout.cellPixels >= 8,
            `a cell is ${layout.cellPixels} of the phone's pixels`);
  assert.ok(layout.pageWidth <= 390, `the page is ${layout.pageWidth} wide`);
  for (const b of layout.below)
    assert.ok(b.top >= layout.screen.bottom - 0.5 && b.right <= 390, `${b.sel} at ${b.top}, ${b.right}: under the screen, inside the width`);

  // The digits through the phone's keyboard (typed), Enter and the arrows
  // tapped, and the last letter as a phone's keyboard puts text in.
  await page.tap('#keyboard');
  await page.keyboard.type('9');
  for (const key of ['Enter', 'Up', 'Up', 'Enter', 'Enter', 'Esc']) await page.tap(`#buttons button[data-key="${key}"]`);
  await page.keyboard.insertText('a');
  assert.equal(await exitOf(page), '0');
  assertShowsNative(await canvasPicture(page), nativeRun('star_shapes', folderWith(), readmeScript('star_shapes')), 'the menu played by taps');

  const frame = await openRunning(context, 'star_frame', '');
  await frame.tap('#break');
  assert.equal(await exitOf(frame), '255');
  await context.close();
});

test('the screen takes the largest whole scale that fits, follows the window, and keeps its room when graphics opens', async () => {
  const context = await browser.newContext({ viewport: { width: 1920, height: 1200 } });
  const page = await openRunning(context, 'star_shapes', '');
  const scale = () => page.$eval('#screen', c => [Number(c.dataset.scale), c.getBoundingClientRect().width]);
  assert.deepEqual(await scale(), [2, 1280]);
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.waitForFunction(() => document.getElementById('screen').dataset.scale === '1');
  await page.setViewportSize({ width: 1920, height: 1200 });
  await page.waitForFunction(() => document.getElementById('screen').dataset.scale === '2');
  const asked = await openRunning(context, 'star_shapes', '?scale=100');
  assert.deepEqual(await asked.$eval('#screen', c => [Number(c.dataset.scale), c.getBoundingClientRect().width]), [8, 5120]);

  // The controls stand where they stood whether the survey ends on its
  // text screen or on its graphics screen.
  const controlsAt = async script => {
    const survey = await newPage(context);
    await survey.goto(`${origin}/island_areas.html#keys=${encodeURIComponent(script)}`);
    await exitOf(survey);
    return survey.$eval('#run', b => b.getBoundingClientRect().top);
  };
  assert.equal(await controlsAt('nographics\nwait 31000 Enter'), await controlsAt('wait 31000 Enter'));
  await context.close();
});

// Every control of the page that is on show (not in a closed box), each
// marked with a number.
const markControls = page => page.$$eval('a[href], button:not([disabled]), textarea, input, summary, [tabindex="0"]', els =>
  els.filter(e => e.checkVisibility() && e.type !== 'file')
    .map((e, i) => { e.dataset.control = i; return i; }));

test('the keyboard alone reaches every control, uploads, starts a run, and leaves the screen with Tab', async () => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await openPage(context, 'film_fees');
  // Asked for early: the browser hands file choosers over only from then on.
  const chooserShown = page.waitForEvent('filechooser', { timeout: 60000 });
  const controls = await markControls(page);
  const reached = new Set();
  for (let i = 0; i < controls.length + 5; ++i) {
    await page.keyboard.press('Tab');
    const at = await page.evaluate(() => document.activeElement.dataset.control);
    if (at !== undefined) reached.add(Number(at));
  }
  assert.deepEqual([...reached].sort((a, b) => a - b), controls, 'Tab reaches each control');

  // Every control and the screen say what they are.
  const cdp = await context.newCDPSession(page);
  const { nodes } = await cdp.send('Accessibility.getFullAXTree');
  const unnamed = nodes.filter(n => !n.ignored && ['button', 'textbox', 'link', 'image'].includes(n.role?.value) && !n.name?.value)
    .map(n => n.role.value);
  assert.deepEqual(unnamed, [], 'controls without a name');

  // An upload from the keyboard: to the button, Enter, the file chooser.
  const films = crlf(twoFilms);
  const toControl = async selector => {
    for (let i = 0; i < controls.length + 5 && !(await page.evaluate(s => document.activeElement.matches(s), selector)); ++i)
      await page.keyboard.press('Tab');
  };
  await toControl('button[aria-label="upload a file in place of filmy.txt"]');
  await page.keyboard.press('Enter');
  const chooser = await chooserShown;
  await chooser.setFiles({ name: 'two.txt', mimeType: 'text/plain', buffer: films });
  await page.waitForFunction(n => document.querySelector('#files tr[data-file="filmy.txt"] td:nth-child(2)').textContent === String(n), films.length);

  // The run from the keyboard: the screen takes the keys; Tab leaves it
  // and reaches no program (film_fees would end on any key); Shift+Tab
  // comes back, and Enter is the program's.
  await toControl('#start');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.activeElement.id === 'screen' && document.getElementById('status').textContent === 'running');
  assert.match(await page.$eval('#screen-hint', h => h.textContent), /Tab or Shift\+Tab leaves the screen/);
  await page.keyboard.press('Tab');
  assert.notEqual(await page.evaluate(() => document.activeElement.id), 'screen');
  await page.keyboard.press('Shift+Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
  assert.equal(await page.$eval('#status', s => s.dataset.exit), undefined, 'the Tabs reached no program');
  await page.keyboard.press('Enter');
  assert.equal(await exitOf(page), '0');
  assertShowsNative(await canvasPicture(page), nativeRun('film_fees', folderWith({ 'filmy.txt': films }), 'wait 100 Enter'), 'the run');
  const screenNode = (await cdp.send('Accessibility.getFullAXTree')).nodes.find(n => n.role?.value === 'image');
  assert.match(screenNode.description?.value || '', /Honore Eda Vlkolinskeho za filmy:/, "the screen's text alternative");
  await context.close();
});

test('the editor, uploads and downloads speak code page 437: é is 130, č is refused by name, a file reads as the program reads it', async () => {
  const context = await browser.newContext();
  const page = await openPage(context, 'end_masker');
  await editFile(page, 'pr6.txt', 'Café ☺ Θ\nend\tend\n');
  const saved = Buffer.from([0x43, 0x61, 0x66, 0x82, 0x20, 0x01, 0x20, 0xE9, 13, 10, 0x65, 0x6E, 0x64, 9, 0x65, 0x6E, 0x64, 13, 10]);
  assert.deepEqual(await folderFile(page, 'pr6.txt'), saved);
  await page.click('#files tr[data-file="pr6.txt"] button:text("edit")');
  assert.equal(await page.inputValue('#edit-text'), 'Café ☺ Θ\nend\tend\n', 'shown back as it was typed');

  await page.fill('#edit-text', 'Pieseň o žiari');
  await page.click('#save');
  assert.match(await page.$eval('#edit-note', n => n.textContent), /ň \(U\+0148\), ž \(U\+017E\) are not in code page 437/);
  assert.equal(await page.isVisible('#editor'), true, 'the editor stays open with the text');
  await page.click('#cancel');
  assert.deepEqual(await folderFile(page, 'pr6.txt'), saved);

  // Uploads: UTF-8 text is stored in the code page (or refused by name),
  // other bytes as they are; the editor shows those as the program does.
  const uploadAs = buffer => page.setInputFiles('input[data-replace="pr6.txt"]', { name: 'mine.txt', mimeType: 'text/plain', buffer });
  await uploadAs(Buffer.from('Čaj\r\n', 'utf8'));
  assert.match(await page.$eval('#folder-note', n => n.textContent), /mine\.txt is not stored: Č \(U\+010C\) is not in code page 437/);
  assert.deepEqual(await folderFile(page, 'pr6.txt'), saved);
  await uploadAs(Buffer.from('né\r\n', 'utf8'));
  await page.waitForFunction(() => document.querySelector('#files tr[data-file="pr6.txt"] td:nth-child(2)').textContent === '4');
  assert.deepEqual(await folderFile(page, 'pr6.txt'), Buffer.from([0x6E, 0x82, 13, 10]));
  await uploadAs(Buffer.from([0x41, 0xE9, 13, 10]));
  await page.waitForFunction(() => document.querySelector('#files tr[data-file="pr6.txt"] td:nth-child(2)').textContent === '4' &&
                                   document.querySelector('#folder-note').textContent.indexOf('UTF-8') < 0);
  assert.deepEqual(await folderFile(page, 'pr6.txt'), Buffer.from([0x41, 0xE9, 13, 10]));
  await page.click('#files tr[data-file="pr6.txt"] button:text("edit")');
  assert.equal(await page.inputValue('#edit-text'), 'AΘ\n');
  const [utf8] = await Promise.all([page.waitForEvent('download'), page.click('#files tr[data-file="pr6.txt"] a:text("as UTF-8")')]);
  assert.equal(readFileSync(await utf8.path(), 'utf8'), 'AΘ\r\n');
  await context.close();
});

// Films whose titles hold every code the screen shows as a glyph (all but
// 0, the bell, the backspace, the line ends and the ';' that ends a title),
// the actor's, so that each title is also listed whole.
function everyGlyphFilms() {
  const codes = [];
  for (let c = 1; c < 256; ++c) if (![7, 8, 10, 13, 59].includes(c)) codes.push(c);
  const lines = [];
  for (let i = 0; i < codes.length; i += 32)
    lines.push(Buffer.concat([Buffer.from(codes.slice(i, i + 32)), Buffer.from(`;Edo Vlkolinsky;1 0 ${i}\r\n`)]));
  return Buffer.concat(lines);
}

test("every glyph of code page 437 in film titles: the canvas and the screen's text as natively, read aloud and copied", async () => {
  const context = await browser.newContext();
  await context.grantPermissions(['clipboard-read', 'clipboard-write']);
  const page = await openPage(context, 'film_fees');
  const films = everyGlyphFilms();
  await page.setInputFiles('input[data-replace="filmy.txt"]', { name: 'glyphs.txt', mimeType: 'text/plain', buffer: films });
  await page.waitForFunction(n => document.querySelector('#files tr[data-file="filmy.txt"] td:nth-child(2)').textContent === String(n), films.length);
  await page.click('#run');
  // The table stands still, waiting for a key: a screen reader hears it.
  await page.waitForFunction(() => document.getElementById('screen-said').textContent.includes('Honore Eda'));
  await page.keyboard.press('Enter');
  assert.equal(await exitOf(page), '0');

  const native = nativeRun('film_fees', folderWith({ 'filmy.txt': films }), 'wait 100 Enter');
  assertShowsNative(await canvasPicture(page), native, 'every glyph');
  const text = await page.$eval('#screen-text', t => t.textContent);
  assert.equal(text, native.text, "the screen's text is the snapshot's .txt");
  assert.ok(text.includes('\u2192'), 'a Ctrl-Z in a title shows as its small arrow');
  await page.click('#copy-text');
  await page.waitForFunction(() => document.getElementById('copy-note').textContent === 'copied');
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), native.text);
  assert.equal(await page.$eval('#screen-said', s => s.textContent), native.text.replace(/ +$/gm, '').replace(/\n+$/, ''));
  await context.close();
});

test('a folder kept the earlier way is taken over, a spoilt file is left out alone, a full storage is named as such', async () => {
  const context = await browser.newContext();
  // The whole folder in one entry, as the page kept it before: each file
  // that can be read is taken over, and no sample is put beside them.
  const index = await newPage(context);
  await index.goto(`${origin}/index.html`);
  await index.evaluate(() => localStorage.setItem('dvanast.folder', JSON.stringify({ 'pr6.txt': btoa('mine\r\n'), 'bad.txt': 'not base64!' })));
  const earlier = await openPage(context, 'end_masker');
  assert.deepEqual(await earlier.$$eval('#files tbody tr', rows => rows.map(r => r.dataset.file)), ['pr6.txt']);
  assert.deepEqual(await folderFile(earlier, 'pr6.txt'), Buffer.from('mine\r\n'));
  await earlier.click('#reset');
  await earlier.waitForFunction(n => document.querySelectorAll('#files tbody tr').length === n, readdirSync(join(sourceDir, 'sample')).length);

  const page = await openPage(context, 'end_masker');
  await page.evaluate(() => localStorage.setItem('dvanast.folder/filmy.txt', '{"stamp": "x", "bytes": "not base64 at all!"}'));
  await page.reload();
  await page.waitForSelector('#files tr[data-file]');
  const names = await page.$$eval('#files tbody tr', rows => rows.map(r => r.dataset.file));
  assert.deepEqual(names, readdirSync(join(sourceDir, 'sample')).filter(n => n !== 'filmy.txt').sort());
  assert.match(await page.$eval('#folder-note', n => n.textContent), /filmy\.txt could not be read back from the browser and is left out/);

  // The storage filled with other data of the site: a file saved then is
  // kept in the page, and the note says why.
  await page.evaluate(() => {
    for (let i = 0; ; ++i) {
      try {
        localStorage.setItem('other data ' + i, 'x'.repeat(1 << 20));
      } catch {
        for (let size = 1 << 19; size > 16; size >>= 1) try { localStorage.setItem(`other data ${i}.${size}`, 'x'.repeat(size)); } catch { }
        return;
      }
    }
  });
  const longer = 'a longer text than the folder had room for, '.repeat(40);
  await editFile(page, 'pr6.txt', longer);
  const note = await page.$eval('#folder-note', n => n.textContent);
  assert.match(note, /storage for this site is full \(of other data: the folder itself holds \d+ KB\), so pr6\.txt is kept in this page only/);
  assert.doesNotMatch(note, /too large/);
  assert.equal(await rowBytes(page, 'pr6.txt'), longer.length);
  await page.click('#run');
  assert.equal(await exitOf(page), '0', 'the run reads the file kept in the page');
  await context.close();
});

test('a page of a program that reads files says how to start it, and a text tool shows the file it wrote', async () => {
  const context = await browser.newContext();
  const fees = await openPage(context, 'film_fees');
  assert.match(await fees.$eval('#status', s => s.textContent), /^not started: Run starts it/);
  assert.equal(await fees.textContent('#start'), 'Run film_fees');
  await fees.click('#start');
  await fees.waitForFunction(() => document.getElementById('status').textContent === 'running');
  assert.equal(await fees.isVisible('#start'), false);

  const masker = await openPage(context, 'end_masker');
  await masker.click('#run');
  assert.equal(await exitOf(masker), '0');
  const dir = folderWith();
  nativeRun('end_masker', dir, null);
  const copy = readFileSync(join(dir, 'kopia.txt'), 'latin1').replace(/\r\n/g, '\n');
  assert.equal(await masker.$eval('#written-files li[data-file="kopia.txt"] pre', p => (p.closest('details').open ? p.textContent : '')), copy);
  await context.close();
});

test('the replay box runs its script here at once, after a Ctrl+Break of the run it finds; a fault names a long token by its start', async () => {
  const context = await browser.newContext();
  const page = await openRunning(context, 'line_sketch');
  await page.click('#script-box summary');
  await page.fill('#script-text', 'wait 100 Right Right Down Esc');
  await page.click('#replay');
  await statusIs(page, '0');
  assertShowsNative(await canvasPicture(page), nativeRun('line_sketch', folderWith(), 'wait 100 Right Right Down Esc'), 'the replay');
  assert.equal(new URL(page.url()).hash, '', 'the address is left as it was');

  await page.fill('#script-text', 'wait 100 ' + 'x'.repeat(300000));
  await page.click('#replay');
  await statusIs(page, '2');
  const message = await page.$eval('#message', m => m.textContent);
  assert.ok(message.length < 200 && message.includes('line 1: unknown token \'xxxxxxxx'), message.slice(0, 300));
  await context.close();
});
