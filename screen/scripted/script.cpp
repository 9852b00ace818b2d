// The key script reader: a tokenizer that knows quotes and comments, and one
// table of named keys. Every fault names its line, so a long acceptance
// script is quick to mend.
#include "screen/scripted/script.h"

#include <array>
#include <charconv>
#include <optional>
#include <utility>

#include "screen/codec/utf8.h"
#include "screen/model/cp437.h"
#include "screen/model/keyboard.h"
#include "screen/scripted/scripted_backend.h"

namespace screen {

namespace {

// Turns the text of a key script into a Script: settings, then events stamped with the time they
// fall due. The text is first cut into tokens that remember their line and whether they were
// quoted; a reader then walks the list once, adding up the waits and appending an event for each
// key, break or snapshot. The first fault throws, so a caller gets a whole Script or none.
struct Token {
    std::string text;
    int line = 1;
    bool quoted = false;
};

// The message goes to a terminal: every byte of it that is not printable
// ASCII (a script's token may hold anything) is written as \xHH, so that no
// script can move the cursor or retitle the terminal through it.
std::string visible(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : text) {
        // Where char is signed, a byte such as 0xE9 would be negative and its shift would index
        // outside hex; as unsigned it gives 14 and 9, written \xE9.
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c < 0x7F) {
            out += ch;
        } else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// A token as a fault names it: a long one by its start, so that a message
// stays a line however long the token (a megabyte of letters by mistake).
std::string shown(std::string_view token) {
    constexpr std::size_t longest = 40;
    return token.size() <= longest ? std::string(token) : std::string(token.substr(0, longest)) + "...";
}

// Does not return, so callers may use an optional straight after the check that calls this.
[[noreturn]] void fault(int line, const std::string& what) {
    throw ScriptError{"key script line " + std::to_string(line) + ": " + visible(what)};
}

// A quote or '#' is special only where a token begins: a"b and a#b are each one bare token.
std::vector<Token> tokenize(std::string_view s) {
    std::vector<Token> tokens;
    int line = 1;
    std::size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (c == '\n') {
            // The one place lines are counted. It suffices because comments and bare tokens stop
            // before the line end and quoted text cannot contain one.
            ++line;
            ++i;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++i;
        } else if (c == '#') {
            while (i < s.size() && s[i] != '\n') ++i;
        } else if (c == '"') {
            // Looks for whichever comes first, a quote or a line end, so an unclosed text is
            // faulted on its own line instead of running on to a later quote. There is no escape
            // for a quote inside.
            std::size_t close = s.find_first_of("\"\n", i + 1);
            if (close == std::string_view::npos || s[close] != '"')
                fault(line, "the text starting with \" has no closing \" on its line");
            tokens.push_back({std::string(s.substr(i + 1, close - i - 1)), line, true});
            i = close + 1;
        } else {
            std::size_t end = s.find_first_of(" \t\r\n\f\v", i);
            if (end == std::string_view::npos) end = s.size();
            tokens.push_back({std::string(s.substr(i, end - i)), line, false});
            i = end;
        }
    }
    return tokens;
}

// The characters of `text` as code page 437 codes; none when one has no code.
std::optional<std::string> cp437_codes(std::string_view text) {
    std::string out;
    while (!text.empty()) {
        const codec::Utf8Char c = codec::decode_utf8(text);
        if (!c.valid) return std::nullopt;
        auto code = c.code < 0x80 ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(c.code)) : unicode_to_cp437(c.code);
        if (!code) return std::nullopt;
        out += static_cast<char>(*code);
        text.remove_prefix(c.length);
    }
    return out;
}

// Accepts a number only if it fills the whole of `s` and lies in lo..hi. "1.5" fails because
// parsing stops at the point, "-5" parses but falls below a `lo` of 0, and a value too large for
// long long comes back as an error.
std::optional<long long> whole(std::string_view s, long long lo, long long hi) {
    long long v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc{} || p != s.data() + s.size() || v < lo || v > hi) return std::nullopt;
    return v;
}

std::string one_code(std::uint8_t c) { return std::string(1, static_cast<char>(c)); }
// The braces list two characters, so the leading zero is kept; a C string starting with it would
// come out empty.
std::string extended(std::uint8_t scan) { return std::string{'\0', static_cast<char>(scan)}; }

