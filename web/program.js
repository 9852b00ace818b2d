// The page of one program: runs it (PROGRAM.js, a fresh instance for every
// run) on the page's canvas with the keyboard, the key buttons and a
// phone's own keyboard, in the folder of files that every page of the site
// shares (folder.js), or replays a key script.
//
//   PROGRAM.html              the program with the keyboard, on the folder
//   PROGRAM.html?scale=N      the screen N times its size (1 to 8; else the
//                             largest whole factor that fits, or on a narrow
//                             screen the largest that keeps every cell alike)
//   PROGRAM.html#keys=SCRIPT  the key script (URL-encoded) on its virtual clock, as the
//                             scripted mode runs it; data-exit on the canvas when it ends
//   PROGRAM.html#keys.z=DATA  the same, the script compressed (deflate-raw, base64url)
//   ...?speed=N#keys=SCRIPT   the same run, shown at N times the pace of its clock
//
// A live run is recorded as it goes (screen/record), and the page offers
// the address that replays it: the shorter of the two forms.
//
// Keys reach the program only while its screen has the focus; Tab and
// Shift+Tab move the focus on, as on any page.
import { browserStorage, Folder, plainName } from './folder.js';
import { characterName, codePage } from './cp437.js';

// The text of the address's #keys=; a % that starts no escape stays as it is.
function addressText(encoded) {
  try {
    return decodeURIComponent(encoded);
  } catch {
    return encoded;
  }
}

// ---- Key scripts in addresses: plain, or compressed ------------------------

// No script of keys needs more; the native programs refuse longer ones too.
const longestScript = 1 << 20;

function base64url(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}
function fromBase64url(text) {
  const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  return Uint8Array.from(binary, c => c.charCodeAt(0));
}

