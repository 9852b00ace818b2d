// The key decoder against the bytes real terminals send: each row is what
// arrives (in pieces, with their times) and the codes a program then reads.
#include "screen/keys/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace screen {
namespace {

using Codes = std::vector<int>;

constexpr Nanos ms = nanos_per_ms;

// What one feed brings. Rows that give no time arrive at 0 ms; a byte string may hold a NUL, which
// is why that row builds its string by length instead of from a literal.
struct Piece {
    std::string bytes;
    int at_ms = 0;
};

// Takes the codes one by one, so a key without a character gives two entries: an up arrow is 0,
// then 72. The keyboard is empty afterwards, and a second drain shows only what came in between.
Codes drain(Keyboard& keys) {
    Codes out;
    while (keys.waiting()) out.push_back(keys.pop());
    return out;
}

// Feeds the pieces; `now` is what a program finds right after the last one,
// `later` what it finds once the Esc time has passed as well.
struct Decoded {
    // The two never overlap: `later` lacks the codes already drained into `now`, so a lone Esc
    // gives an empty `now` and {27} in `later`.
    Codes now, later;
};

// Needs at least one piece, since the last one's time sets the time of expiry. The decoder is the
// caller's, so that its state can still be looked at afterwards. Nothing expires between the
// pieces here: in the row with an Esc at 0 ms and "[A" at 40 ms, feed() itself has to see that the
// 30 ms are over and give 27, '[', 'A'.
Decoded decode(const std::vector<Piece>& pieces, KeyDecoder& d) {
    Keyboard keys;
    for (const Piece& p : pieces) d.feed(p.bytes, p.at_ms * ms, keys);
    Decoded r;
    r.now = drain(keys);
    // Exactly the deadline of a sequence whose latest byte was in the last piece: for an Esc at 0
    // ms this looks at 30 ms, so the deadline itself must already count as passed.
    d.expire(pieces.back().at_ms * ms + KeyDecoder::esc_timeout, keys);
    r.later = drain(keys);
    return r;
}

// A row that leaves out `later` still checks something: that nothing more comes once the Esc time
// has passed.
struct Case {
    const char* what;
    std::vector<Piece> pieces;
    Codes now;
    Codes later = {};
};

// Kept apart from the text after it because a hex escape takes in every hex digit that follows:
// "\x1b" and "a" written as one literal would not be an Esc and an a. It must stay above the
// tables that use it, as globals of one source file are initialised in the order they are defined.
const std::string e = "\x1b";

// A modified key carries its modifier as a number after the semicolon, one more than the sum of
// Shift 1, Alt 2 and Ctrl 4: "[1;5S" is Ctrl+F4 and "[18;3~" is Alt+F7. The same final byte can
// thus end a key or a report: "[1;5R" is Ctrl+F3, while "[12;40R" is a cursor report and gives no
// code. Literals split in two, such as "\xe2\x82\xac" "a", keep a following letter out of the hex
// escape.
const std::vector<Case> cases = {
    // Plain bytes, and the ones the PC keyboard gives differently.
    {"letters", {{"aZ5*"}}, {'a', 'Z', '5', '*'}},
    {"Enter is CR", {{"\r"}}, {13}},
    {"a lone line feed stays 10", {{"\n"}}, {10}},
    {"DEL is Backspace", {{"\x7f"}}, {8}},
    {"Ctrl+H is Backspace too", {{"\b"}}, {8}},
    {"Ctrl+C, Ctrl+Z, Ctrl+\\ and Tab are plain codes", {{"\x03\x1a\x1c\t"}}, {3, 26, 28, 9}},
    {"NUL is the PC's Ctrl+@ key", {{std::string(1, '\0')}}, {0, 3}},

    // Arrows in both forms.
    {"CSI arrows", {{e + "[A" + e + "[B" + e + "[C" + e + "[D"}}, {0, 72, 0, 80, 0, 77, 0, 75}},
    {"SS3 arrows", {{e + "OA" + e + "OB" + e + "OC" + e + "OD"}}, {0, 72, 0, 80, 0, 77, 0, 75}},

    // Home and End in every form, the editing keys.
    {"Home", {{e + "[H" + e + "OH" + e + "[1~" + e + "[7~"}}, {0, 71, 0, 71, 0, 71, 0, 71}},
    {"End", {{e + "[F" + e + "OF" + e + "[4~" + e + "[8~"}}, {0, 79, 0, 79, 0, 79, 0, 79}},
    {"Ins Del PgUp PgDn", {{e + "[2~" + e + "[3~" + e + "[5~" + e + "[6~"}}, {0, 82, 0, 83, 0, 73, 0, 81}},

    // Function keys.
    {"F1-F4 as SS3", {{e + "OP" + e + "OQ" + e + "OR" + e + "OS"}}, {0, 59, 0, 60, 0, 61, 0, 62}},
    {"F1-F4 as CSI 11~-14~", {{e + "[11~" + e + "[12~" + e + "[13~" + e + "[14~"}}, {0, 59, 0, 60, 0, 61, 0, 62}},
    {"F1-F5 of the Linux console", {{e + "[[A" + e + "[[B" + e + "[[C" + e + "[[D" + e + "[[E"}},
     {0, 59, 0, 60, 0, 61, 0, 62, 0, 63}},
    {"F5-F10", {{e + "[15~" + e + "[17~" + e + "[18~" + e + "[19~" + e + "[20~" + e + "[21~"}},
     {0, 63, 0, 64, 0, 65, 0, 66, 0, 67, 0, 68}},
    {"F11 F12", {{e + "[23~" + e + "[24~"}}, {0, 133, 0, 134}},

    // Modifiers.
    {"Ctrl+F4 from xterm", {{e + "[1;5S"}}, {0, 97}},
    {"Ctrl+F4 from rxvt", {{e + "[14^"}}, {0, 97}},
    {"Ctrl+F4 as SS3 with a modifier", {{e + "O5S"}}, {0, 97}},
    {"Ctrl+F3 is a key, not a cursor report", {{e + "[1;5R"}}, {0, 96}},
    {"Shift+F1, Alt+F7, Ctrl+F10", {{e + "[1;2P" + e + "[18;3~" + e + "[21;5~"}}, {0, 84, 0, 110, 0, 103}},
    {"Ctrl+arrows", {{e + "[1;5D" + e + "[1;5C" + e + "[1;5A" + e + "[1;5B"}}, {0, 115, 0, 116, 0, 141, 0, 145}},
    {"Shift+arrows are arrows", {{e + "[1;2A" + e + "[a" + e + "[d"}}, {0, 72, 0, 72, 0, 75}},
    {"rxvt's Ctrl+arrows", {{e + "Oa" + e + "Od"}}, {0, 141, 0, 115}},
    {"Shift+Tab", {{e + "[Z"}}, {0, 15}},
    {"the keypad in application mode", {{e + "OM" + e + "Op" + e + "Oy" + e + "Ok"}}, {13, '0', '9', '+'}},

    // Esc.
    {"a lone Esc waits for its time", {{e}}, {}, {27}},
    {"Esc then a letter is Esc and the letter", {{e + "x"}}, {27, 'x'}},
    {"Esc Esc and an arrow", {{e + e + "[A"}}, {27, 0, 72}},
    {"Esc then Enter", {{e + "\r"}}, {27, 13}},

    // Pieces.
    {"a sequence in two pieces in time", {{e + "[1", 0}, {"8~", 5}}, {0, 65}},
    {"an Esc, then a bracket and a letter too late", {{e, 0}, {"[A", 40}}, {27, '[', 'A'}},
    {"an unfinished sequence at its time gives its bytes", {{e + "[1;5"}}, {}, {27, '[', '1', ';', '5'}},
    {"a character in two pieces", {{"\xc3", 0}, {"\xa9", 3}}, {130}},

    // Replies and sequences no key sends are taken out.
    {"device attributes among keys", {{"a" + e + "[?62;4;22cb"}}, {'a', 'b'}},
    {"cursor report", {{e + "[12;40R" + "q"}}, {'q'}},
    {"bracketed paste marks, text kept", {{e + "[200~hi" + e + "[201~"}}, {'h', 'i'}},
    {"mode report", {{e + "[?2026;2$y"}}, {}},
    {"focus events", {{e + "[I" + e + "[O"}}, {}},
    {"colour reply (OSC with ST)", {{e + "]11;rgb:0000/0000/0000" + e + "\\x"}}, {'x'}},
    {"rxvt-unicode's colour reply, ended by an Esc alone", {{e + "]4;6;rgb:0000/cdcd/cdcd" + e + e + "[?1;2cx"}}, {'x'}},
    {"OSC with BEL", {{e + "]10;rgb:ffff/ffff/ffff\ay"}}, {'y'}},
    {"graphics reply (APC)", {{e + "_Gi=31;OK" + e + "\\z"}}, {'z'}},
    {"unknown CSI final", {{e + "[5;5w" + "k"}}, {'k'}},
    {"unknown tilde number", {{e + "[99~"}}, {}},
    {"a control byte cuts a sequence off", {{e + "[1\r"}}, {13}},
    {"a long sequence is dropped whole", {{e + "[" + std::string(5000, '1') + "A" + "k"}}, {'k'}},
    {"a long sequence in pieces", {{e + "[" + std::string(4500, '1'), 0}, {std::string(900, '2') + "~k", 2}}, {'k'}},
    {"a long string is dropped whole", {{e + "]" + std::string(5000, 'x') + e + "\\k"}}, {'k'}},

    // UTF-8 from the terminal.
    {"accented letters", {{"\xc3\xa9\xc3\x87\xc3\xbf"}}, {130, 128, 152}},
    {"box and block glyphs", {{"\xe2\x96\x88\xe2\x95\x94\xc2\xa0"}}, {219, 201, 255}},
    {"a glyph of a control code is not that control", {{"\xe2\x86\x90\xe2\x98\xba"}}, {}},
    {"a character code page 437 lacks", {{"\xe2\x82\xac" "a"}}, {'a'}},
    {"invalid UTF-8 is dropped, what follows kept", {{"\xc3" "A" "\x80" "\xc0\xaf" "\xe0\x80\xaf" "\xff" "b"}},
     {'A', 'b'}},
    {"a cut-off character at its time", {{"\xe2\x96"}}, {}, {}},
};

TEST(KeyDecoder, TerminalBytesBecomePcCodes) {
    for (const Case& c : cases) {
        // A new decoder for each row, so that nothing held or skipped in one row reaches the next.
        KeyDecoder d;
        Decoded r = decode(c.pieces, d);
        EXPECT_EQ(r.now, c.now) << c.what;
        EXPECT_EQ(r.later, c.later) << c.what;
        // Holds for dropped sequences as well as decoded ones. It looks at the held bytes alone: a
        // sequence still being skipped to its end does not count as held.
        EXPECT_FALSE(d.holding()) << c.what;
    }
}

TEST(KeyDecoder, RepliesAreRemembered) {
    struct Reply {
        std::string bytes;
        // The whole sequence with its Esc, "[?" and final c, unlike the text of a TerminalReply,
        // which has these cut off.
        std::string attributes;
        // 0 and 0 stand for no report, which real positions cannot be mistaken for, as they count
        // from 1.
        int row, column;
    };
    const std::vector<Reply> replies = {
        {e + "[?62;4;22c", e + "[?62;4;22c", 0, 0},
        {e + "[?1;2c" + e + "[?64;4c", e + "[?64;4c", 0, 0},   // the last one counts
        {e + "[>41;351;0c", "", 0, 0},                         // secondary attributes: not primary
        {e + "[24;80R", "", 24, 80},
        {e + "[?3;7R", "", 3, 7},
        {e + "[1;1R", "", 1, 1},                               // row 1, column 1: no key has that
    };
    for (const Reply& r : replies) {
        KeyDecoder d;
        Keyboard keys;
        d.feed(r.bytes, 0, keys);
        EXPECT_FALSE(keys.waiting()) << r.bytes.substr(1);
        // The label leaves off the leading Esc, so that a failure message does not start a control
        // sequence on the terminal it is printed to.
        EXPECT_EQ(d.device_attributes(), r.attributes) << r.bytes.substr(1);
        EXPECT_EQ(d.cursor_row(), r.row) << r.bytes.substr(1);
        EXPECT_EQ(d.cursor_column(), r.column) << r.bytes.substr(1);
    }
}

TEST(KeyDecoder, AnswersToTheQuestionsAreKeptInTheOrderTheyCame) {
    using Kind = TerminalReply::Kind;
    struct Answer {
        std::string bytes;
        TerminalReply reply; // kind none: nothing kept
    };
    // The kept text loses what the kind already tells: "]4;" goes from a palette colour and ">|"
    // from a version, but "1$r" and "1+r" stay, as their first digit tells whether the query was
    // understood. One palette row ends in an Esc with no backslash; in the stream a k follows it,
    // and must come out as a plain k with no 27 before it.
    const std::vector<Answer> answers = {
        {e + "P1$r0;38:2::1:2:3m" + e + "\\", {Kind::status_string, "1$r0;38:2::1:2:3m"}},
        {e + "P0$r" + e + "\\", {Kind::status_string, "0$r"}},
        {e + "P1+r636f6c6f7273=323536" + e + "\\", {Kind::capability, "1+r636f6c6f7273=323536"}},
        {e + "P>|XTerm(379)" + e + "\\", {Kind::version, "XTerm(379)"}},
        {e + "P>|tmux 3.3a\a", {Kind::version, "tmux 3.3a"}},
        {e + "[?2;0;880;475S", {Kind::graphics_attributes, "2;0;880;475"}},
        {e + "]4;6;rgb:0000/cdcd/cdcd" + e + "\\", {Kind::palette_colour, "6;rgb:0000/cdcd/cdcd"}},
        {e + "]4;15;rgb:ffff/ffff/ffff\a", {Kind::palette_colour, "15;rgb:ffff/ffff/ffff"}},
        {e + "]4;1;rgb:cdcd/0000/0000" + e, {Kind::palette_colour, "1;rgb:cdcd/0000/0000"}},
        {e + "[6;19;10t", {Kind::window_report, "6;19;10"}},
        {e + "[>19;379;0c", {Kind::secondary_attributes, "19;379;0"}},
        {e + "[?63;1;2;4;6;9;15;16;22;28c", {Kind::primary_attributes, "63;1;2;4;6;9;15;16;22;28"}},
    };
    // All of them in one stream, cut into pieces of 5 bytes, with keys between.
    std::string stream;
    for (const Answer& a : answers) stream += a.bytes + "k";
    KeyDecoder d;
    Keyboard keys;
    // The cuts fall inside the answers and even inside a terminator: the first answer has its
    // closing Esc as byte 20 and the backslash as byte 21, so they come in different feeds. All
    // pieces arrive at time 0, which keeps the timeouts out of this test.
    for (std::size_t i = 0; i < stream.size(); i += 5) d.feed(stream.substr(i, 5), 0, keys);
    // One k for each answer and nothing else, so no byte of an answer leaked into the keys and no
    // key was swallowed with one.
    EXPECT_EQ(keys.take_all(), std::string(answers.size(), 'k'));
    const std::vector<TerminalReply> got = d.take_replies();
    // Stops the test on a mismatch, because the loop below uses the index of one list in the
    // other.
    ASSERT_EQ(got.size(), answers.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].kind, answers[i].reply.kind) << answers[i].bytes.substr(1);
        EXPECT_EQ(got[i].text, answers[i].reply.text) << answers[i].bytes.substr(1);
    }
    EXPECT_TRUE(d.take_replies().empty()) << "taken once";
    // Ctrl+F4 and F3 with Shift stay keys, not reports.
    d.feed(e + "[1;5S" + e + "[1;2R", 0, keys);
    // The parentheses around the list keep the macro from taking its commas as separators between
    // arguments.
    EXPECT_EQ(drain(keys), (Codes{0, 97, 0, 86}));
    EXPECT_TRUE(d.take_replies().empty());
}

