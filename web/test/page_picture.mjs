// The README's picture of the web page: film_fees' page after a replay of
// its README key script (the table on the canvas, the files it wrote
// listed), taken by headless Chromium.
//
//   node web/test/page_picture.mjs SITE_DIR OUT.png
import { chromium } from 'playwright-core';
import { createServer } from 'node:http';
import { readFileSync, existsSync, readFileSync as read } from 'node:fs';
import { join, extname, resolve } from 'node:path';

const [site, out] = process.argv.slice(2).map(p => resolve(p));
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.json': 'application/json',
                '.css': 'text/css', '.png': 'image/png' };
const server = createServer((request, response) => {
  const path = join(site, decodeURIComponent(new URL(request.url, 'http://x').pathname));
  if (!path.startsWith(site) || !existsSync(path) || !extname(path)) return response.writeHead(404).end();
  response.writeHead(200, { 'Content-Type': types[extname(path)] || 'text/plain' }).end(readFileSync(path));
});
await new Promise(r => server.listen(0, '127.0.0.1', r));
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: process.getuid() === 0 ? ['--no-sandbox'] : [] });
const page = await browser.newPage({ viewport: { width: 1240, height: 760 } });
const script = read(new URL('../../docs/pictures/keys/film_fees.keys', import.meta.url), 'utf8');
await page.goto(`http://127.0.0.1:${server.address().port}/film_fees.html?scale=1#keys=${encodeURIComponent(script)}`);
await page.waitForSelector('#status[data-exit]');
await page.screenshot({ path: out });
await browser.close();
server.close();