// The keys with names: those of one code, and those of 0 and a scan code
// (F1 to F10 apart).
constexpr std::array<std::pair<std::string_view, std::uint8_t>, 5> plain_names{{
    {"Enter", 13}, {"Esc", 27}, {"Tab", 9}, {"Backspace", 8}, {"Space", 32},
}};
constexpr std::array<std::pair<std::string_view, std::uint8_t>, 11> scan_names{{
    {"Up", scan::up}, {"Down", scan::down}, {"Left", scan::left}, {"Right", scan::right},
    {"Home", scan::home}, {"End", scan::end}, {"PgUp", scan::page_up}, {"PgDn", scan::page_down},
    {"Ins", scan::insert}, {"Del", scan::del}, {"Ctrl+F4", scan::ctrl_f4},
}};

std::optional<std::string> named_key(std::string_view name) {
    for (auto [n, c] : plain_names)
        if (n == name) return one_code(c);
    for (auto [n, s] : scan_names)
        if (n == name) return extended(s);
    if (name.size() >= 2 && name[0] == 'F')
        if (auto k = whole(name.substr(1), 1, 10); k && name[1] != '0' && name[1] != '+')
            return extended(static_cast<std::uint8_t>(scan::f1 + *k - 1));
    return std::nullopt;
}

// "HH:MM:SS.CC"
std::optional<common::TimeOfDay> clock_time(std::string_view s) {
    // The fixed length is checked first, which keeps the indexing and the substr calls below
    // within the text.
    if (s.size() != 11 || s[2] != ':' || s[5] != ':' || s[8] != '.') return std::nullopt;
    auto h = whole(s.substr(0, 2), 0, 23), m = whole(s.substr(3, 2), 0, 59);
    auto sec = whole(s.substr(6, 2), 0, 59), cc = whole(s.substr(9, 2), 0, 99);
    if (!h || !m || !sec || !cc) return std::nullopt;
    return common::TimeOfDay{static_cast<int>(*h), static_cast<int>(*m), static_cast<int>(*sec),
                             static_cast<int>(*cc)};
}

bool good_snapshot_name(std::string_view n) {
    // "final" is taken by the snapshot the scripted backend writes in finish(). With '/' not
    // allowed below, a name cannot hold a path, and the ban on a leading '.' also rules out "..".
    if (n.empty() || n[0] == '.' || n == "final") return false;
    for (char c : n)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '-' || c == '.'))
            return false;
    return true;
}

// In nanoseconds this bound is 10^18, which still fits a signed 64-bit integer.
constexpr Millis longest_timeline = 1'000'000'000'000LL; // about 31 years