async function deflated(text) {
  const stream = new Blob([new TextEncoder().encode(text)]).stream().pipeThrough(new CompressionStream('deflate-raw'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// The script of a #keys.z= address; an error for one that is no such
// script, or that would unpack to more than a script may hold.
async function inflated(data) {
  const reader = new Blob([fromBase64url(data)]).stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
  const parts = [];
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    size += value.length;
    if (size > longestScript) {
      reader.cancel();
      throw new Error('it is longer than 1 MiB');
    }
    parts.push(value);
  }
  return new TextDecoder('utf-8', { fatal: true }).decode(await new Blob(parts).arrayBuffer());
}

// The script of this page's address: '' for none, null for one that cannot be read.
async function scriptOfAddress(hash) {
  if (hash.startsWith('#keys=')) return addressText(hash.slice(6));
  if (!hash.startsWith('#keys.z=')) return '';
  try {
    return await inflated(hash.slice(8));
  } catch (error) {
    addressFault = `The key script of the address cannot be read: ${error.message || error}.`;
    return null;
  }
}
let addressFault = '';

// The address of this page that replays `script`, at `speed` (0: at once):
// #keys= and the script, or #keys.z= and the script compressed, whichever
// is shorter.
async function scriptAddress(script, speed) {
  const q = new URLSearchParams(location.search);
  if (speed) q.set('speed', speed); else q.delete('speed');
  const search = q.toString();
  const plain = '#keys=' + encodeURIComponent(script);
  const packed = plain.length > 200 ? '#keys.z=' + base64url(await deflated(script)) : plain;
  return location.origin + location.pathname + (search ? '?' + search : '') + (packed.length < plain.length ? packed : plain);
}

const $ = id => document.getElementById(id);
const config = JSON.parse($('program').textContent);
const cp437 = codePage(JSON.parse($('code-page').textContent));
const query = new URLSearchParams(location.search);
let addressScript = ''; // read from the address as the page opens
const canvas = $('screen');
const typing = $('type-keys');

// ---- The folder: file names and their bytes ------------------------------

const { storage, lasting } = browserStorage();
const folder = new Folder(storage);
let shown = new Map(); // the folder as the page shows it: name -> {bytes, stamp}

async function samples() {
  const names = await (await fetch('sample/index.json')).json();
  const files = [];
  for (const n of names) files.push([n, new Uint8Array(await (await fetch('sample/' + n)).arrayBuffer())]);
  return files;
}

function download(name, bytes, text, asText) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(new Blob([bytes], { type: asText ? 'text/plain;charset=utf-8' : 'application/octet-stream' }));
  a.download = name;
  a.textContent = text;
  a.setAttribute('aria-label', asText ? `${name} as UTF-8` : `download ${name}`);
  if (asText) a.title = `${name} as UTF-8 text, for an editor of today (the file itself is in code page 437)`;
  return a;
}
const downloads = (name, bytes) => [download(name, bytes, 'download'), ' ', download(name, cp437.toUtf8(bytes), 'as UTF-8', true)];

function button(text, action, label) {
  const b = document.createElement('button');
  b.type = 'button';
  b.textContent = text;
  if (label) b.setAttribute('aria-label', label);
  b.addEventListener('click', action);
  return b;
}

let storageNote = '';
function note(text) {
  storageNote = text;
  showFolder();
}

// Puts a file, saying so when the browser had no room for it.
function putFile(name, bytes) {
  if (!folder.put(name, bytes)) noteUnkept([name]);
  showFolder();
}
function noteUnkept(names) {
  note(`The browser's storage for this site is full (of other data: the folder itself holds ${kilobytes(folder.size())}), ` +
       `so ${names.join(', ')} ${names.length > 1 ? 'are' : 'is'} kept in this page only, until it is left.`);
}
const kilobytes = n => `${Math.max(1, Math.round(n / 1024))} KB`;

// An upload: text of today (UTF-8) stored in the code page, other files as they are.
async function upload(name, file) {
  const stored = cp437.fromUpload(new Uint8Array(await file.arrayBuffer()));
  if (stored.refused) {
    note(`${file.name} is not stored: ${stored.refused.map(characterName).join(', ')} ` +
         `${stored.refused.length > 1 ? 'are' : 'is'} not in code page 437, the code page of the programs' files.`);
    return;
  }
  storageNote = stored.converted ? `${file.name} was UTF-8 text: it is stored as ${name} in code page 437.` : '';
  putFile(name, stored.bytes);
}

function uploadButton(label, replace, onFiles) {
  const input = document.createElement('input');
  input.type = 'file';
  input.hidden = true;
  if (replace) input.dataset.replace = replace;
  else input.multiple = true;
  input.addEventListener('change', async () => {
    await onFiles([...input.files]);
    input.value = '';
  });
  return [button(label, () => input.click(), replace ? `upload a file in place of ${replace}` : undefined), input];
}

function showFolder() {
  shown = folder.read();
  const body = $('files').tBodies[0];
  body.replaceChildren();
  for (const [name, { bytes }] of shown) {
    const row = body.insertRow();
    row.dataset.file = name;
    row.insertCell().textContent = name;
    row.insertCell().textContent = bytes.length;
    const actions = row.insertCell();
    actions.append(button('edit', () => edit(name), `edit ${name}`), ' ', ...uploadButton('upload', name, files => upload(name, files[0])),
                   ' ', ...downloads(name, bytes), ' ', button('remove', () => {
                     folder.remove(name);
                     showFolder();
                   }, `remove ${name}`));
  }
  const reads = config.reads || [], missing = reads.filter(n => !shown.has(n));
  $('folder-note').textContent =
    (reads.length ? `${config.name} reads ${reads.join(', ')}` : `${config.name} reads no file`) +
    (config.writes ? ` and writes ${config.writes.join(', ')}.` : '.') +
    (missing.length ? ` Missing here: ${missing.join(', ')}.` : '') +
    (config.note ? ' ' + config.note : '') +
    (folder.spoilt.length ? ` ${folder.spoilt.join(', ')} could not be read back from the browser and ${folder.spoilt.length > 1 ? 'are' : 'is'} left out.` : '') +
    (lasting ? '' : ' This browser keeps no files for the site: the folder lasts as long as the page.') +
    (storageNote ? ' ' + storageNote : '');
  if (editing && !$('editor').hidden) noteEditedElsewhere();
}

// ---- The editor: a file as the program reads it, in code page 437 --------

let editing = null; // {name, stamp}: the file and the stamp it had when opened

function edit(name) {
  const file = shown.get(name);
  editing = { name, stamp: file.stamp };
  $('editing').textContent = name;
  $('edit-text').value = cp437.toText(file.bytes);
  $('edit-note').textContent = '';
  $('editor').hidden = false;
  $('edit-text').focus();
}

function noteEditedElsewhere() {
  const now = folder.stampOf(editing.name);
  if (now === editing.stamp) return;
  $('edit-note').textContent = now === null
    ? `${editing.name} was removed in another page; Save makes it again.`
    : `${editing.name} was changed in another page since it was opened here: Save replaces that change, Cancel keeps it.`;
}

$('save').addEventListener('click', () => {
  const old = shown.get(editing.name);
  const stored = cp437.fromText($('edit-text').value, cp437.lineEndOf(old ? old.bytes : new Uint8Array()));
  if (stored.refused) {
    $('edit-note').textContent = `Not saved: ${stored.refused.map(characterName).join(', ')} ` +
      `${stored.refused.length > 1 ? 'are' : 'is'} not in code page 437, the code page of the programs' files.`;
    return;
  }
  $('editor').hidden = true;
  putFile(editing.name, stored.bytes);
  editing = null;
});
$('cancel').addEventListener('click', () => {
  $('editor').hidden = true;
  editing = null;
});
$('add-file').append(...uploadButton('Add a file of your own', null, async files => {
  for (const f of files) if (plainName(f.name)) await upload(f.name, f);
}));
$('reset').addEventListener('click', async () => {
  storageNote = '';
  await folder.reset(samples);
  showFolder();
});
folder.watch(showFolder);

// ---- The screen: pictures, the cursor, the scale, its text ----------------

const cell = { width: 8, height: 16 };
const cursorRows = [13, 14]; // the PC's underline: scan lines 13 and 14 of the 16
const blinkMs = 267;
const tallest = config.graphics ? 480 : 400; // the room kept for the screen, so that nothing moves when graphics opens

const screen = {
  context: canvas ? canvas.getContext('2d') : null,
  picture: null,           // the ImageData last shown
  cursor: null,            // {column, row, ink} in text mode
  blinkOn: false,
  blinkTimer: 0,
  text: '',                // the 25 rows as the scripted mode's .txt has them
  stillTimer: 0,

  showPicture(rgb, width, height) {
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      fitScale();
    }
    const picture = new ImageData(width, height);
    const rgba = picture.data;
    for (let i = 0, j = 0; i < rgb.length; i += 3, j += 4) {
      rgba[j] = rgb[i];
      rgba[j + 1] = rgb[i + 1];
      rgba[j + 2] = rgb[i + 2];
      rgba[j + 3] = 255;
    }
    this.picture = picture;
    this.context.putImageData(picture, 0, 0);
    if (this.cursor && this.blinkOn) this.drawCursor(true);
  },

  // Column 0: no cursor (the graphics screen, or the run's end).
  showCursor(column, row, ink) {
    const same = this.cursor && this.cursor.column === column && this.cursor.row === row && this.cursor.ink === ink;
    if (same) return;
    if (this.cursor) this.drawCursor(false);
    this.cursor = column > 0 ? { column, row, ink } : null;
    clearInterval(this.blinkTimer);
    this.blinkTimer = 0;
    if (!this.cursor) return;
    this.blinkOn = true;
    this.drawCursor(true);
    this.blinkTimer = setInterval(() => {
      this.blinkOn = !this.blinkOn;
      this.drawCursor(this.blinkOn);
    }, blinkMs);
  },

  // The underline drawn in the ink of the cell's foreground, or the cell's
  // own pixels put back.
  drawCursor(on) {
    if (!this.cursor || !this.picture) return;
    const x = (this.cursor.column - 1) * cell.width, y = (this.cursor.row - 1) * cell.height;
    if (on) {
      this.context.fillStyle = vgaColour(this.cursor.ink);
      this.context.fillRect(x, y + cursorRows[0], cell.width, cursorRows.length);
    } else {
      this.context.putImageData(this.picture, 0, 0, x, y + cursorRows[0], cell.width, cursorRows.length);
    }
  },

  // The screen's text, for reading and copying. A screen reader hears it
  // once the screen has stood still a moment (an animation says nothing).
  showText(text) {
    if (text === this.text) return;
    this.text = text;
    $('screen-text').textContent = text;
    clearTimeout(this.stillTimer);
    this.stillTimer = setTimeout(() => this.sayText(), 700);
  },
  // Said without the blanks that end its rows and the empty rows below.
  sayText() {
    clearTimeout(this.stillTimer);
    $('screen-said').textContent = this.text.replace(/ +$/gm, '').replace(/\n+$/, '');
  },
};

