// The page of one program: runs it (PROGRAM.js, a fresh instance for every
// run) on the page's canvas with the keyboard and the buttons, in a folder
// of files that the page keeps, or replays a key script from the address.
//
//   PROGRAM.html              the program with the keyboard, on the folder
//   PROGRAM.html?scale=N      the screen scaled N times (else the largest whole factor that fits)
//   PROGRAM.html#keys=SCRIPT  the key script (URL-encoded) on its virtual clock, as the
//                             scripted mode runs it; data-exit on the canvas when it ends
//   ...?speed=N#keys=SCRIPT   the same run, shown at N times the pace of its clock
//
// The folder is one for the whole site, kept in the browser (localStorage),
// so a file one program writes is there for the next, as in a folder on the
// machine (film_fees writes the kfilmy.txt that film_counts reads). A fresh
// browser starts with the sample files.
'use strict';

// The text of the address's #keys=; a % that starts no escape stays as it is.
function addressText(encoded) {
  try {
    return decodeURIComponent(encoded);
  } catch {
    return encoded;
  }
}

const config = JSON.parse(document.getElementById('program').textContent);
const query = new URLSearchParams(location.search);
const keyScript = location.hash.startsWith('#keys=') ? addressText(location.hash.slice(6)) : '';
const canvas = document.getElementById('screen');
const $ = id => document.getElementById(id);

// ---- The folder: file names and their bytes ------------------------------

const folderKey = 'dvanast.folder';

const folder = {
  files: new Map(),
  load() {
    // A folder this page cannot read (none yet, or spoilt) starts again from the samples.
    try {
      const stored = Object.entries(JSON.parse(localStorage.getItem(folderKey)));
      this.files = new Map(stored.filter(([n]) => plainName(n)).map(([n, b64]) => [n, fromBase64(b64)]));
      return true;
    } catch {
      return false;
    }
  },
  // False when the browser keeps no folder this large: it then lasts as
  // long as the page.
  save() {
    const plain = {};
    for (const [n, bytes] of this.files) plain[n] = toBase64(bytes);
    try {
      localStorage.setItem(folderKey, JSON.stringify(plain));
      this.kept = true;
    } catch {
      this.kept = false;
    }
    return this.kept;
  },
  kept: true,
  async reset() {
    const names = await (await fetch('sample/index.json')).json();
    this.files = new Map();
    for (const n of names) this.files.set(n, new Uint8Array(await (await fetch('sample/' + n)).arrayBuffer()));
    this.save();
  },
};

function toBase64(bytes) {
  let s = '';
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(s);
}
function fromBase64(text) {
  return Uint8Array.from(atob(text), c => c.charCodeAt(0));
}

// Bytes shown for editing one character each (the files are plain ASCII
// text with CR LF line ends); the line ends are put back as the file had them.
function bytesToText(bytes) {
  let s = '';
  for (const b of bytes) s += String.fromCharCode(b);
  return s.replace(/\r\n/g, '\n');
}
function textToBytes(text, crlf) {
  const s = crlf ? text.replace(/\r?\n/g, '\r\n') : text;
  return Uint8Array.from(s, c => (c.charCodeAt(0) < 256 ? c.charCodeAt(0) : 63));
}

function download(name, bytes) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  a.download = name;
  a.textContent = 'download';
  return a;
}

function button(text, action) {
  const b = document.createElement('button');
  b.type = 'button';
  b.textContent = text;
  b.addEventListener('click', action);
  return b;
}

function showFolder() {
  const body = $('files').tBodies[0];
  body.replaceChildren();
  for (const [name, bytes] of [...folder.files].sort(([a], [b]) => a.localeCompare(b))) {
    const row = body.insertRow();
    row.dataset.file = name;
    row.insertCell().textContent = name;
    row.insertCell().textContent = bytes.length;
    const actions = row.insertCell();
    actions.append(button('edit', () => edit(name)), ' ');
    const replace = document.createElement('label');
    replace.className = 'upload';
    replace.textContent = 'upload';
    const input = document.createElement('input');
    input.type = 'file';
    input.dataset.replace = name;
    input.addEventListener('change', async () => {
      if (input.files.length) putFile(name, new Uint8Array(await input.files[0].arrayBuffer()));
    });
    replace.append(input);
    actions.append(replace, ' ', download(name, bytes), ' ', button('remove', () => {
      folder.files.delete(name);
      folder.save();
      showFolder();
    }));
  }
  const reads = config.reads || [], missing = reads.filter(n => !folder.files.has(n));
  $('folder-note').textContent =
    (reads.length ? `${config.name} reads ${reads.join(', ')}` : `${config.name} reads no file`) +
    (config.writes ? ` and writes ${config.writes.join(', ')}.` : '.') +
    (missing.length ? ` Missing here: ${missing.join(', ')}.` : '') +
    (config.note ? ' ' + config.note : '') +
    (folder.kept ? '' : ' The folder is too large for this browser to keep: it lasts until the page is left.');
}

