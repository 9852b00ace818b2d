// The terminfo reader against entries made here in both formats (with and
// without extensions, and cut short), against entries of the system's own
// database, and its lookup through the folders a user can name.
#include "screen/terminal/terminfo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/test_scratch_folder.h"

namespace screen {
namespace {

namespace fs = std::filesystem;

// An extended capability: its name and, by its kind, a boolean, a number or a string.
struct Extension {
    // The default value of 1 lets a case name just a flag or a text, as in {"Tc",
    // Extension::flag}, and get one that is set.
    std::string name;
    // The order matters: bytes() uses these as indexes 0, 1 and 2 into by_kind, and the extended
    // tables are written in that same order.
    enum Kind { flag, number, text } kind;
    int value = 1; // the flag or number; for a text, 1 is a value and -1 none
};

// A compiled entry as the terminfo compiler lays it out (term(5)).
struct Entry {
    bool wide = false;          // 32-bit numbers
    // The header carries this list's length, so an entry may stop before bce's index, as real ones
    // can.
    std::vector<int> flags;     // one a boolean, from index 0
    std::vector<int> numbers;   // -1 absent
    std::vector<Extension> extensions;

    // Appends the parts in file order: header, names, booleans, numbers, string offsets, string
    // table, then the same again for the extensions. Every count is written before the data it
    // describes, so a change to one part must keep its count in step.
    std::string bytes() const {
        std::string out;
        // Low byte first whatever the host's order; -1 becomes ff ff, the mark of an absent value.
        const auto put16 = [&out](int v) {
            out += static_cast<char>(v & 0xff);
            out += static_cast<char>((v >> 8) & 0xff);
        };
        // The low half goes first: 0x1000000 is 00 00 00 01 when wide, while the 16-bit format
        // would keep only the low half, 0.
        const auto put_number = [&](int v) {
            put16(v & 0xffff);
            if (wide) put16((v >> 16) & 0xffff);
        };
        // Numbers and offsets start at an even position counted from the entry's start, so a NUL
        // is added after an odd length.
        const auto align = [&out] {
            if (out.size() % 2) out += '\0';
        };
        const std::string names = "test|a terminal of the tests";
        // Octal magic numbers; this first field is what tells a reader the width of the numbers.
        put16(wide ? 01036 : 0432);
        put16(static_cast<int>(names.size()) + 1);
        put16(static_cast<int>(flags.size()));
        put16(static_cast<int>(numbers.size()));
        put16(1); // one string, ESC H and its NUL
        put16(3);
        out += names + '\0';
        for (int f : flags) out += static_cast<char>(f);
        // The header's 12 bytes and the 29 of the names end at 41, so 29 booleans end at 70 and
        // need no padding, while two end at 43 and need one NUL.
        align();
        for (int n : numbers) put_number(n);
        // The single string starts at offset 0 of the string table.
        put16(0);
        out += std::string("\x1b" "H") + '\0';
        if (extensions.empty()) return out;
        // The three-byte string table leaves the length odd, so without this the extended header
        // would start one byte early.
        align();
        std::vector<const Extension*> by_kind[3];
        for (const Extension& e : extensions) by_kind[e.kind].push_back(&e);
        std::string values, name_table;
        std::vector<int> string_offsets, name_offsets;
        for (const Extension* e : by_kind[Extension::text]) {
            // An absent text gets offset -1 and adds nothing to the values, yet its name is still
            // listed below.
            string_offsets.push_back(e->value > 0 ? static_cast<int>(values.size()) : -1);
            if (e->value > 0) values += std::string("on") + '\0';
        }
        // Names are matched to values by position alone, so they must follow the order booleans,
        // numbers, strings, not the order in which the case lists them.
        for (int kind : {0, 1, 2})
            for (const Extension* e : by_kind[kind]) {
                // Counted from the start of the names, not of the values before them: with AX,
                // RGB, Smulx and Sync the values take 6 bytes, yet the name offsets are 0, 3, 7
                // and 13.
                name_offsets.push_back(static_cast<int>(name_table.size()));
                name_table += e->name + '\0';
            }
        put16(static_cast<int>(by_kind[0].size()));
        put16(static_cast<int>(by_kind[1].size()));
        put16(static_cast<int>(by_kind[2].size()));
        // Counts both sets of offsets, those of the text values and one for each extension's name.
        put16(static_cast<int>(string_offsets.size() + name_offsets.size()));
        put16(static_cast<int>(values.size() + name_table.size()));
        for (const Extension* e : by_kind[0]) out += static_cast<char>(e->value);
        align();
        for (const Extension* e : by_kind[1]) put_number(e->value);
        for (int o : string_offsets) put16(o & 0xffff);
        for (int o : name_offsets) put16(o);
        return out + values + name_table;
    }
};

// Booleans up to bce (index 28) with bce as given; numbers up to colors (index 13).
std::vector<int> flags_with_bce(bool bce) {
    std::vector<int> f(29, 0);
    // With bce off there is still one set boolean, so a reader looking at the wrong index is
    // noticed.
    f[1] = 1; // am
    f[28] = bce ? 1 : 0;
    return f;
}
std::vector<int> numbers_with_colours(int colours) {
    std::vector<int> n(14, -1);
    n[0] = 80;
    n[13] = colours;
    return n;
}

TermInfo info(bool bce, bool direct, int colours) { return {true, bce, direct, colours}; }

} // namespace

// GoogleTest finds this by argument-dependent lookup, so it must stand in TermInfo's own
// namespace; inside the unnamed one it would not be found.
void PrintTo(const TermInfo& t, std::ostream* out) {
    *out << (t.found ? "found" : "not found") << (t.back_colour_erase ? " bce" : "") << (t.direct_colour ? " RGB" : "")
         << " colors " << t.colours;
}

namespace {

TEST(Terminfo, WhatAnEntrySays) {
    struct Case {
        const char* what;
        Entry entry;
        TermInfo want;
    };
    // Some cases are near misses: "Tcx" only begins like Tc, and an RGB text without a value or a
    // Tc of 0 must not count as direct colour.
    const std::vector<Case> cases = {
        {"bce and 8 colours", {false, flags_with_bce(true), numbers_with_colours(8), {}}, info(true, false, 8)},
        {"no bce, 256 colours in 32 bits", {true, flags_with_bce(false), numbers_with_colours(256), {}},
         info(false, false, 256)},
        {"16 million colours need the 32 bits", {true, flags_with_bce(true), numbers_with_colours(0x1000000), {}},
         info(true, false, 0x1000000)},
        {"fewer booleans than bce's place, no numbers", {false, {0, 1}, {}, {}}, info(false, false, 0)},
        {"Tc among the extensions", {false, flags_with_bce(false), numbers_with_colours(256),
                                     {{"Su", Extension::flag}, {"Tc", Extension::flag}, {"fullkbd", Extension::flag}}},
         info(false, true, 256)},
        {"RGB as a boolean, among strings", {true, flags_with_bce(true), numbers_with_colours(256),
                                             {{"AX", Extension::flag}, {"RGB", Extension::flag},
                                              {"Smulx", Extension::text}, {"Sync", Extension::text}}},
         info(true, true, 256)},
        {"RGB as a number", {true, flags_with_bce(true), numbers_with_colours(0x1000000),
                             {{"XT", Extension::flag}, {"RGB", Extension::number, 8}, {"Ms", Extension::text}}},
         info(true, true, 0x1000000)},
        {"RGB as a string", {false, flags_with_bce(true), numbers_with_colours(256),
                             {{"Ss", Extension::text}, {"RGB", Extension::text}}},
         info(true, true, 256)},
        {"RGB as a string with no value, Tc off", {false, flags_with_bce(true), numbers_with_colours(256),
                                                   {{"Tc", Extension::flag, 0}, {"RGB", Extension::text, -1}}},
         info(true, false, 256)},
        {"other extensions only", {false, flags_with_bce(true), numbers_with_colours(256),
                                   {{"XT", Extension::flag}, {"Tcx", Extension::flag}}},
         info(true, false, 256)},
    };
    for (const Case& c : cases) {
        const std::optional<TermInfo> got = parse_terminfo(c.entry.bytes());
        // Stops the test here, since the next line dereferences the result.
        ASSERT_TRUE(got) << c.what;
        EXPECT_EQ(*got, c.want) << c.what;
    }
}

TEST(Terminfo, WhatIsNoEntry) {
    const std::string entry = Entry{true, flags_with_bce(true), numbers_with_colours(256), {{"Tc", Extension::flag}}}.bytes();
    EXPECT_FALSE(parse_terminfo("")) << "empty";
    EXPECT_FALSE(parse_terminfo("#!/bin/sh\necho not an entry\n")) << "another file";
    // For this entry the cuts fall in the header, the names, the booleans and the numbers, in that
    // order.
    for (std::size_t cut : {5ul, 20ul, 60ul, 90ul})
        EXPECT_FALSE(parse_terminfo(entry.substr(0, cut))) << "cut after " << cut << " bytes";
    // Cut inside its extensions: what the standard part says, without them.
    const std::optional<TermInfo> half = parse_terminfo(entry.substr(0, entry.size() - 4));
    // The whole entry is 149 bytes, so 145 are left: the cut splits the two-byte offset of Tc's
    // name, and colours, ending at byte 126, is intact.
    ASSERT_TRUE(half);
    EXPECT_EQ(*half, info(true, false, 256));
}

// The system's own database: ncurses-base comes with every Debian, kitty's
// entry with kitty (scripts/setup installs it).
TEST(Terminfo, TheSystemsEntries) {
    struct Case {
        const char* term;
        TermInfo want;
    };
    for (const Case& c : {Case{"xterm-256color", info(true, false, 256)}, Case{"screen", info(false, false, 8)},
                          Case{"xterm-kitty", info(false, true, 256)}}) {
        core::Settings s;
        s.term = c.term;
        EXPECT_EQ(read_terminfo(s), c.want) << c.term;
    }
}

TEST(Terminfo, WhereTheEntryIsLookedFor) {
    const common::testing::ScratchFolder scratch("dvanast-terminfo");
    const fs::path root = scratch.path();
    // The folders are made first because ofstream creates none; the temporary stream closes at the
    // end of the statement, so the file is complete before any lookup.
    const auto put = [&root](const std::string& place, const Entry& e) {
        fs::create_directories((root / place).parent_path());
        std::ofstream(root / place, std::ios::binary) << e.bytes();
    };
    // The three entries differ in what they report, so a result shows which folder answered.
    const Entry bce{false, flags_with_bce(true), numbers_with_colours(8), {}};
    const Entry no_bce{false, flags_with_bce(false), numbers_with_colours(256), {}};
    const Entry direct{false, flags_with_bce(false), numbers_with_colours(256), {{"Tc", Extension::flag}}};
    // Each name lies in one folder fewer than the one before: dvanast-one in own and home,
    // dvanast-two in home and dirs, dvanast-three in dirs alone. A case can thus show both
    // precedence and falling through.
    put("own/d/dvanast-one", bce);
    put("home/.terminfo/d/dvanast-one", no_bce);
    put("home/.terminfo/d/dvanast-two", no_bce);
    put("dirs/64/dvanast-two", direct); // the hexadecimal folder of 'd'
    put("dirs/64/dvanast-three", direct);
    put("dirs/x/xterm-256color", direct); // before the system's, where TERMINFO_DIRS names it first
    put("home/.terminfo/x/xterm-256color", direct);
    struct Case {
        const char* what;
        const char* term;
        bool terminfo, home;
        std::string dirs;
        TermInfo want;
    };
    const std::string dirs = (root / "dirs").string();
    // The slash case names a file that exists: joined to own and the folder ".", it leads back to
    // own/d/dvanast-one, so only refusing the name gives "not found".
    const std::vector<Case> cases = {
        {"TERMINFO first", "dvanast-one", true, true, dirs, info(true, false, 8)},
        {"then ~/.terminfo", "dvanast-one", false, true, dirs, info(false, false, 256)},
        {"then TERMINFO_DIRS, by the hexadecimal folder", "dvanast-three", true, true, dirs, info(false, true, 256)},
        {"~/.terminfo before TERMINFO_DIRS", "dvanast-two", true, true, dirs, info(false, false, 256)},
        {"an empty part of TERMINFO_DIRS is the system's folders", "xterm-256color", false, false, ":" + dirs,
         info(true, false, 256)},
        {"a folder TERMINFO_DIRS names before the system's", "xterm-256color", false, false, dirs + ":",
         info(false, true, 256)},
        {"none found", "dvanast-none", true, true, dirs, {}},
        {"a name with a slash is no name", "../own/d/dvanast-one", true, true, dirs, {}},
        {"no TERM", "", true, true, dirs, {}},
    };
    for (const Case& c : cases) {
        // Fresh settings for each case, so a folder set for one does not carry over to the next.
        core::Settings s;
        s.term = c.term;
        if (c.terminfo) s.terminfo = (root / "own").string();
        if (c.home) s.home = (root / "home").string();
        s.terminfo_dirs = c.dirs;
        EXPECT_EQ(read_terminfo(s), c.want) << c.what;
    }
}

} // namespace
} // namespace screen
