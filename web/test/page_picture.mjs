// The README's picture of the web page: film_fees' page after a replay of
// its README key script (the table on the canvas, the files it wrote
// listed), taken by headless Chromium.
//
//   node web/test/page_picture.mjs SITE_DIR OUT.png
import { chromium } from 'playwright-core';
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { serveSite } from './site_server.mjs';

const [siteDir, out] = process.argv.slice(2).map(p => resolve(p));
const site = await serveSite(siteDir);
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: process.getuid() === 0 ? ['--no-sandbox'] : [] });
const page = await browser.newPage({ viewport: { width: 1240, height: 760 } });
const script = readFileSync(new URL('../../docs/pictures/keys/film_fees.keys', import.meta.url), 'utf8');
await page.goto(`${site.origin}/film_fees.html?scale=1#keys=${encodeURIComponent(script)}`);
await page.waitForSelector('#status[data-exit]');
await page.screenshot({ path: out });
await browser.close();
site.close();
