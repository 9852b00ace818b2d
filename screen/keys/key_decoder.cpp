// Terminal bytes into PC keys. A byte is a key of its own unless it starts
// an escape sequence or a UTF-8 character; those are held until they are
// complete, so a key is never delivered in halves. What the terminal sends
// for the keys without a character (xterm's CSI and SS3 forms with their
// modifiers, the Linux console's ESC [ [ A..E, rxvt's ^ $ @ endings) becomes
// 0 and the PC scan code. Replies to queries and sequences that no key
// sends are taken out of the stream.
#include "screen/keys/key_decoder.h"

#include <array>
#include <optional>

#include "screen/codec/utf8.h"
#include "screen/core/sequences.h"
#include "screen/model/cp437.h"

namespace screen {

namespace {

constexpr char esc = sequences::esc;
// A sequence still open after this many bytes is noise, and dropped whole.
constexpr std::size_t max_sequence = 4096;

// OSC, DCS, APC, PM and SOS: the strings a terminal answers in.
bool string_introducer(char c) { return c == ']' || c == 'P' || c == '_' || c == '^' || c == 'X'; }

// The keys without a character, and their scan codes plain, with Shift, Ctrl
// and Alt (the PC keyboard's own codes: Shift leaves the grey keys as they are).
enum class Named { up, down, left, right, home, end, page_up, page_down, insert, del,
                   f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, back_tab };

struct ScanCodes {
    std::uint8_t plain, shift, ctrl, alt;
};

constexpr std::array<ScanCodes, 23> scan_codes{{
    {72, 72, 141, 152},  {80, 80, 145, 160},  {75, 75, 115, 155},  {77, 77, 116, 157},
    {71, 71, 119, 151},  {79, 79, 117, 159},  {73, 73, 132, 153},  {81, 81, 118, 161},
    {82, 82, 146, 162},  {83, 83, 147, 163},
    {59, 84, 94, 104},   {60, 85, 95, 105},   {61, 86, 96, 106},   {62, 87, 97, 107},
    {63, 88, 98, 108},   {64, 89, 99, 109},   {65, 90, 100, 110},  {66, 91, 101, 111},
    {67, 92, 102, 112},  {68, 93, 103, 113},  {133, 135, 137, 139}, {134, 136, 138, 140},
    {15, 15, 15, 15},
}};

// Modifier bits as xterm numbers them in its "1 + bits" parameter.
constexpr int mod_shift = 1, mod_alt = 2, mod_ctrl = 4;

Key named_key(Named k, int mods) {
    const ScanCodes& s = scan_codes[static_cast<std::size_t>(k)];
    if (mods & mod_ctrl) return Key::extended(s.ctrl);
    if (mods & mod_alt) return Key::extended(s.alt);
    if (mods & mod_shift) return Key::extended(s.shift);
    return Key::extended(s.plain);
}

// The modifier bits of xterm's parameter (2 Shift, 3 Alt, 5 Ctrl, ...); 0 when absent.
int xterm_mods(int param) { return param >= 2 ? (param - 1) & 7 : 0; }

// The number of ESC [ n ~ (VT220 and rxvt numbering).
std::optional<Named> tilde_key(int n) {
    switch (n) {
    case 1: case 7: return Named::home;
    case 2: return Named::insert;
    case 3: return Named::del;
    case 4: case 8: return Named::end;
    case 5: return Named::page_up;
    case 6: return Named::page_down;
    case 11: return Named::f1;
    case 12: return Named::f2;
    case 13: return Named::f3;
    case 14: return Named::f4;
    case 15: return Named::f5;
    case 17: return Named::f6;
    case 18: return Named::f7;
    case 19: return Named::f8;
    case 20: return Named::f9;
    case 21: return Named::f10;
    case 23: return Named::f11;
    case 24: return Named::f12;
    default: return std::nullopt;
    }
}

// The final letter of CSI and SS3 cursor and function keys.
std::optional<Named> letter_key(char c) {
    switch (c) {
    case 'A': return Named::up;
    case 'B': return Named::down;
    case 'C': return Named::right;
    case 'D': return Named::left;
    case 'H': return Named::home;
    case 'F': return Named::end;
    case 'P': return Named::f1;
    case 'Q': return Named::f2;
    case 'R': return Named::f3;
    case 'S': return Named::f4;
    default: return std::nullopt;
    }
}

// An escape sequence split into its parts: ESC, the introducer ('[' or 'O'),
// a private leader ('?', '>', '<', '='), numeric parameters, intermediates, the final.
struct Sequence {
    char introducer = 0;
    char leader = 0;
    std::array<int, 4> params{};
    int count = 0;      // parameters given
    bool intermediates = false;
    char final = 0;
    int param(int i, int absent) const { return i < count && params[static_cast<std::size_t>(i)] >= 0 ? params[static_cast<std::size_t>(i)] : absent; }
};

// What a look at the bytes from an ESC found.
enum class Scan { incomplete, complete, broken };

struct Found {
    Scan scan;
    std::size_t length = 0; // bytes taken (complete) or to drop (broken)
    bool too_long = false;  // broken by its length: the rest is still to come
    std::size_t end_length = 0; // of a string: its terminator's bytes among them
};

// CSI or SS3 from held[0] == ESC, held[1] the introducer.
Found scan_control_sequence(std::string_view held, Sequence& seq) {
    seq = Sequence{};
    seq.introducer = held[1];
    std::size_t i = 2;
    if (seq.introducer == '[' && i < held.size() && held[i] == '[') {
        // The Linux console's F1-F5: ESC [ [ A..E.
        if (i + 1 >= held.size()) return {Scan::incomplete};
        seq.leader = '[';
        seq.final = held[i + 1];
        return {Scan::complete, i + 2};
    }
    if (i < held.size() && (held[i] == '?' || held[i] == '>' || held[i] == '<' || held[i] == '=')) {
        seq.leader = held[i];
        ++i;
    }
    int current = -1;
    for (;; ++i) {
        if (i >= held.size()) return {Scan::incomplete};
        if (i > max_sequence) return {Scan::broken, i, true};
        unsigned char c = static_cast<unsigned char>(held[i]);
        if (c >= '0' && c <= '9') {
            if (current < 0) current = 0;
            if (current < 100000) current = current * 10 + (c - '0');
        } else if (c == ';' || c == ':') {
            if (seq.count < static_cast<int>(seq.params.size())) seq.params[static_cast<std::size_t>(seq.count)] = current;
            ++seq.count;
            current = -1;
        } else if ((c >= 0x20 && c <= 0x2f) || (c >= 0x3c && c <= 0x3f)) {
            seq.intermediates = true; // no key sends these; the sequence is only skipped
        } else if (c >= 0x40 && c <= 0x7e) {
            if (current >= 0 || seq.count > 0) {
                if (seq.count < static_cast<int>(seq.params.size())) seq.params[static_cast<std::size_t>(seq.count)] = current;
                ++seq.count;
            }
            seq.final = static_cast<char>(c);
            return {Scan::complete, i + 1};
        } else {
            // A control byte or a non-ASCII byte inside: the sequence is cut
            // off here, and that byte is looked at again on its own.
            return {Scan::broken, i};
        }
    }
}

// OSC, DCS, APC, PM and SOS: up to BEL or ESC backslash, or an ESC that
// another byte follows (rxvt-unicode ends its colour answers so).
Found scan_string_sequence(std::string_view held) {
    for (std::size_t i = 2; i < held.size(); ++i) {
        if (held[i] == '\a') return {Scan::complete, i + 1, false, 1};
        if (held[i] == esc) {
            if (i + 1 >= held.size()) return {Scan::incomplete};
            if (held[i + 1] == '\\') return {Scan::complete, i + 2, false, 2};
            return {Scan::complete, i + 1, false, 1};
        }
        if (i > max_sequence) return {Scan::broken, i, true};
    }
    return {Scan::incomplete};
}

// The keypad in application mode (ESC O p .. y and friends): the characters.
std::optional<std::uint8_t> keypad_character(char c) {
    if (c >= 'p' && c <= 'y') return static_cast<std::uint8_t>('0' + (c - 'p'));
    switch (c) {
    case 'M': return 13;
    case 'X': return '=';
    case 'j': return '*';
    case 'k': return '+';
    case 'l': return ',';
    case 'm': return '-';
    case 'n': return '.';
    case 'o': return '/';
    default: return std::nullopt;
    }
}

// The key a complete CSI or SS3 sequence stands for, if any.
std::optional<Key> sequence_key(const Sequence& s) {
    if (s.intermediates) return std::nullopt;
    if (s.introducer == 'O') {
        if (s.leader) return std::nullopt;
        int mods = xterm_mods(s.param(s.count > 1 ? 1 : 0, 1));
        if (auto k = letter_key(s.final)) return named_key(*k, mods);
        switch (s.final) { // rxvt: Ctrl and the arrows
        case 'a': return named_key(Named::up, mod_ctrl);
        case 'b': return named_key(Named::down, mod_ctrl);
        case 'c': return named_key(Named::right, mod_ctrl);
        case 'd': return named_key(Named::left, mod_ctrl);
        default: break;
        }
        if (auto c = keypad_character(s.final)) return Key::plain(*c);
        return std::nullopt;
    }
    if (s.leader == '[') {
        if (s.final >= 'A' && s.final <= 'E')
            return named_key(static_cast<Named>(static_cast<int>(Named::f1) + (s.final - 'A')), 0);
        return std::nullopt;
    }
    if (s.leader) return std::nullopt;
    int mods = xterm_mods(s.param(1, 1));
    switch (s.final) {
    case '~': case '^': case '$': case '@': {
        auto k = tilde_key(s.param(0, 0));
        if (!k) return std::nullopt;
        if (s.final == '^') mods |= mod_ctrl;  // rxvt's Ctrl
        if (s.final == '$') mods |= mod_shift; // rxvt's Shift
        if (s.final == '@') mods |= mod_ctrl | mod_shift;
        return named_key(*k, mods);
    }
    case 'Z': return named_key(Named::back_tab, 0);
    case 'a': return named_key(Named::up, mod_shift); // rxvt: Shift and the arrows
    case 'b': return named_key(Named::down, mod_shift);
    case 'c': return named_key(Named::right, mod_shift);
    case 'd': return named_key(Named::left, mod_shift);
    default: break;
    }
    if (auto k = letter_key(s.final)) {
        // ESC [ 1 ; m R is F3 with modifiers, which is also what a cursor
        // report from row 1 looks like; the key wins, nothing here asks
        // for the cursor in the first row.
        if (s.final == 'R' && !(s.count == 2 && s.param(0, 0) == 1 && mods != 0)) return std::nullopt;
        if (s.count > 2) return std::nullopt;
        return named_key(*k, mods);
    }
    return std::nullopt;
}

// The plain byte as the PC keyboard gives it.
Key plain_byte(unsigned char c) {
    if (c == 127) return Key::plain(8);      // Backspace sends DEL on most terminals
    if (c == 0) return Key::extended(3);     // Ctrl+@, the PC's NUL key
    return Key::plain(c);
}

} // namespace

void KeyDecoder::feed(std::string_view bytes, Nanos now, Keyboard& keys) {
    expire(now, keys);
    if (!holding() && skipping_ == Skip::none) started_ = now;
    latest_ = now;
    held_.append(bytes);

    std::size_t pos = 0;
    while (pos < held_.size()) {
        std::string_view rest = std::string_view(held_).substr(pos);
        unsigned char c = static_cast<unsigned char>(rest[0]);
        if (skipping_ != Skip::none) {
            bool ends = skipping_ == Skip::control ? (c >= 0x40 && c <= 0x7e) : c == '\a';
            bool stops = c == static_cast<unsigned char>(esc) || (skipping_ == Skip::control && (c < 0x20 || c >= 0x80));
            if (ends || stops) skipping_ = Skip::none;
            if (!stops) ++pos;
            continue;
        }
        if (c >= 0x80) {
            const codec::Utf8Char u = codec::decode_utf8(rest);
            if (u.length == 0) break; // wait for the rest of the character
            if (u.valid && u.code >= 0x80) {
                // Only the characters above ASCII: a glyph of a control
                // code (an arrow, a face) must not turn into that control.
                auto code = unicode_to_cp437(u.code);
                if (code && *code >= 128) keys.push(Key::plain(*code));
            }
            pos += u.length;
            continue;
        }
        if (c != static_cast<unsigned char>(esc)) {
            keys.push(plain_byte(c));
            ++pos;
            continue;
        }
        if (rest.size() < 2) break; // a lone Esc so far
        char intro = rest[1];
        if (intro == '\\') { // a string terminator on its own: the end of a dropped string
            pos += 2;
            continue;
        }
        Found f;
        Sequence seq;
        if (intro == '[' || intro == 'O') {
            f = scan_control_sequence(rest, seq);
        } else if (string_introducer(intro)) {
            f = scan_string_sequence(rest);
        } else {
            // Esc followed by anything else is Esc, and that key after it.
            keys.push(Key::plain(27));
            ++pos;
            continue;
        }
        if (f.scan == Scan::incomplete) break;
        if (f.too_long) skipping_ = (intro == '[' || intro == 'O') ? Skip::control : Skip::string;
        if (f.scan == Scan::complete && intro == 'P') {
            // A device control string: the status, capability and version answers.
            const std::string_view body = rest.substr(2, f.length - 2 - f.end_length);
            if (body.size() >= 3 && (body[0] == '0' || body[0] == '1') && body.substr(1, 2) == "$r")
                note(TerminalReply::Kind::status_string, body);
            else if (body.size() >= 3 && (body[0] == '0' || body[0] == '1') && body.substr(1, 2) == "+r")
                note(TerminalReply::Kind::capability, body);
            else if (body.starts_with(">|"))
                note(TerminalReply::Kind::version, body.substr(2));
        }
        if (f.scan == Scan::complete && intro == ']') {
            // An operating system command: the colours of the palette.
            const std::string_view body = rest.substr(2, f.length - 2 - f.end_length);
            if (body.starts_with("4;")) note(TerminalReply::Kind::palette_colour, body.substr(2));
        }
        if (f.scan == Scan::complete && (intro == '[' || intro == 'O')) {
            // The parameters' text, between the leader and the final byte.
            const std::size_t from = 2 + (seq.leader ? 1 : 0);
            const std::string_view params = rest.substr(from, f.length - from - 1);
            if (auto k = sequence_key(seq)) {
                keys.push(*k);
            } else if (intro == '[' && seq.leader == '?' && seq.final == 'c') {
                device_attributes_.assign(rest.substr(0, f.length));
                note(TerminalReply::Kind::primary_attributes, params);
            } else if (intro == '[' && seq.leader == '>' && seq.final == 'c') {
                note(TerminalReply::Kind::secondary_attributes, params);
            } else if (intro == '[' && seq.leader == '?' && seq.final == 'S' && !seq.intermediates) {
                note(TerminalReply::Kind::graphics_attributes, params);
            } else if (intro == '[' && seq.leader == 0 && seq.final == 't' && !seq.intermediates && seq.count >= 2) {
                note(TerminalReply::Kind::window_report, params);
            } else if (intro == '[' && (seq.leader == 0 || seq.leader == '?') && seq.final == 'R' &&
                       seq.count == 2 && !seq.intermediates) {
                cursor_row_ = seq.param(0, 1);
                cursor_column_ = seq.param(1, 1);
            }
        }
        pos += f.length;
    }
    held_.erase(0, pos);
    // A sequence that begins after what this feed took began now.
    if (!held_.empty() && pos > 0) started_ = now;
}

void KeyDecoder::note(TerminalReply::Kind kind, std::string_view text) {
    if (replies_.size() >= max_replies) replies_.erase(replies_.begin());
    replies_.push_back({kind, std::string(text)});
}

std::vector<TerminalReply> KeyDecoder::take_replies() {
    std::vector<TerminalReply> out;
    out.swap(replies_);
    return out;
}

void KeyDecoder::expire(Nanos now, Keyboard& keys) {
    const bool paused = now >= latest_ + esc_timeout;
    if (skipping_ != Skip::none && paused) skipping_ = Skip::none; // it ended unseen
    if (!holding() || now < deadline()) return;
    const char introducer = held_.size() >= 2 && held_[0] == esc ? held_[1] : 0;
    if (!paused && introducer) {
        // Still coming after the longest wait: no key sends that, and what
        // follows of it is dropped as it comes, to its end.
        skipping_ = string_introducer(introducer) ? Skip::string : Skip::control;
        held_.clear();
        return;
    }
    // A string that stopped is an answer cut off; Esc and the introducer
    // alone are the keys Alt+P or Alt+] sends.
    if (string_introducer(introducer) && held_.size() > 2) {
        held_.clear();
        return;
    }
    flush(keys);
}

void KeyDecoder::flush(Keyboard& keys) {
    // A held escape gives its bytes as keys (Esc first); a character cut
    // off inside its UTF-8 bytes is no character and is dropped.
    for (std::size_t i = 0; i < held_.size();) {
        unsigned char c = static_cast<unsigned char>(held_[i]);
        if (c >= 0x80) {
            ++i;
            continue;
        }
        keys.push(plain_byte(c));
        ++i;
    }
    held_.clear();
    skipping_ = Skip::none;
}

} // namespace screen