// A file of the folder has a plain name: no folder in it.
const plainName = name => name !== '' && name !== '.' && name !== '..' && !/[/\\]/.test(name);

function putFile(name, bytes) {
  folder.files.set(name, bytes);
  folder.save();
  showFolder();
}

let editing = null;
function edit(name) {
  editing = name;
  $('editing').textContent = name;
  $('edit-text').value = bytesToText(folder.files.get(name));
  $('editor').hidden = false;
  $('edit-text').focus();
}
$('save').addEventListener('click', () => {
  const old = folder.files.get(editing) || new Uint8Array();
  const crlf = old.length === 0 || bytesToText(old).length !== old.length || !old.includes(10);
  putFile(editing, textToBytes($('edit-text').value, crlf));
  $('editor').hidden = true;
});
$('cancel').addEventListener('click', () => { $('editor').hidden = true; });
$('add-file').addEventListener('change', async event => {
  for (const f of event.target.files)
    if (plainName(f.name)) folder.files.set(f.name, new Uint8Array(await f.arrayBuffer()));
  event.target.value = '';
  folder.save();
  showFolder();
});
$('reset').addEventListener('click', async () => {
  await folder.reset();
  showFolder();
});

// ---- The screen: pictures, the cursor, the scale ---------------------------

const cell = { width: 8, height: 16 };
const cursorRows = [13, 14]; // the PC's underline: scan lines 13 and 14 of the 16
const blinkMs = 267;

const screen = {
  context: canvas ? canvas.getContext('2d') : null,
  picture: null,           // the ImageData last shown
  cursor: null,            // {column, row, ink} in text mode
  blinkOn: false,
  blinkTimer: 0,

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
};

const vga = ['000000', '0000AA', '00AA00', '00AAAA', 'AA0000', 'AA00AA', 'AA5500', 'AAAAAA',
             '555555', '5555FF', '55FF55', '55FFFF', 'FF5555', 'FF55FF', 'FFFF55', 'FFFFFF'];
function vgaColour(i) { return '#' + vga[i & 15]; }

// A whole factor: ?scale=N, else the largest that fits the window.
function fitScale() {
  if (!canvas) return;
  let scale = parseInt(query.get('scale'), 10);
  if (!(scale >= 1)) {
    const room = canvas.parentElement.clientWidth;
    const height = window.innerHeight - 120;
    scale = Math.max(1, Math.min(Math.floor(room / canvas.width), Math.floor(height / canvas.height)));
  }
  canvas.style.width = canvas.width * scale + 'px';
  canvas.style.height = canvas.height * scale + 'px';
}
window.addEventListener('resize', fitScale);

// ---- Keys: the keyboard and the buttons, as key script tokens -------------

const namedKeys = {
  Enter: 'Enter', Escape: 'Esc', Backspace: 'Backspace', Tab: 'Tab', ' ': 'Space',
  ArrowUp: 'Up', ArrowDown: 'Down', ArrowLeft: 'Left', ArrowRight: 'Right',
  Home: 'Home', End: 'End', PageUp: 'PgUp', PageDown: 'PgDn', Insert: 'Ins', Delete: 'Del',
  F1: 'F1', F2: 'F2', F3: 'F3', F4: 'F4', F5: 'F5', F6: 'F6', F7: 'F7', F8: 'F8', F9: 'F9', F10: 'F10',
};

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
  // '#' starts a comment and '"' a text in the script language: by code.
  if (event.key === '#' || event.key === '"') return 'code:' + event.key.charCodeAt(0);
  return event.key;
}