const vga = ['000000', '0000AA', '00AA00', '00AAAA', 'AA0000', 'AA00AA', 'AA5500', 'AAAAAA',
             '555555', '5555FF', '55FF55', '55FFFF', 'FF5555', 'FF55FF', 'FFFF55', 'FFFFFF'];
function vgaColour(i) { return '#' + vga[i & 15]; }

// CSS pixels a screen pixel: ?scale=N (1-8), else the largest whole factor
// that fits the window; where not even 1 fits, the largest at which every
// 8x16 cell is a whole number of the device's pixels, so that every
// character is drawn alike and the screen is never cut.
const largestScale = 8;
function screenScale() {
  const asked = parseInt(query.get('scale'), 10);
  if (asked >= 1) return Math.min(asked, largestScale);
  const width = document.querySelector('main').clientWidth, height = window.innerHeight - 16;
  const whole = Math.floor(Math.min(width / 640, height / tallest));
  if (whole >= 1) return Math.min(whole, largestScale);
  const dpr = window.devicePixelRatio || 1;
  const cellPixels = Math.max(1, Math.floor(Math.min(width * dpr / 80, height * dpr * cell.width / tallest)));
  return cellPixels / cell.width / dpr;
}

function fitScale() {
  if (!canvas) return;
  const scale = screenScale();
  canvas.style.width = canvas.width * scale + 'px';
  canvas.style.height = canvas.height * scale + 'px';
  const box = $('screen-box');
  box.style.width = 640 * scale + 'px';
  box.style.height = tallest * scale + 'px';
  // Below one device pixel a screen pixel, rows would be dropped: smoothed instead.
  canvas.classList.toggle('smooth', scale * (window.devicePixelRatio || 1) < 1);
  canvas.dataset.scale = scale;
}
window.addEventListener('resize', fitScale);

