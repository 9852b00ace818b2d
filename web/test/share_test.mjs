// Sharing a live run from the page: a run typed into one page is recorded
// as it goes, and the address the page offers (a link, and a copy button)
// replays it in a second page of another browser's context, as another
// person would open it: the same canvas, pixel for pixel, and the same
// data-exit. A long run's address is the compressed script (#keys.z=),
// and an address taken during a run replays the run so far. Run by
// web_test.mjs, whose harness it shares.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { deflateRawSync } from 'node:zlib';
import { browser, canvasPicture, exitOf, newPage, openRunning, origin } from './harness.mjs';

// The address the page offers once it shows the script up to its end.
async function sharedAddress(page, ended = true) {
  await page.waitForFunction(ended => {
    const link = document.getElementById('share-link');
    return !document.getElementById('share').hidden && link.href.includes('#keys') &&
      (!ended || document.getElementById('status').dataset.exit !== undefined);
  }, ended, { timeout: 60000 });
  // The last key's line is in the link a moment after it came.
  await page.waitForTimeout(400);
  return page.$eval('#share-link', a => a.href);
}

// The address opened by another person: their page replays it at once.
async function openedElsewhere(address) {
  const context = await browser.newContext();
  const page = await newPage(context);
  await page.goto(address);
  const exit = await exitOf(page);
  return { context, page, exit, picture: await canvasPicture(page), text: await page.$eval('#screen-text', t => t.textContent) };
}

function assertSamePicture(a, b, what) {
  assert.equal(`${a.width}x${a.height}`, `${b.width}x${b.height}`, `${what}: the canvas's size`);
  let differing = 0;
  for (let i = 0; i < a.rgba.length; ++i) differing += a.rgba[i] !== b.rgba[i];
  assert.equal(differing, 0, `${what}: bytes of the canvas that differ`);
}

const runs = [
  { what: 'star_shapes: a size, the menu, a figure, then a', program: 'star_shapes', exit: '0',
    play: async page => {
      await page.keyboard.type('7');
      for (const k of ['Enter', 'ArrowDown', 'ArrowDown', 'Enter']) await page.keyboard.press(k);
      await page.keyboard.type('12');
      await page.keyboard.press('Enter');
      await page.keyboard.press('Enter');
      await page.keyboard.type('a');
    } },
  { what: 'star_frame: random stars from the clock, then the Ctrl+Break button', program: 'star_frame', exit: '255',
    play: async page => {
      await page.waitForTimeout(1500);
      await page.click('#break');
    } },
  { what: 'triple_dice: a key in two throws, then Ctrl+Break', program: 'triple_dice', exit: '255',
    play: async page => {
      for (const k of ['Space', 'x']) {
        await page.waitForTimeout(1200);
        await page.keyboard.press(k);
      }
      await page.waitForTimeout(1200);
      await page.keyboard.press('Control+Pause');
    } },
];

for (const r of runs) {
  test(`a live run shared by its address replays in another page: ${r.what}`, async () => {
    const context = await browser.newContext();
    await context.grantPermissions(['clipboard-read', 'clipboard-write']);
    const page = await openRunning(context, r.program);
    await r.play(page);
    assert.equal(await exitOf(page), r.exit);
    const address = await sharedAddress(page);
    const { pathname, hash } = new URL(address);
    assert.ok(pathname === `/${r.program}.html` && hash.startsWith('#keys'), address);
    await page.click('#share-copy');
    await page.waitForFunction(() => document.getElementById('share-note').textContent === 'copied');
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), address, 'the copy button copies the address');

    const elsewhere = await openedElsewhere(address);
    assert.equal(elsewhere.exit, r.exit, 'the exit status');
    assertSamePicture(await canvasPicture(page), elsewhere.picture, r.what);
    await elsewhere.context.close();
    await context.close();
  });
}

test('a long run shares a compressed address; one taken during a run replays the run so far', async () => {
  const context = await browser.newContext();
  const page = await openRunning(context, 'line_sketch');
  // A square spiral of 400 steps: the pen keeps inside the screen.
  const keys = [];
  for (let side = 1, turn = 0; keys.length < 400; ++side, ++turn)
    for (let i = 0; i < Math.min(side, 9); ++i) keys.push(['ArrowRight', 'ArrowDown', 'ArrowLeft', 'ArrowUp'][turn % 4]);
  for (const k of keys.slice(0, 400)) await page.keyboard.press(k);

  // While it waits for the next key: the address of the run so far.
  await page.waitForFunction(() => document.getElementById('screen-text').textContent.length > 0);
  const during = await sharedAddress(page, false);
  assert.ok(new URL(during).hash.startsWith('#keys.z='), during.slice(0, 80));
  assert.ok(during.length < 4000, `the address is ${during.length} characters`);
  const text = await page.$eval('#screen-text', t => t.textContent);
  const sofar = await openedElsewhere(during);
  assert.equal(sofar.exit, '124', 'the recording so far runs out where the run waits');
  assert.equal(sofar.text, text, 'the screen as it stood');
  await sofar.context.close();

  await page.keyboard.press('Escape');
  assert.equal(await exitOf(page), '0');
  const whole = await openedElsewhere(await sharedAddress(page));
  assert.equal(whole.exit, '0');
  assertSamePicture(await canvasPicture(page), whole.picture, 'the whole run');
  await whole.context.close();
  await context.close();
});

test('a compressed address that holds no script, or one over 1 MiB, starts nothing and says why', async () => {
  const context = await browser.newContext();
  const huge = deflateRawSync(Buffer.alloc(2 << 20, 'x')).toString('base64url');
  for (const [data, why] of [['AAAA', 'cannot be read'], [huge, 'longer than 1 MiB']]) {
    const page = await newPage(context);
    await page.goto(`${origin}/star_wave.html#keys.z=${data}`);
    await page.waitForFunction(() => document.getElementById('status').textContent === 'not started');
    assert.match(await page.$eval('#message', m => m.textContent), new RegExp(why));
    await page.close();
  }
  await context.close();
});
