// The files' code page on the page: the programs read and write their files
// as code page 437 bytes (é is 130, a box line 196), so the editor, the
// uploads and the downloads turn those bytes into Unicode text and back
// with the same table as the screen (screen/model/cp437.cpp, handed to the
// page by site.py). A character that the code page does not have is never
// stored as something else: it is refused, by name.

const tab = 9, lineFeed = 10, carriageReturn = 13;
const nullSign = '\u2400'; // the editor's picture of a byte 0 (the screen shows it as a blank)

export function codePage(table) {
  const codeOf = new Map();
  for (let code = 1; code < 256; ++code) codeOf.set(table[code], code);
  codeOf.set(' ', 32);

  // The character of each byte as the program shows it; tabs stay tabs, and
  // in `raw` text line feeds, carriage returns and 0 stay themselves too.
  const character = (byte, raw) => {
    if (byte === tab || (raw && (byte === lineFeed || byte === carriageReturn))) return String.fromCharCode(byte);
    if (byte === 0) return raw ? '\0' : nullSign;
    return table[byte];
  };

  // The bytes of `text`, or the characters the code page lacks.
  const encode = (text, lineEnd, raw) => {
    const bytes = [], refused = [];
    for (const c of raw ? text : text.replace(/\r\n/g, '\n')) {
      if (c === '\n' && !raw) bytes.push(...lineEnd);
      else if (c === '\t' || (raw && (c === '\n' || c === '\r' || c === '\0'))) bytes.push(c.charCodeAt(0));
      else if (c === nullSign && !raw) bytes.push(0);
      else if (codeOf.has(c)) bytes.push(codeOf.get(c));
      else if (!refused.includes(c)) refused.push(c);
    }
    return refused.length ? { refused } : { bytes: Uint8Array.from(bytes) };
  };

  return {
    // The line end a file keeps: CR LF where it has one, else a lone LF
    // where it has one, else CR LF (as the programs write).
    lineEndOf(bytes) {
      for (let i = 0; i < bytes.length; ++i)
        if (bytes[i] === lineFeed) return i > 0 && bytes[i - 1] === carriageReturn ? [carriageReturn, lineFeed] : [lineFeed];
      return [carriageReturn, lineFeed];
    },

    // A file as text to edit: its line ends as line breaks, every other
    // byte as the character the program shows for it (a stray CR as ♪).
    toText(bytes) {
      const end = this.lineEndOf(bytes);
      let text = '';
      for (let i = 0; i < bytes.length; ++i) {
        if (bytes[i] === end[0] && (end.length === 1 || bytes[i + 1] === end[1])) {
          text += '\n';
          i += end.length - 1;
        } else {
          text += character(bytes[i], false);
        }
      }
      return text;
    },

    // Edited text as the file's bytes, line breaks as `lineEnd`:
    // {bytes}, or {refused: [characters]} when the code page lacks some.
    fromText: (text, lineEnd) => encode(text, lineEnd, false),

    // The file as UTF-8 text for a machine of today, line ends as they are.
    toUtf8(bytes) {
      let text = '';
      for (const b of bytes) text += character(b, true);
      return new TextEncoder().encode(text);
    },

    // An uploaded file: UTF-8 text that holds more than ASCII is taken as
    // text and stored in the code page ({bytes, converted: true}, or
    // {refused}); any other file is taken byte for byte ({bytes}).
    fromUpload(bytes) {
      if (bytes.every(b => b < 0x80)) return { bytes };
      let text;
      try {
        text = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
      } catch {
        return { bytes };
      }
      const stored = encode(text, [], true);
      return stored.refused ? stored : { bytes: stored.bytes, converted: true };
    },
  };
}

// How a refused character is named to a person: itself and its number.
export function characterName(c) {
  return `${c} (U+${c.codePointAt(0).toString(16).toUpperCase().padStart(4, '0')})`;
}