if ($('copy-text')) {
  $('copy-text').addEventListener('click', async () => {
    try {
      await navigator.clipboard.writeText(screen.text);
      $('copy-note').textContent = 'copied';
    } catch {
      // No clipboard here: the text is selected, for Ctrl+C.
      $('text-box').open = true;
      getSelection().selectAllChildren($('screen-text'));
      $('copy-note').textContent = 'selected: Ctrl+C copies it';
    }
    setTimeout(() => { $('copy-note').textContent = ''; }, 3000);
  });
}

// ---- Keys: the keyboard, the key buttons and a phone's keyboard ------------

const namedKeys = {
  Enter: 'Enter', Escape: 'Esc', Backspace: 'Backspace', ' ': 'Space',
  ArrowUp: 'Up', ArrowDown: 'Down', ArrowLeft: 'Left', ArrowRight: 'Right',
  Home: 'Home', End: 'End', PageUp: 'PgUp', PageDown: 'PgDn', Insert: 'Ins', Delete: 'Del',
  F1: 'F1', F2: 'F2', F3: 'F3', F4: 'F4', F5: 'F5', F6: 'F6', F7: 'F7', F8: 'F8', F9: 'F9', F10: 'F10',
};

// The token of one typed character: '#' starts a comment and '"' a text in
// the script language, so those go by code.
const characterToken = c => (c === ' ' ? 'Space' : c === '#' || c === '"' ? 'code:' + c.charCodeAt(0) : c);

// The token of a key press, or null for a key the programs do not get.
function keyToken(event) {
  if (event.altKey || event.metaKey) return null;
  if (event.ctrlKey) {
    if (event.key === 'F4') return 'Ctrl+F4';
    if (/^[a-zA-Z]$/.test(event.key)) return 'code:' + (event.key.toUpperCase().charCodeAt(0) - 64);
    return null;
  }
  if (namedKeys[event.key]) return namedKeys[event.key];
  if ([...event.key].length !== 1) return null;
  return characterToken(event.key);
}

const input = {
  keys: [],
  ctrlBreak: false,
  wake: null,        // settles the wait for input, if one is pending
  // Keys go to a run that reads the page's keys; otherwise the browser keeps them.
  get open() { return run.active && !run.script; },
  push(token) {
    if (!this.open) return;
    this.keys.push(token);
    this.settle();
  },
  pushBreak() {
    if (!this.open) return;
    this.ctrlBreak = true;
    this.settle();
  },
  settle() {
    if (this.wake) this.wake();
  },
};

