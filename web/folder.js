// The folder that every page of the site shares, kept in the browser
// (localStorage): one entry a file, so that two pages open at once never
// write each other's files. Each entry holds the file's bytes and a stamp
// that changes whenever the file is written, so a run can tell whether a
// file it wrote was changed by another page while it went on.
//
//   dvanast.folder/NAME   {"stamp": "...", "bytes": "<base64>"}
//   dvanast.folder.made   the folder exists (a fresh browser gets the samples once)
//
// A file the browser has no room for (its storage for the site is full) is
// kept in this page only, as long as the page lasts.

const prefix = 'dvanast.folder/';
const madeKey = 'dvanast.folder.made';
const oldKey = 'dvanast.folder'; // the earlier layout: the whole folder in one entry

// A file of the folder has a plain name: no folder in it.
export const plainName = name => name !== '' && name !== '.' && name !== '..' && !/[/\\]/.test(name);

export function toBase64(bytes) {
  let s = '';
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(s);
}
function fromBase64(text) {
  return Uint8Array.from(atob(text), c => c.charCodeAt(0));
}

export const sameBytes = (a, b) => a.length === b.length && a.every((x, i) => x === b[i]);

const newStamp = () => Date.now().toString(36) + '.' + Math.random().toString(36).slice(2, 10);

// An entry read back: {bytes, stamp}, or null when it cannot be decoded.
function decodeEntry(text) {
  try {
    const { stamp, bytes } = JSON.parse(text);
    if (typeof stamp !== 'string' || typeof bytes !== 'string') return null;
    return { stamp, bytes: fromBase64(bytes) };
  } catch {
    return null;
  }
}

// A browser that keeps nothing (storage turned off) gets a folder in memory.
class MemoryStorage {
  #items = new Map();
  get length() { return this.#items.size; }
  key(i) { return [...this.#items.keys()][i] ?? null; }
  getItem(k) { return this.#items.has(k) ? this.#items.get(k) : null; }
  setItem(k, v) { this.#items.set(k, String(v)); }
  removeItem(k) { this.#items.delete(k); }
}

export function browserStorage() {
  try {
    localStorage.getItem(madeKey);
    return { storage: localStorage, lasting: true };
  } catch {
    return { storage: new MemoryStorage(), lasting: false };
  }
}

export class Folder {
  constructor(storage) {
    this.storage = storage;
    this.pageOnly = new Map(); // name -> {bytes, stamp}: no room in the browser
    this.spoilt = [];          // names whose entries could not be read back, at the last read
  }

  // Every file as it stands now: name -> {bytes, stamp}, sorted by name.
  // An entry that cannot be decoded is left out alone (and named in spoilt).
  read() {
    const files = new Map(), spoilt = [];
    for (let i = 0; i < this.storage.length; ++i) {
      const key = this.storage.key(i);
      if (!key || !key.startsWith(prefix)) continue;
      const name = key.slice(prefix.length);
      if (!plainName(name) || this.pageOnly.has(name)) continue;
      const entry = decodeEntry(this.storage.getItem(key));
      if (entry) files.set(name, entry);
      else spoilt.push(name);
    }
    for (const [name, entry] of this.pageOnly) files.set(name, entry);
    this.spoilt = spoilt.sort();
    return new Map([...files].sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0)));
  }

  // The stamp of `name` now, null when there is no such file.
  stampOf(name) {
    if (this.pageOnly.has(name)) return this.pageOnly.get(name).stamp;
    const entry = decodeEntry(this.storage.getItem(prefix + name));
    return entry ? entry.stamp : null;
  }

  // Writes the file; false when the browser had no room, and it is then
  // kept in this page only (its older copy, if any, is taken out of the
  // browser first to make room, and in any case never outlives it there).
  put(name, bytes) {
    const stamp = newStamp();
    const text = JSON.stringify({ stamp, bytes: toBase64(bytes) });
    for (const freeFirst of [false, true]) {
      try {
        if (freeFirst) this.storage.removeItem(prefix + name);
        this.storage.setItem(prefix + name, text);
        this.pageOnly.delete(name);
        return true;
      } catch {
      }
    }
    this.pageOnly.set(name, { stamp, bytes });
    return false;
  }

  remove(name) {
    this.pageOnly.delete(name);
    this.storage.removeItem(prefix + name);
  }

  // The bytes of all its files together.
  size() {
    let bytes = 0;
    for (const { bytes: b } of this.read().values()) bytes += b.length;
    return bytes;
  }

  // A fresh browser gets the sample files, once; a folder of the earlier
  // layout is taken over file by file.
  async ensure(samples) {
    if (this.storage.getItem(madeKey) !== null) return;
    let old = null;
    try {
      old = Object.entries(JSON.parse(this.storage.getItem(oldKey)));
    } catch {
    }
    let taken = 0;
    for (const [name, b64] of old || []) {
      try {
        if (plainName(name) && this.stampOf(name) === null) {
          this.put(name, fromBase64(b64));
          ++taken;
        }
      } catch {
      }
    }
    if (!taken) for (const [name, bytes] of await samples()) if (this.stampOf(name) === null) this.put(name, bytes);
    this.storage.removeItem(oldKey);
    try {
      this.storage.setItem(madeKey, '1');
    } catch {
    }
  }

  // Every file removed, the samples put back.
  async reset(samples) {
    const fresh = await samples();
    for (const name of [...this.read().keys(), ...this.spoilt]) this.remove(name);
    for (const [name, bytes] of fresh) this.put(name, bytes);
  }

  // A run's end: `before` is the folder as the run read it at its start,
  // `after` the files the run's folder holds at its end (name -> bytes).
  // Only the files the run wrote (made, changed or removed) are written
  // back, and each only if no other page wrote it meanwhile: a change made
  // elsewhere is never replaced by the run's copy, which is then a conflict.
  writeBack(before, after) {
    const result = { written: [], removed: [], conflicts: [], unkept: [] };
    for (const name of new Set([...before.keys(), ...after.keys()])) {
      const old = before.get(name), now = after.get(name);
      if (old && now && sameBytes(old.bytes, now)) continue;
      if (now) result.written.push(name);
      else result.removed.push(name);
      if (this.stampOf(name) !== (old ? old.stamp : null)) {
        result.conflicts.push(name);
      } else if (now) {
        if (!this.put(name, now)) result.unkept.push(name);
      } else {
        this.remove(name);
      }
    }
    return result;
  }

  // Calls `changed()` whenever another page changes the folder.
  watch(changed) {
    window.addEventListener('storage', event => {
      if (event.key === null || event.key.startsWith(prefix) || event.key === madeKey) changed();
    });
  }
}
