// The key script reader: every token as the timeline it gives, the settings
// that come first, and the faults a script writer makes, each with its line.
#include "screen/scripted/script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/scripted/scripted_backend.h"

namespace screen {
namespace {

// Each event as "TIME key C C", "TIME break" or "TIME snap NAME" (codes in decimal).
std::vector<std::string> timeline(const Script& s) {
    std::vector<std::string> out;
    for (const auto& e : s.events) {
        std::string t = std::to_string(e.time);
        switch (e.kind) {
        case ScriptEvent::Kind::keys:
            t += " key";
            // Through unsigned char, because where char is signed the code 130 would print as
            // -126.
            for (char c : e.codes) t += " " + std::to_string(static_cast<unsigned char>(c));
            break;
        case ScriptEvent::Kind::ctrl_break: t += " break"; break;
        case ScriptEvent::Kind::snapshot: t += " snap " + e.name; break;
        }
        out.push_back(t);
    }
    return out;
}

using Lines = std::vector<std::string>;

// Each script is compared by its whole timeline, so a missing, extra or misplaced event fails as
// well as a wrong code.
TEST(KeyScript, TokensGiveTheirKeysOnTheTimeline) {
    struct Case {
        const char* script;
        Lines events;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"a 5 *", {"0 key 97", "0 key 53", "0 key 42"}},
        {"\"ab c\"", {"0 key 97", "0 key 98", "0 key 32", "0 key 99"}},
        {"\"\"", {}},
        {"Enter Esc Tab Backspace Space", {"0 key 13", "0 key 27", "0 key 9", "0 key 8", "0 key 32"}},
        {"Up Down Left Right", {"0 key 0 72", "0 key 0 80", "0 key 0 75", "0 key 0 77"}},
        {"Home End PgUp PgDn Ins Del", {"0 key 0 71", "0 key 0 79", "0 key 0 73", "0 key 0 81", "0 key 0 82", "0 key 0 83"}},
        {"F1 F7 F10 Ctrl+F4", {"0 key 0 59", "0 key 0 65", "0 key 0 68", "0 key 0 97"}},
        {"code:0 code:3 code:255", {"0 key 0", "0 key 3", "0 key 255"}},
        {"scan:72 scan:0", {"0 key 0 72", "0 key 0 0"}},
        {"Break", {"0 break"}},
        {"wait 100 a wait 50 snap one b", {"100 key 97", "150 snap one", "150 key 98"}},
        {"wait 0 x", {"0 key 120"}},
        {"a # a comment with Enter and \"quotes\"\nb", {"0 key 97", "0 key 98"}},
        {"\"#not a comment\"", {"0 key 35", "0 key 110", "0 key 111", "0 key 116", "0 key 32", "0 key 97", "0 key 32",
                                "0 key 99", "0 key 111", "0 key 109", "0 key 109", "0 key 101", "0 key 110", "0 key 116"}},
        {"\u00e9 \"\u00c7\u2591\"", {"0 key 130", "0 key 128", "0 key 176"}},
        {"wait\n200\tsnap\r\nx.y-2_Z", {"200 snap x.y-2_Z"}},
        {"wait 31000 snap report Enter\nwait 100 snap chart x\nwait 500 x",
         {"31000 snap report", "31000 key 13", "31100 snap chart", "31100 key 120", "31600 key 120"}},
    };
    for (const auto& c : cases) EXPECT_EQ(timeline(parse_script(c.script)), c.events) << c.script;
}

TEST(KeyScript, SettingsComeFirst) {
    // A script without settings keeps the defaults of Script.
    Script plain = parse_script("a");
    EXPECT_TRUE(plain.graphics);
    EXPECT_EQ(plain.start_fg, 7);
    EXPECT_EQ(plain.start_bg, 0);
    EXPECT_EQ(plain.start_column, 1);
    EXPECT_EQ(plain.start_row, 1);
    EXPECT_EQ(plain.clock.hour, 12);
    EXPECT_EQ(plain.clock.minute, 0);

    // The comment ahead of the settings makes no token, so they still count as first. The four
    // numbers of start all differ, so that two of them swapped would show. The settings take no
    // time: the key lands at 5, from the wait alone.
    Script s = parse_script("# settings\nnographics start 14 1 40 25 clock 07:05:09.42\nwait 5 a");
    EXPECT_FALSE(s.graphics);
    EXPECT_EQ(s.start_fg, 14);
    EXPECT_EQ(s.start_bg, 1);
    EXPECT_EQ(s.start_column, 40);
    EXPECT_EQ(s.start_row, 25);
    EXPECT_EQ(s.clock.hour, 7);
    EXPECT_EQ(s.clock.minute, 5);
    EXPECT_EQ(s.clock.second, 9);
    EXPECT_EQ(s.clock.hundredths, 42);
    EXPECT_EQ(timeline(s), Lines{"5 key 97"});
}

// The message is searched for a part of it, so a case spells out the line number only where that
// is the point.
TEST(KeyScript, FaultsNameTheirLine) {
    struct Case {
        const char* script;
        const char* message_part;
    };
    const std::vector<Case> cases = {
        {"abc", "line 1: unknown token 'abc'"},
        {"a\n\nEnterr", "line 3: unknown token 'Enterr'"},
        {"12", "unknown token '12'"},
        {"F0", "unknown token 'F0'"},
        {"F11", "unknown token 'F11'"},
        {"enter", "unknown token 'enter'"},
        {"\"open", "line 1: the text starting with \" has no closing"},
        {"\"two\nlines\"", "no closing"},
        {"wait", "wait needs a number of milliseconds"},
        {"wait x", "'x' is not a number of milliseconds"},
        {"wait -5", "'-5' is not a number"},
        {"wait 1.5", "'1.5' is not a number"},
        {"wait 1000000000001", "'1000000000001' is not a number of milliseconds"},
        {"wait 600000000000 a\nwait 400000000000 b wait 1", "line 2: the waits add up to more than 1000000000000 ms"},
        {"code:256", "'code:256': the number must be 0-255"},
        {"code:", "'code:'"},
        {"scan:x", "'scan:x'"},
        {"snap", "snap needs a name"},
        {"snap a/b", "'a/b' is no snapshot name"},
        {"snap .hidden", "'.hidden' is no snapshot name"},
        {"snap final", "'final' is no snapshot name"},
        {"a nographics", "line 1: nographics must come before every key, wait and snap"},
        {"wait 5\nstart 7 0 1 1", "line 2: start must come before"},
        {"start 16 0 1 1", "'16' is not a colour 0-15"},
        {"start 7 8 1 1", "'8' is not a background colour 0-7"},
        {"start 7 0 81 1", "'81' is not a column 1-80"},
        {"start 7 0 1 0", "'0' is not a row 1-25"},
        {"start 7 0 1", "start needs a row 1-25"},
        {"clock 24:00:00.00", "clock: '24:00:00.00' is not a time"},
        {"clock 12:00:00", "is not a time"},
        {"clock 12:60:00.00", "is not a time"},
        {"\"\u20ac\"", "holds a character code page 437 does not have"},
        {"\u20ac", "unknown token"},
    };
    for (const auto& c : cases) {
        // A script that parses reaches ADD_FAILURE, which records the failure and lets the
        // remaining cases run.
        try {
            parse_script(c.script);
            ADD_FAILURE() << "no fault for: " << c.script;
        } catch (const ScriptError& e) {
            EXPECT_NE(e.message.find(c.message_part), std::string::npos) << c.script << " gave: " << e.message;
        }
    }
}

TEST(KeyScript, AFaultNamesALongTokenByItsStart) {
    // A megabyte of letters with no blank between them (a script pasted
    // without its quotes) is named in a message of one short line.
    const std::string letters(1'000'000, 'x');
    // Three places that quote a token in their fault: a number, a quoted text and a snapshot name.
    // The letters alone would be a good text and a good name, so the euro sign and the slash at
    // the end make those two fail.
    for (const std::string& script : {"wait 5 " + letters, "\"" + letters + "\u20ac\"", "snap " + letters + "/"}) {
        try {
            parse_script(script);
            ADD_FAILURE() << "no fault for a script of " << script.size() << " bytes";
        } catch (const ScriptError& e) {
            // The token takes at most 43 characters of the message, 40 and three dots, which
            // leaves ample room under 200 for the wording. The failure output is cut as well, so
            // that a broken limit does not print a megabyte.
            EXPECT_LT(e.message.size(), 200u) << e.message.substr(0, 300);
            EXPECT_NE(e.message.find("line 1: "), std::string::npos) << e.message;
            EXPECT_NE(e.message.find(std::string(40, 'x') + "..."), std::string::npos) << e.message;
        }
    }
}

TEST(KeyScript, KeysWrittenAsTokensReadBackAsThemselves) {
    using namespace std::string_literals;
    struct Case {
        // A std::string, since codes may hold zero bytes; the s suffix on the literals below keeps
        // what follows a zero.
        std::string codes;
        const char* tokens;
    };
    // Two or more printable characters in a row go into quotes, while one alone stands bare or by
    // its name. The quote character cannot stand inside a text, so it splits x"y into three
    // tokens. A 0 takes the code after it: in 0, H, z the first two are Up and z is left alone. A
    // 0 with nothing after it is code:0.
    const std::vector<Case> cases = {
        {"", ""},
        {"a", "a"},
        {"ab c", "\"ab c\""},
        {"\r\x1b\t\b ", "Enter Esc Tab Backspace Space"},
        {"#\"", "code:35 code:34"},
        {"a#", "\"a#\""},
        {"x\"y", "x code:34 y"},
        {"\0H\0P\0;\0D\0a\0\x10"s, "Up Down F1 F10 Ctrl+F4 scan:16"},
        {"\0Hz"s, "Up z"},
        {"\x03\x7f\x80\xff", "code:3 code:127 code:128 code:255"},
        {"\0"s, "code:0"},
        {"12\r", "\"12\" Enter"},
    };
    for (const auto& c : cases) EXPECT_EQ(key_tokens(c.codes), c.tokens);

    // Every code alone, and every key of 0 and a scan code, between two
    // texts: the script reads the same codes back, in order.
    for (int code = 0; code < 256; ++code) {
        // Both kinds of key for each number: the code alone, and 0 followed by it.
        for (const std::string& key : {std::string(1, static_cast<char>(code)), "\0"s + static_cast<char>(code)}) {
            // The neighbours test where a text ends and starts again. Code 101 joins them into one
            // text, "abecd"; code 34 parts them. A lone 0 takes the c as its scan code, giving
            // "ab" scan:99 d.
            const std::string codes = "ab" + key + "cd";
            const Script read = parse_script(key_tokens(codes));
            std::string back;
            // The codes are joined before comparing, since the grouping into keys may differ, as
            // with that lone 0; only the codes and their order must survive.
            for (const ScriptEvent& e : read.events) back += e.codes;
            EXPECT_EQ(back, codes) << "code " << code << " as " << key_tokens(codes);
        }
    }
}

} // namespace
} // namespace screen
