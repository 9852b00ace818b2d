// The questions the terminal backend asks a terminal, and what the
// answers say. Each question carries the bytes that ask it and its own
// matcher: the kind of reply that answers it (the key decoder takes the
// replies out of the keys) and the reader that takes what the reply says
// into its field of Answers, or turns the reply down (a report of
// failure, a reply that answers nothing asked). What the answers make of
// the terminal is decided apart (judge.h). Pure.
//
// The questions of the start, in the order they are written:
//   SGR 38;2;1;2;3 then DECRQSS m   a 24-bit colour set and read back
//   SGR 38;5;123 then DECRQSS m     a 256-colour one, then SGR 0
//   XTGETTCAP colors                the terminal's count of colours
//   XTVERSION                       its name and version
//   (pixels only) XTSMGRAPHICS      the sixel area now and at most (CSI ? 2;1;0 S, ? 2;4;0 S)
//   (pixels only) CSI 16 t          the cell in pixels (where window reports are allowed)
//   (pixels only) CSI 14 t, 18 t    the text area in pixels and in cells (VTE tells
//                                   these, though not the cell)
//   (palette only) OSC 4 0-15 ?     its 16 colours
//   DA1 (CSI c)                     the attributes; 4 among them: sixel
// Every terminal answers in order, and every one answers the last, so its
// answer closes the batch: a question unanswered by then never will be.
// Replies of one kind (the two read-backs, the two sixel areas) go to the
// first question of that kind still open. The Linux console understands
// none of the strings and would print them: it is asked DA1 alone. Later,
// where the backend sets the terminal's 16 colours, a second batch reads
// them back, closed by DA1 again.
//
// How long answers are worth waiting for follows the terminal: a terminal
// at hand answers within a millisecond or two (xterm, mlterm and tmux were
// measured at 0.2 to 1.3 ms), VTE some 10 ms a question, alacritty its
// first after some 25 ms, kitty after some 30. So while none has come,
// 30 ms after the questions; once one has, twenty times the time the
// first took, or twice the longest time between two, from the last; a
// second at most.
#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/core/clock.h"
#include "screen/core/settings.h"
#include "screen/keys/key_decoder.h"
#include "screen/model/palette.h"

namespace screen {

// What the terminal said, one field a question; as it was before an
// answer when none came.
struct Answers {
    bool attributes = false;         // DA1 came
    bool sixel = false;              // ... listing 4
    bool direct_read_back = false;   // the 24-bit colour read back as it was set
    bool palette_read_back = false;  // the 256-colour one
    bool colour_read_back = false;   // a foreground colour read back at all, exact or not
    int colour_count = 0;            // XTGETTCAP colors; 0 when not told
    std::string version;             // XTVERSION's answer
    int sixel_width = 0, sixel_height = 0;         // the sixel area now, in pixels
    int sixel_max_width = 0, sixel_max_height = 0; // the largest sixel image
    int cell_width = 0, cell_height = 0;           // CSI 16 t's cell
    int area_width = 0, area_height = 0;           // CSI 14 t's text area in pixels
    int area_columns = 0, area_rows = 0;           // CSI 18 t's, in cells
    // The terminal's 16 colours as it answered them, in its own spelling
    // ("rgb:0000/cdcd/cdcd"), "" where it did not; and as it answered them
    // after they were set, once the attributes closed that batch.
    std::array<std::string, 16> palette;
    std::array<std::string, 16> palette_after_set;
    bool palette_checked = false;

    friend bool operator==(const Answers&, const Answers&) = default;
};

// The colour an OSC 4 answer spells ("rgb:" and 1-4 hexadecimal digits a
// channel), in 8 bits a channel; none when it is not one.
std::optional<Rgb> palette_colour_of(std::string_view spelled);

class TerminalAnswers {
public:
    // The questions for the terminal the settings describe; `pixels` adds
    // those about its pixels (for a program that may show graphics there),
    // `palette` those about its 16 colours.
    TerminalAnswers(const core::Settings& settings, bool pixels, bool palette = false);

    // The bytes that ask every question of the start, in order.
    std::string questions() const;
    // Takes one reply of the terminal, taken at `now`; true when it
    // answered a question still open (what it said is then in answers()).
    bool take(const TerminalReply& reply, Nanos now);
    // Takes them all; true when any answered one.
    bool take(const std::vector<TerminalReply>& replies, Nanos now) {
        bool answered = false;
        for (const TerminalReply& r : replies) answered = take(r, now) || answered;
        return answered;
    }
    // The last question was answered: no other answer will come.
    bool closed() const { return closed_; }
    const Answers& answers() const { return answers_; }

    // The questions were written at `now` (on a real clock).
    void asked(Nanos now);
    // The questions that read the 16 colours back once they were set,
    // closed by the attributes again; written at `now`. What the start
    // asked and did not get is given up.
    std::string check_palette(Nanos now);

    // Until when an answer is worth waiting for (see above): nothing is
    // once all are in.
    Nanos awaited_until() const;
    // Where a wait for the answers that would go to `until` ends.
    Nanos wait_end(Nanos until) const { return std::min(until, awaited_until()); }

    static constexpr Nanos silent_wait = 30 * nanos_per_ms;
    static constexpr Nanos patience = 1000 * nanos_per_ms;

private:
    std::vector<std::size_t> asked_; // the questions asked, by their place in the table
    std::vector<bool> answered_;
    Answers answers_;
    bool closed_ = false;
    Nanos asked_at_ = 0;
    std::optional<Nanos> first_reply_, last_reply_; // since the questions were asked
    Nanos longest_gap_ = 0;
};

} // namespace screen