// While the screen (or the phone's keyboard) has the focus, every key but
// Tab and Shift+Tab goes to the program.
document.addEventListener('keydown', event => {
  if (!canvas || !input.open || (event.target !== canvas && event.target !== typing)) return;
  if (event.key === 'Tab' && !event.ctrlKey && !event.altKey && !event.metaKey) return;
  const ctrlBreak = event.ctrlKey && (event.code === 'Pause' || event.key === 'Pause' || event.key === 'Cancel');
  if (ctrlBreak) {
    input.pushBreak();
    event.preventDefault();
    return;
  }
  const token = keyToken(event);
  if (token === null) return;
  input.push(token);
  event.preventDefault();
});

// A phone's keyboard types into a field of its own, which stays empty:
// what it would insert goes to the program instead.
if (typing) {
  typing.addEventListener('beforeinput', event => {
    event.preventDefault();
    if (event.inputType === 'deleteContentBackward') input.push('Backspace');
    else if (event.inputType === 'insertLineBreak' || event.inputType === 'insertParagraph') input.push('Enter');
    else if (event.data) for (const c of event.data) input.push(characterToken(c));
  });
  // What a keyboard put in without a beforeinput (an older one) goes the same way.
  typing.addEventListener('input', () => {
    for (const c of typing.value) input.push(characterToken(c));
    typing.value = '';
  });
  $('keyboard').addEventListener('click', () => typing.focus());
}

for (const b of document.querySelectorAll('#buttons button[data-key]')) {
  b.addEventListener('mousedown', event => event.preventDefault()); // the keyboard stays where it was
  b.addEventListener('click', () => input.push(b.dataset.key));
}
if ($('break')) {
  $('break').addEventListener('mousedown', event => event.preventDefault());
  $('break').addEventListener('click', () => input.pushBreak());
}

// What the hint above the screen says: where the keys go, and the way out.
function showHint() {
  const hint = $('screen-hint');
  if (!hint) return;
  const typingThere = document.activeElement === canvas || document.activeElement === typing;
  hint.textContent = !input.open
    ? ''
    : matchMedia('(pointer: coarse)').matches
      ? 'Tap the keys below the screen; ⌨ brings up the keyboard for letters and digits.'
      : typingThere
      ? 'The program has the keyboard. Tab or Shift+Tab leaves the screen; the Tab button gives the program a Tab.'
      : 'Click the screen or Tab to it to type to the program; on a touch screen, use the keys below it ' +
        '(⌨ brings up the keyboard for letters and digits).';
  hint.classList.toggle('active', typingThere && input.open);
}
for (const e of ['focusin', 'focusout']) document.addEventListener(e, () => setTimeout(showHint));

// ---- The page object the program calls (screen/web/page.cpp) ---------------

// Calls `settle` at the absolute deadline on performance.now(), never
// before it (a timer that fires early is set again for the rest). Returns
// the function that cancels it.
function timerTo(deadline, settle) {
  let id = 0;
  const check = () => {
    const left = deadline - performance.now();
    if (left <= 0) settle();
    else id = setTimeout(check, left);
  };
  check();
  return () => clearTimeout(id);
}

const turns = new MessageChannel();
const turnWaiters = [];
turns.port1.onmessage = () => turnWaiters.shift()();

const page = {
  program: config.name,
  get keyScript() { return run.script; },
  replaySpeed: Number(query.get('speed')) || 0,
  showPicture: (rgb, w, h) => screen.showPicture(rgb, w, h),
  showCursor: (c, r, ink) => screen.showCursor(c, r, ink),
  showText: text => screen.showText(text),
  waitForInput(deadline) {
    return new Promise(resolve => {
      let cancel = () => {};
      const done = arrived => {
        cancel();
        input.wake = null;
        resolve(arrived);
      };
      if (input.keys.length || input.ctrlBreak) return done(true);
      input.wake = () => done(true);
      if (Number.isFinite(deadline)) cancel = timerTo(deadline, () => done(false));
    });
  },
  sleepUntil(deadline) {
    return new Promise(resolve => timerTo(deadline, resolve));
  },
  giveTurn() {
    return new Promise(resolve => {
      turnWaiters.push(resolve);
      turns.port2.postMessage(0);
    });
  },
  peekKeys: () => input.keys,
  dropKey: () => input.keys.shift(),
  takeBreak() {
    const b = input.ctrlBreak;
    input.ctrlBreak = false;
    return b;
  },
  reportEnd(status, message) {
    run.message = message;
    run.reported = status;
  },
  recorded(kept, rest) {
    run.recording = run.recording.slice(0, kept) + rest;
    share.update(run.recording);
  },
};