const input = {
  keys: [],
  ctrlBreak: false,
  wake: null,        // settles the wait for input, if one is pending
  // Keys go to a run that reads the page's keys; otherwise the browser keeps them.
  get open() { return run.active && !keyScript; },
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

document.addEventListener('keydown', event => {
  if (!canvas || !input.open || event.target.closest('textarea, input')) return;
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

for (const b of document.querySelectorAll('#buttons button[data-key]')) {
  b.addEventListener('mousedown', event => event.preventDefault()); // the keyboard stays where it was
  b.addEventListener('click', () => input.push(b.dataset.key));
}
if ($('break')) {
  $('break').addEventListener('mousedown', event => event.preventDefault());
  $('break').addEventListener('click', () => input.pushBreak());
}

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
  keyScript,
  replaySpeed: Number(query.get('speed')) || 0,
  showPicture: (rgb, w, h) => screen.showPicture(rgb, w, h),
  showCursor: (c, r, ink) => screen.showCursor(c, r, ink),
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
};

// ---- A run ----------------------------------------------------------------

const run = { active: false, message: '', reported: null };
const workDir = '/work';

function setStatus(text) { $('status').textContent = text; }

function start() {
  if (run.active) return;
  run.active = true;
  run.message = '';
  run.reported = null;
  input.keys = [];
  input.ctrlBreak = false;
  $('run').disabled = true;
  $('message').hidden = true;
  $('written').hidden = true;
  if (canvas) {
    delete canvas.dataset.exit;
    canvas.focus();
  }
  delete $('status').dataset.exit;
  setStatus(keyScript ? 'replaying the key script' : 'running');
  const before = new Map(folder.files);
  const output = [];
  const settings = {
    page,
    print: () => {},
    printErr: () => {},
    preRun: [module => {
      // Standard output as bytes, exactly; no standard input.
      module.FS.init(() => null, c => { if (c !== null) output.push(c); }, () => {});
      module.FS.mkdir(workDir);
      for (const [name, bytes] of before) module.FS.writeFile(workDir + '/' + name, bytes);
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
  if (canvas) screen.showCursor(0, 0, 0);
  input.settle();
  const written = [];
  try {
    const FS = settings.FS;
    for (const name of FS.readdir(workDir)) {
      if (!FS.isFile(FS.stat(workDir + '/' + name).mode)) continue;
      const bytes = FS.readFile(workDir + '/' + name);
      const old = before.get(name);
      if (!old || old.length !== bytes.length || old.some((b, i) => b !== bytes[i])) written.push(name);
      folder.files.set(name, bytes);
    }
    folder.save();
  } catch (error) {
    failure = failure || 'the files of the run cannot be read: ' + error;
  }
  const exit = failure ? 'failed' : String(status);
  if (canvas) canvas.dataset.exit = exit;
  $('status').dataset.exit = exit;
  const text = new TextDecoder('latin1').decode(new Uint8Array(output));
  if ($('output')) $('output').textContent = text;
  setStatus(failure ? 'the run failed' : `ended with status ${status}` + (status === 124 ? ' (the key script ran out)' : ''));
  const message = failure || run.message;
  $('message').textContent = message;
  $('message').hidden = !message;
  const list = $('written-files');
  list.replaceChildren();
  for (const name of written) {
    const item = document.createElement('li');
    item.dataset.file = name;
    item.append(name + ' (' + folder.files.get(name).length + ' bytes) ', download(name, folder.files.get(name)));
    list.append(item);
  }
  $('written').hidden = written.length === 0;
  showFolder();
  $('run').textContent = 'Run again';
  $('run').disabled = false;
}

$('run').addEventListener('click', start);

// The key script box: the address of a script, which the page then replays.
function scriptAddress(script, speed) {
  const q = new URLSearchParams(location.search);
  if (speed) q.set('speed', speed); else q.delete('speed');
  const search = q.toString();
  return location.pathname + (search ? '?' + search : '') + '#keys=' + encodeURIComponent(script);
}
if ($('script-box')) {
  const box = $('script-text');
  const links = () => {
    $('script-link').href = scriptAddress(box.value, 0);
    $('script-watch').href = scriptAddress(box.value, 1);
  };
  box.value = keyScript;
  $('script-box').open = Boolean(keyScript);
  box.addEventListener('input', links);
  links();
  $('replay').addEventListener('click', () => { location.href = scriptAddress(box.value, page.replaySpeed); });
}
// Another script in the address is another run.
window.addEventListener('hashchange', () => location.reload());

(async () => {
  if (!folder.load()) await folder.reset();
  showFolder();
  fitScale();
  if (keyScript) {
    start();
  } else if (!(config.reads && config.reads.length)) {
    start();
  }
})();