// Each row: pieces at their times, then a look at `look_ms` (as a wait
// that ends there would look): the keys a program has by then, and how
// many replies were taken out.
TEST(KeyDecoder, AnUnfinishedSequenceWaitsFromItsLatestByte) {
    struct Timed {
        const char* what;
        std::vector<Piece> pieces;
        // Not earlier than the last piece, since the look comes after all the feeds.
        int look_ms;
        Codes keys;
        std::size_t replies = 0;
    };
    // An answer as a slow line brings it: a byte every `gap` ms from `from`.
    const auto trickled = [](const std::string& bytes, int from, int gap) {
        std::vector<Piece> out;
        for (std::size_t i = 0; i < bytes.size(); ++i) out.push_back({bytes.substr(i, 1), from + gap * static_cast<int>(i)});
        return out;
    };
    const std::string status = e + "P1$r0;38:2::1:2:3m" + e + "\\"; // 22 bytes
    // Joins two runs of pieces. The second must start no earlier than the first ends, as the
    // pieces are fed in this order with their own times.
    const auto with = [](std::vector<Piece> a, const std::vector<Piece>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The slow answer has gaps of 20 ms, under the 30, and is complete at 400 ms, under the
    // second. The endless one sends a byte every 9 ms, so 30 ms never pass, but its first byte
    // came at 0: the byte at 1008 ms is past the longest wait, and from there on all is skipped up
    // to the terminator at 1130 ms, leaving the k.
    const std::vector<Timed> rows = {
        {"a lone Esc, not yet its time", {{e, 100}}, 129, {}},
        {"a lone Esc at its time", {{e, 100}}, 130, {27}},
        {"a byte that does not finish it moves its time on", {{e, 100}, {"[", 110}}, 139, {}},
        {"... to 30 ms after that byte", {{e, 100}, {"[", 110}}, 140, {27, '['}},
        {"an answer a byte every 20 ms stays an answer", with(trickled(status, 0, 20), {{"k", 450}}), 450, {'k'}, 1},
        {"an answer that stops halfway is dropped, not typed", trickled(status.substr(0, 12), 0, 5), 100, {}},
        {"Esc and P alone are the keys Alt+P sends", {{e + "P", 0}}, 30, {27, 'P'}},
        {"an answer that never ends is dropped after a second, the keys after it come",
         with(trickled(e + "P1$r" + std::string(120, '1'), 0, 9), {{std::string(10, '2') + e + "\\k", 1130}}), 1130,
         {'k'}},
        {"a control sequence still coming after a second is dropped to its end",
         with(trickled(e + "[" + std::string(120, '1'), 0, 9), {{"2~k", 1100}}), 1100, {'k'}},
    };
    for (const Timed& t : rows) {
        KeyDecoder d;
        Keyboard keys;
        for (const Piece& p : t.pieces) d.feed(p.bytes, p.at_ms * ms, keys);
        // The only expiry in a row, so a limit that passes between two pieces has to be noticed by
        // feed().
        d.expire(t.look_ms * ms, keys);
        EXPECT_EQ(drain(keys), t.keys) << t.what;
        EXPECT_EQ(d.take_replies().size(), t.replies) << t.what;
    }
}

// Esc O is how F1 to F4 may begin, so it is held while the x comes out at once. The flush is given
// no time and does not wait for the deadline: the two held bytes become plain keys.
TEST(KeyDecoder, FlushAtTheEndOfInputGivesWhatIsHeld) {
    KeyDecoder d;
    Keyboard keys;
    d.feed("x" + e + "O", 0, keys);
    d.flush(keys);
    EXPECT_EQ(drain(keys), (Codes{'x', 27, 'O'}));
    EXPECT_FALSE(d.holding());
}

} // namespace
} // namespace screen