// ---- Sharing a live run: the address that replays it ------------------------

const share = {
  shown: 0, // which update the link shows; a later one wins
  made: 0,
  // The link follows the recording, a little behind a fast typist.
  update(script) {
    const made = ++this.made;
    clearTimeout(this.timer);
    this.timer = setTimeout(() => this.show(script, made), run.active ? 150 : 0);
  },
  async show(script, made) {
    if (!$('share')) return;
    const [address, watched] = await Promise.all([scriptAddress(script, 0), scriptAddress(script, 1)]);
    if (made < this.shown) return;
    this.shown = made;
    $('share-link').href = address;
    $('share-watch').href = watched;
    $('share').hidden = false;
  },
  hide() {
    clearTimeout(this.timer);
    this.shown = ++this.made;
    if ($('share')) $('share').hidden = true;
  },
};
if ($('share-copy')) {
  $('share-copy').addEventListener('click', async () => {
    // The address of the whole recording so far, not one a moment behind.
    const address = await scriptAddress(run.recording, 0);
    try {
      await navigator.clipboard.writeText(address);
      $('share-note').textContent = 'copied';
    } catch {
      $('share-note').textContent = 'no clipboard here: the link above is the address';
    }
    setTimeout(() => { $('share-note').textContent = ''; }, 3000);
  });
}

// ---- A run ----------------------------------------------------------------

// `next`: a replay asked for while a run went on, started once that run ends.
const run = { active: false, script: '', message: '', reported: null, next: null, recording: '' };
const workDir = '/work';

// The program's WebAssembly is compiled once, as the page opens; every run
// makes a fresh instance of it.
let compiled = null;
function compiledProgram() {
  const url = config.name + '.wasm';
  compiled ||= WebAssembly.compileStreaming(fetch(url))
    .catch(() => fetch(url).then(r => r.arrayBuffer()).then(bytes => WebAssembly.compile(bytes)));
  return compiled;
}

function setStatus(text) { $('status').textContent = text; }

// Starts a run: with the page's keys, or replaying `script`.
function start(script) {
  if (run.active) return;
  Object.assign(run, { active: true, script, message: '', reported: null, recording: '' });
  share.hide();
  input.keys = [];
  input.ctrlBreak = false;
  $('run').disabled = true;
  $('message').hidden = true;
  $('written').hidden = true;
  if ($('start')) $('start').hidden = true;
  if (canvas) {
    delete canvas.dataset.exit;
    canvas.focus();
  }
  delete $('status').dataset.exit;
  setStatus(script ? 'replaying the key script' : 'running');
  showHint();
  // The folder as it is now, not as this page last showed it.
  const before = folder.read();
  const output = [];
  const settings = {
    page,
    print: () => {},
    printErr: () => {},
    instantiateWasm(imports, receive) {
      compiledProgram()
        .then(module => WebAssembly.instantiate(module, imports).then(instance => receive(instance, module)))
        .catch(error => finish(settings, null, before, output, 'the program could not be loaded: ' + error));
      return {};
    },
    preRun: [module => {
      // Standard output as bytes, exactly; no standard input.
      module.FS.init(() => null, c => { if (c !== null) output.push(c); }, () => {});
      module.FS.mkdir(workDir);
      for (const [name, { bytes }] of before) module.FS.writeFile(workDir + '/' + name, bytes);
      module.FS.chdir(workDir);
    }],
    onAbort: what => finish(settings, null, before, output, 'the program stopped: ' + what),
  };
  window.dvanast_program(settings)
    .then(module => {
      module._umask(0o022); // as a shell starts a program (emscripten's own is 0777)
      return module.ccall('main', 'number', [], [], { async: true });
    })
    .then(status => finish(settings, status, before, output),
          error => finish(settings, null, before, output, 'the program stopped: ' + error));
}

