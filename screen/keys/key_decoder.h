// Bytes from a terminal decoded into PC keys: plain characters, and 0 plus
// a scan code for the keys without one (arrows, F1-F10, Home, End, PgUp,
// PgDn, Ins, Del, Ctrl+F4), in the forms xterm, the Linux console and rxvt
// send. A lone Esc is an Esc once about 30 ms pass with no more bytes; an
// unfinished sequence waits 30 ms from its latest byte, so an answer that
// a slow line trickles in stays an answer, and a second at most in all, so
// that a terminal that sends without end cannot hold the keys.
// Replies of the terminal to queries (device attributes, status strings,
// capabilities, window and graphics reports, cursor reports) are taken out
// of the stream, kept for the backend that asked, and never become keys.
// Used by the terminal and pipe backends.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "screen/core/clock.h"
#include "screen/model/keyboard.h"

namespace screen {

// One reply of the terminal, as it came: its kind and its text between the
// introducer and the final byte (for a string, the terminator).
struct TerminalReply {
    enum class Kind : std::uint8_t {
        primary_attributes,   // CSI ? ... c          text "63;1;2;4;6"
        secondary_attributes, // CSI > ... c          text "19;379;0"
        status_string,        // DCS 1 $ r ... ST     text "1$r0;38:2::1:2:3m" (0$r: not understood)
        capability,           // DCS 1 + r ... ST     text "1+r636f6c6f7273=323536"
        version,              // DCS > | ... ST       text "XTerm(379)"
        window_report,        // CSI n ; ... t        text "6;19;10"
        graphics_attributes,  // CSI ? ... S          text "2;0;880;475"
        palette_colour,       // OSC 4 ; ... ST       text "6;rgb:0000/cdcd/cdcd"
    };
    Kind kind;
    std::string text;
    friend bool operator==(const TerminalReply&, const TerminalReply&) = default;
};

class KeyDecoder {
public:
    static constexpr Nanos esc_timeout = 30 * nanos_per_ms;
    // The longest a sequence is waited for, however its bytes come.
    static constexpr Nanos longest_wait = 1000 * nanos_per_ms;

    // Decodes what can be decoded of `bytes` (arrived at `now`) into `keys`;
    // an incomplete sequence is held for the next feed.
    void feed(std::string_view bytes, Nanos now, Keyboard& keys);
    // A held sequence that has waited past its time: a lone Esc becomes Esc,
    // a cut-off string (an answer that stopped) is dropped, anything else
    // gives its bytes as plain keys (a cut-off UTF-8 character is dropped).
    // A sequence still coming at the end of the longest wait is dropped to
    // its end.
    void expire(Nanos now, Keyboard& keys);
    // At the end of input: whatever is held, as in expire().
    void flush(Keyboard& keys);

    bool holding() const { return !held_.empty(); }
    // When what is held expires: 30 ms after its latest byte, the longest
    // wait after its first at the latest.
    Nanos deadline() const { return std::min(latest_ + esc_timeout, started_ + longest_wait); }

    // The replies that came since the last take, in order (at most
    // max_replies are kept; a flood of them drops the oldest).
    std::vector<TerminalReply> take_replies();
    static constexpr std::size_t max_replies = 64;

    // The last reply to a primary device attributes query, "" when none came.
    const std::string& device_attributes() const { return device_attributes_; }
    // The last cursor position report (ESC [ row ; col R), 0 and 0 when none came.
    int cursor_row() const { return cursor_row_; }
    int cursor_column() const { return cursor_column_; }

private:
    // An over-long sequence is dropped to its end even when that end comes
    // in a later feed: a control sequence to its final byte, a string to BEL or ST.
    enum class Skip : std::uint8_t { none, control, string };

    std::string held_;
    Skip skipping_ = Skip::none;
    Nanos started_ = 0; // the first byte of what is held or skipped came
    Nanos latest_ = 0;  // and the latest
    void note(TerminalReply::Kind kind, std::string_view text);

    std::string device_attributes_;
    std::vector<TerminalReply> replies_;
    int cursor_row_ = 0, cursor_column_ = 0;
};

} // namespace screen