class Reader {
public:
    explicit Reader(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

    Script read() {
        while (i_ < tokens_.size()) {
            const Token& t = tokens_[i_++];
            // Tested before the words, so "start" in quotes is five keys and not a setting.
            if (t.quoted) {
                text(t);
            } else if (t.text == "nographics" || t.text == "start" || t.text == "clock") {
                setting(t);
            } else {
                started_ = true;
                word(t);
            }
        }
        // Moves the result out, so a Reader is good for one read().
        return std::move(script_);
    }

private:
    // Takes the next bare token whatever it is, even from a later line: `snap Enter` names a
    // snapshot Enter. Quoted text is refused as an argument.
    const Token& argument(const Token& t, std::string_view what) {
        if (i_ >= tokens_.size() || tokens_[i_].quoted)
            fault(t.line, t.text + " needs " + std::string(what));
        return tokens_[i_++];
    }

    long long number(const Token& t, std::string_view what, long long lo, long long hi) {
        const Token& a = argument(t, what);
        auto v = whole(a.text, lo, hi);
        if (!v) fault(a.line, t.text + ": '" + shown(a.text) + "' is not " + std::string(what));
        return *v;
    }

    // time_ never goes down, so appending keeps the events in timeline order, which the backend's
    // forward scan relies on.
    void add(ScriptEvent::Kind kind, std::string codes, std::string name = {}) {
        script_.events.push_back({kind, time_, std::move(codes), std::move(name)});
    }

    void text(const Token& t) {
        started_ = true;
        auto codes = cp437_codes(t.text);
        if (!codes) fault(t.line, "\"" + shown(t.text) + "\" holds a character code page 437 does not have");
        for (char c : *codes) add(ScriptEvent::Kind::keys, std::string(1, c));
    }

    void setting(const Token& t) {
        if (started_) fault(t.line, t.text + " must come before every key, wait and snap");
        if (t.text == "nographics") {
            script_.graphics = false;
        } else if (t.text == "start") {
            script_.start_fg = static_cast<int>(number(t, "a colour 0-15", 0, 15));
            script_.start_bg = static_cast<int>(number(t, "a background colour 0-7", 0, 7));
            script_.start_column = static_cast<int>(number(t, "a column 1-80", 1, 80));
            script_.start_row = static_cast<int>(number(t, "a row 1-25", 1, 25));
        } else {
            const Token& a = argument(t, "a time HH:MM:SS.CC");
            auto c = clock_time(a.text);
            if (!c) fault(a.line, "clock: '" + shown(a.text) + "' is not a time HH:MM:SS.CC");
            script_.clock = *c;
        }
    }

    void word(const Token& t) {
        const std::string& w = t.text;
        if (w == "wait") {
            // The whole timeline stays within the same bound as one wait, so
            // that no sum of waits runs past what the clock can count.
            time_ += number(t, "a number of milliseconds", 0, longest_timeline);
            if (time_ > longest_timeline)
                fault(t.line, "the waits add up to more than " + std::to_string(longest_timeline) + " ms");
        } else if (w == "snap") {
            const Token& a = argument(t, "a name");
            if (!good_snapshot_name(a.text))
                fault(a.line, "snap: '" + shown(a.text) +
                                  "' is no snapshot name (letters, digits, _ - ., not starting with '.', not 'final')");
            add(ScriptEvent::Kind::snapshot, {}, a.text);
        } else if (w == "Break") {
            add(ScriptEvent::Kind::ctrl_break, {});
        } else if (w.starts_with("code:") || w.starts_with("scan:")) {
            auto n = whole(std::string_view(w).substr(5), 0, 255);
            if (!n) fault(t.line, "'" + shown(w) + "': the number must be 0-255");
            auto c = static_cast<std::uint8_t>(*n);
            add(ScriptEvent::Kind::keys, w[0] == 'c' ? one_code(c) : extended(c));
        } else if (auto k = named_key(w)) {
            add(ScriptEvent::Kind::keys, *k);
        } else if (auto codes = cp437_codes(w); codes && codes->size() == 1) {
            add(ScriptEvent::Kind::keys, *codes);
        } else {
            fault(t.line, "unknown token '" + shown(w) + "' (text of several keys goes in quotes)");
        }
    }

    std::vector<Token> tokens_;
    std::size_t i_ = 0;
    // Set by the first key, text, wait, snap or break and never cleared; from then on a setting is
    // a fault.
    bool started_ = false;
    Millis time_ = 0;
    Script script_;
};

// The token of a key of 0 and `scan`.
std::string scan_token(std::uint8_t scan_code) {
    for (auto [n, s] : scan_names)
        if (s == scan_code) return std::string(n);
    if (scan_code >= scan::f1 && scan_code < scan::f1 + 10) return "F" + std::to_string(scan_code - scan::f1 + 1);
    return "scan:" + std::to_string(scan_code);
}

// The token of a key of one code: its name, the character itself where a
// script reads it back as that key, else code:N.
std::string code_token(std::uint8_t code) {
    for (auto [n, c] : plain_names)
        if (c == code) return std::string(n);
    if (code > 32 && code < 127 && code != '#' && code != '"') return std::string(1, static_cast<char>(code));
    return "code:" + std::to_string(code);
}

// Codes that go into a quoted text: the printable ASCII characters but the quote.
constexpr bool in_text(char c) { return c >= 32 && c < 127 && c != '"'; }

} // namespace

// The whole text is tokenized before any token is read, so an unclosed quote on a late line is
// reported ahead of an unknown word on an earlier one.
Script parse_script(std::string_view text) { return Reader(tokenize(text)).read(); }

std::string key_tokens(std::string_view codes) {
    std::string out;
    const auto add = [&](const std::string& token) {
        if (!out.empty()) out += ' ';
        out += token;
    };
    for (std::size_t i = 0; i < codes.size();) {
        const auto c = static_cast<std::uint8_t>(codes[i]);
        std::size_t run = i;
        while (run < codes.size() && in_text(codes[run])) ++run;
        if (run - i >= 2) {
            add('"' + std::string(codes.substr(i, run - i)) + '"');
            i = run;
        } else if (c == 0 && i + 1 < codes.size()) {
            add(scan_token(static_cast<std::uint8_t>(codes[i + 1])));
            i += 2;
        } else {
            add(code_token(c));
            ++i;
        }
    }
    return out;
}

} // namespace screen