function finish(settings, status, before, output, failure) {
  if (!run.active) return;
  run.active = false;
  if (canvas) {
    screen.showCursor(0, 0, 0);
    screen.sayText(); // the screen stands still for good
  }
  input.settle();
  let back = { written: [], removed: [], conflicts: [], unkept: [] };
  const after = new Map();
  try {
    const FS = settings.FS;
    for (const name of FS.readdir(workDir))
      if (FS.isFile(FS.stat(workDir + '/' + name).mode)) after.set(name, FS.readFile(workDir + '/' + name));
    back = folder.writeBack(before, after);
  } catch (error) {
    failure = failure || 'the files of the run cannot be read: ' + error;
  }
  if (run.recording) share.update(run.recording);
  const exit = failure ? 'failed' : String(status);
  if (canvas) canvas.dataset.exit = exit;
  $('status').dataset.exit = exit;
  const text = new TextDecoder('latin1').decode(new Uint8Array(output));
  if ($('output')) $('output').textContent = text;
  setStatus(failure ? 'the run failed' : `ended with status ${status}` + (status === 124 ? ' (the key script ran out)' : ''));
  const message = failure || run.message;
  $('message').textContent = message;
  $('message').hidden = !message;
  showWritten(back, after);
  if (back.unkept.length) noteUnkept(back.unkept);
  showFolder();
  showHint();
  $('run').textContent = 'Run again';
  $('run').disabled = false;
  if (run.next !== null) {
    const script = run.next;
    run.next = null;
    start(script);
  }
}

// The files the run wrote: each to download and to read, as the program
// reads it; one that another page changed meanwhile is not saved over that
// change, and is offered here only.
function showWritten(back, after) {
  const list = $('written-files');
  list.replaceChildren();
  for (const name of back.written) {
    const bytes = after.get(name);
    const item = document.createElement('li');
    item.dataset.file = name;
    item.append(`${name} (${bytes.length} bytes) `, ...downloads(name, bytes));
    if (back.conflicts.includes(name)) {
      item.classList.add('conflict');
      item.append(document.createElement('br'),
                  `Not saved in the folder: ${name} was changed in another page while the run went on, and that change is kept. ` +
                  'The run\'s copy is here to download.');
    }
    const view = document.createElement('details');
    view.open = config.screen === false;
    const summary = document.createElement('summary');
    summary.textContent = 'its text';
    const pre = document.createElement('pre');
    pre.className = 'file-text';
    pre.textContent = cp437.toText(bytes);
    view.append(summary, pre);
    item.append(view);
    list.append(item);
  }
  for (const name of back.removed) {
    const item = document.createElement('li');
    item.dataset.file = name;
    item.textContent = back.conflicts.includes(name)
      ? `${name} was removed by the run, but changed in another page meanwhile: that change is kept.`
      : `${name} was removed by the run.`;
    list.append(item);
  }
  $('written').hidden = list.children.length === 0;
}

$('run').addEventListener('click', () => start(addressScript));
if ($('start')) $('start').addEventListener('click', () => start(addressScript));

// The key script box: the address of a script, to share it; Replay runs it
// here at once.
function setUpScriptBox() {
  if (!$('script-box')) return;
  const box = $('script-text');
  // The box gets the address's script, and the addresses are made, while
  // it is open only: a long script's would cost its replay a good part of
  // a second at every start (a megabyte of text laid out, encoded twice).
  let filled = false;
  const links = async () => {
    if (!$('script-box').open) return;
    if (!filled) box.value = addressScript;
    filled = true;
    const script = box.value;
    const [address, watched] = await Promise.all([scriptAddress(script, 0), scriptAddress(script, 1)]);
    if (box.value !== script) return; // typed on meanwhile: a later call sets them
    $('script-link').href = address;
    $('script-watch').href = watched;
  };
  $('script-box').open = addressScript !== '' && addressScript.length < 10000;
  // Typed text is the box's own: the address's script never overwrites it.
  box.addEventListener('input', () => { filled = true; links(); });
  $('script-box').addEventListener('toggle', links);
  links();
  // A run that takes the page's keys is ended first by a Ctrl+Break; a
  // replay that goes on is let end.
  $('replay').addEventListener('click', () => {
    if (!filled) links();
    if (!run.active) return start(box.value);
    run.next = box.value;
    input.pushBreak();
  });
}
// Another script in the address is another run.
window.addEventListener('hashchange', () => location.reload());

(async () => {
  compiledProgram();
  const script = await scriptOfAddress(location.hash);
  addressScript = script || '';
  setUpScriptBox();
  await folder.ensure(samples);
  showFolder();
  fitScale();
  if (script === null) {
    setStatus('not started');
    $('message').textContent = addressFault;
    $('message').hidden = false;
  } else if (addressScript || !(config.reads && config.reads.length)) {
    start(addressScript);
  } else {
    setStatus(`not started: Run starts it on the files of the folder (${config.reads.join(', ')}), which can be edited first`);
  }
})();
