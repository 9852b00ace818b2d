// Text files: what each read sees of a file's bytes, what each write puts
// into a file, and which code every failure ends the program with.
#include "common/text_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>
#include <unistd.h>

#include "common/run_error.h"
#include "common/test_scratch_folder.h"

namespace {

using namespace std::string_literals;
using common::RunError;
using common::TextFile;
using common::testing::ScratchFolder;

// Runs the operations (words separated by blanks) on a file holding `bytes`
// and writes down what each one gives: a character as its code, a line in
// brackets, a test as T or F, a number as its value, a run-time error as
// E and its code (the operations stop there). skip gives nothing.
std::string trace(const std::string& bytes, const std::string& operations) {
    // Declared before the file, so it is destroyed after it: the folder is removed only once the
    // TextFile has let go of in.txt.
    ScratchFolder folder;
    folder.put("in.txt", bytes);
    TextFile file(folder.file("in.txt"));
    file.open_for_reading();
    std::istringstream ops(operations);
    std::ostringstream seen;
    std::string op;
    // A blank goes before every note but the first, since tellp() is still 0 only while nothing
    // has been written. The expected strings in the tables rely on this exact spacing.
    auto note = [&](const auto& v) { seen << (seen.tellp() > 0 ? " " : "") << v; };
    try {
        while (ops >> op) {
            // Without the cast the stream would print the unsigned char as a character; as an int,
            // a carriage return shows as 13 and the end as 26.
            if (op == "char") note(static_cast<int>(file.read_char()));
            else if (op == "line") note("[" + file.read_line(255) + "]");
            else if (op == "line3") note("[" + file.read_line(3) + "]");
            else if (op == "skip") file.skip_line();
            else if (op == "end") note(file.at_end() ? "T" : "F");
            else if (op == "eol") note(file.at_line_end() ? "T" : "F");
            else if (op == "left") note(file.any_left() ? "T" : "F");
            else if (op == "whole") note(file.read_whole_number());
            else if (op == "real") note(file.read_real());
            else ADD_FAILURE() << "unknown operation " << op;
        }
    } catch (const RunError& e) {
        // An error abandons the operations still in the string, but the notes made before it stay.
        // The file remains in its reading mode, so the close below still meets the assertion that
        // it is open.
        note("E" + std::to_string(e.code));
    }
    file.close();
    return seen.str();
}

// One row of a table. The bytes are a std::string so that a row can be built from repeated
// characters and joined pieces, and the operations and the expected trace follow the notation of
// trace().
struct ReadCase {
    const char* what;
    std::string bytes;
    std::string operations;
    std::string seen;
};

// The rows turn on what consumes a character and what only looks. In "a\r\r\nb" the first skip
// takes the a and one 13, as a second 13 and no 10 follows; eol is then T, line gives [], the next
// skip takes 13 and 10, and line gives [b]. A 26 is not consumed by skip, so end stays T until a
// char reads it.
TEST(TextFileReading, LinesCharactersAndTheEndOfTheText) {
    // Literals are split after \x1A where a hexadecimal digit follows, as the escape would
    // otherwise swallow it. The long rows place bytes around offset 65536: after 65535 letters the
    // 13 is the last byte of the first block and the 10 the first of the next, and after 65534
    // blanks "123" is cut into "12" and "3".
    const ReadCase cases[] = {
        {"lines ended by CR LF", "one\r\ntwo\r\n", "line eol skip line skip end left", "[one] T [two] T F"},
        {"last line without a line end", "one\r\ntwo", "line skip line end eol left", "[one] [two] T T F"},
        {"empty file", "", "end eol left char char line whole real end", "T T F 26 26 [] 0 0 T"},
        {"characters, line ends included", "a\r\n", "char char char end char end", "97 13 10 T 26 T"},
        {"a 26 before the physical end ends the text", std::string("ab\x1A" "cd\r\n", 7),
         "line end eol left skip end line whole real end", "[ab] T T T T [] 0 0 T"},
        {"read_char passes over a 26 and the text goes on", std::string("ab\x1A" "cd\r\nef", 9),
         "line char end line skip line", "[ab] 26 F [cd] [ef]"},
        {"a 26 at the start", std::string("\x1A" "abc", 4), "end line skip end whole", "T [] T 0"},
        {"line feeds alone form one long line", "a\nb\nc\r\nd", "line skip line", "[a\nb\nc] [d]"},
        {"line feeds alone, skipped to the end", "a\nb\nc", "skip end left", "T F"},
        {"a carriage return alone ends a line", "a\rb", "line skip line end", "[a] [b] T"},
        {"only one line feed after the carriage return", "a\r\n\nb", "skip line", "[\nb]"},
        {"two carriage returns are two line ends", "a\r\r\nb", "skip eol line skip line", "T [] [b]"},
        {"skip_line mid-line goes past the line end", "abc\r\ndef", "char skip line", "97 [def]"},
        {"read_line stops at its maximum", "abcdefg\r\nh", "line3 line3 line3 eol line3 skip line",
         "[abc] [def] [g] T [] [h]"},
        {"read_line at a line end reads nothing", "\r\nx", "line line skip line", "[] [] [x]"},
        {"a line feed is not a line end for at_line_end", "\nx", "eol char eol", "F 10 F"},
        // The file is read 64 KiB at a time: every look-ahead across the seam
        // between two reads sees what lies beyond it.
        {"a line end cut by the seam", std::string(65535, 'a') + "\r\nb", "skip line", "[b]"},
        {"a line end just after the seam", std::string(65536, 'a') + "\r\nb", "skip line end", "[b] T"},
        {"a line read across the seam", std::string(65530, 'a') + "\r\n" + std::string(20, 'b') + "\r\n",
         "skip line", "[" + std::string(20, 'b') + "]"},
        {"a 26 at the seam", std::string(65536, 'a') + "\x1a" "b", "skip end left char", "T T 26"},
        {"a line longer than the buffer, its rest skipped", std::string(200000, 'a') + "\r\nb", "line3 skip line",
         "[aaa] [b]"},
        {"a number cut by the seam", std::string(65534, ' ') + "123 4", "whole whole end", "123 4 T"},
    };
    // EXPECT_EQ does not stop the loop, so one run reports all the failing rows, each by its
    // description.
    for (const auto& c : cases) EXPECT_EQ(trace(c.bytes, c.operations), c.seen) << c.what;
}

// A number read leaves the character that ended its run unread, so after "  -7" the position is on
// the 13 and eol is T. In the row of 32 zeros and a 7 the first run is full after the zeros, and
// the 7 becomes a number of its own without any blank between them.
TEST(TextFileReading, Numbers) {
    // The hexadecimal $ffffffff fills all 32 bits and reads as -1, while the decimal 2147483648 is
    // refused with 106. 1e400 has the form of a number, so it ends with the range error 205 like
    // 1e39, not with 106.
    const ReadCase cases[] = {
        {"blanks before, line end after", "  -7\r\n", "whole eol skip end", "-7 T T"},
        {"several on a line and across lines", "3 4\r\n\t5\r\n", "whole whole whole whole", "3 4 5 0"},
        {"hexadecimal", "$FF $ffffffff", "whole whole", "255 -1"},
        {"32-bit limits", "2147483647 -2147483648", "whole whole", "2147483647 -2147483648"},
        {"beyond 32 bits", "2147483648", "whole", "E106"},
        {"letters after digits", "12abc", "whole", "E106"},
        {"a comma in a Real", "1,5", "real", "E106"},
        {"a decimal point in a whole number", "1.5", "whole", "E106"},
        {"a character above 127 joins the run", "5\xE9", "whole", "E106"},
        {"only blanks and line ends left", "  \r\n \t\r\n", "whole real end", "0 0 T"},
        {"a number at the end of the text", std::string(" 5 \x1A 6", 6), "whole whole real end", "5 0 0 T"},
        {"a 26 right after the digits ends the run", std::string("5\x1A", 2), "whole end", "5 T"},
        {"a whole run takes at most 32 characters",
         std::string(32, '0') + "7", "whole whole", "0 7"},
        {"a Real run takes at most 64 characters",
         std::string(64, '0') + "7", "real real", "0 7"},
        {"Reals", "1.5 .5 -2.5e-1 2E3", "real real real real", "1.5 0.5 -0.25 2000"},
        {"a Real beyond the range", "1e39", "real", "E205"},
        {"a Real beyond the double", "1e400", "real", "E205"},
        {"the number run leaves what follows it", "12;x", "whole", "E106"},
        {"characters after the number stay unread", "12 x\r\n", "whole line", "12 [ x]"},
    };
    for (const auto& c : cases) EXPECT_EQ(trace(c.bytes, c.operations), c.seen) << c.what;
}

// Only the whole content is compared, after close(), so a wrong width in one field shifts
// everything behind it. A width pads on the left and never cuts: "abcdef" in a width of 3 is
// written in full.
TEST(TextFileWriting, FieldsAndLineEnds) {
    ScratchFolder folder;
    std::string name = folder.file("out.txt");
    folder.put("out.txt", "old text that must go");
    TextFile file(name);
    file.create_for_writing();
    file.write_text("ab");
    file.write_text("ab", 5);
    file.write_text("abcdef", 3);
    file.write_line_end();
    file.write_whole_number(-42, 5);
    file.write_whole_number(7);
    file.write_char('x');
    file.write_char(0);
    file.write_char(26);
    file.write_char(255);
    file.write_line_end();
    // A half is rounded away from zero here: 2.5 without decimals becomes 3 after five blanks, and
    // 0.25 with one decimal becomes 0.3. The double nearest to -1.005 lies slightly closer to
    // zero, so with two decimals it gives -1.00.
    file.write_real(2.5, 6, 0);
    file.write_real(0.25, 0, 1);
    file.write_real(-1.005, 8, 2);
    file.close();
    // The s suffix keeps the length of the literal; as a plain C string it would end at the 0 byte
    // and the rest would go uncompared.
    EXPECT_EQ(folder.get("out.txt"), "ab   ababcdef\r\n  -427x\0\x1A\xFF\r\n     30.3   -1.00"s);
}

TEST(TextFileWriting, CreatingEmptiesAndAppendingKeeps) {
    ScratchFolder folder;
    folder.put("f.txt", "first\r\n");
    {
        TextFile file(folder.file("f.txt"));
        file.open_for_appending();
        file.write_text("more");
        // The addition reaches the name only through this close, so it has to come before the
        // folder is read back.
        file.close();
    }
    EXPECT_EQ(folder.get("f.txt"), "first\r\nmore");
    {
        TextFile file(folder.file("f.txt"));
        file.create_for_writing();
        // Nothing is written between create and close, yet the close still puts the empty new file
        // in place of the old text.
        file.close();
    }
    EXPECT_EQ(folder.get("f.txt"), "");
}

// One object goes through four openings. Each open asserts that the mode is closed, so the close
// between two of them is required, and each reading starts again at the first character.
TEST(TextFileWriting, ReadingAndWritingAgainAfterClose) {
    ScratchFolder folder;
    TextFile file(folder.file("f.txt"));
    file.create_for_writing();
    file.write_text("12");
    file.close();
    file.open_for_reading();
    EXPECT_EQ(file.read_whole_number(), 12);
    file.close();
    file.open_for_appending();
    // The leading blank keeps the two numbers apart; without it the file would hold 1213 and the
    // first read would take it all.
    file.write_text(" 13");
    file.close();
    file.open_for_reading();
    EXPECT_EQ(file.read_whole_number(), 12);
    EXPECT_EQ(file.read_whole_number(), 13);
    file.close();
}

// The code a file operation ends the program with, or 0 when it succeeds.
template <class Operation> int code_of(Operation operation) {
    // Only a RunError is turned into a code. Any other exception passes through and fails the test
    // by itself.
    try {
        operation();
    } catch (const RunError& e) {
        return e.code;
    }
    return 0;
}

// The codes are the errno values of the system, reached through missing names, a plain file used
// as a folder, a folder used as a file, and links. The names are prepared first, because the table
// only refers to them.
TEST(TextFileFailures, EachEndsWithTheSystemsCode) {
    ScratchFolder folder;
    folder.put("plain.txt", "x");
    std::filesystem::create_directory(folder.path() / "folder");
    const std::string missing = folder.file("missing.txt");
    const std::string under_a_file = folder.file("plain.txt/x.txt");
    const std::string in_missing_folder = folder.file("nowhere/x.txt");
    const std::string a_folder = folder.file("folder");
    std::filesystem::create_symlink("/dev/zero", folder.path() / "endless.txt");
    // The target is relative to the link's own folder, so the link leads to the missing.txt that
    // the other rows also need to stay absent.
    std::filesystem::create_symlink("missing.txt", folder.path() / "dangling.txt");
    const std::string endless = folder.file("endless.txt");
    const std::string dangling = folder.file("dangling.txt");

    struct Case {
        const char* what;
        std::string name;
        // The three openers share this signature, so a row can hold any of them. A pointer to a
        // member function carries no default argument, which is why the call below passes the
        // location explicitly.
        void (TextFile::*open)(std::source_location);
        int code;
    };
    const Case cases[] = {
        {"reading a missing file", missing, &TextFile::open_for_reading, ENOENT},
        {"appending to a missing file", missing, &TextFile::open_for_appending, ENOENT},
        {"reading a path under a plain file", under_a_file, &TextFile::open_for_reading, ENOTDIR},
        {"creating a path under a plain file", under_a_file, &TextFile::create_for_writing, ENOTDIR},
        {"creating in a missing folder", in_missing_folder, &TextFile::create_for_writing, ENOENT},
        {"reading a folder", a_folder, &TextFile::open_for_reading, EISDIR},
        {"creating over a folder", a_folder, &TextFile::create_for_writing, EISDIR},
        {"appending to a folder", a_folder, &TextFile::open_for_appending, EISDIR},
        // A device has no end to add at (an endless one could never be copied).
        {"appending through a link to a device", endless, &TextFile::open_for_appending, ESPIPE},
        {"appending through a link to no file", dangling, &TextFile::open_for_appending, ENOENT},
    };
    for (const auto& c : cases) {
        TextFile file(c.name);
        EXPECT_EQ(code_of([&] { (file.*c.open)(std::source_location::current()); }), c.code) << c.what;
    }
    // The programs' own number for a missing file and the system's ENOENT must be the same value,
    // or the rows above would not show error 2.
    EXPECT_EQ(ENOENT, common::error::file_not_found);
    // No failed opening may leave a file behind, neither under the missing name itself nor through
    // the dangling link to it.
    EXPECT_FALSE(folder.has("missing.txt"));
}

TEST(TextFileFailures, CreatingInAReadOnlyFolder) {
    // Permission bits do not hold root back, so the create would succeed and the expected EACCES
    // would not come.
    if (::geteuid() == 0) GTEST_SKIP() << "root may write into any folder";
    ScratchFolder folder;
    std::filesystem::create_directory(folder.path() / "locked");
    // Reading and entering stay allowed and only writing is taken away, so the refusal comes from
    // making a file in the folder. It stays empty, and the scratch folder can still remove it.
    std::filesystem::permissions(folder.path() / "locked", std::filesystem::perms::owner_read |
                                                              std::filesystem::perms::owner_exec);
    TextFile file(folder.file("locked/x.txt"));
    EXPECT_EQ(code_of([&] { file.create_for_writing(); }), EACCES);
}

TEST(TextFileFailures, AFullDiskIsReportedAtTheLatestAtClose) {
    // A few bytes stay in the buffer until close; many bytes fail while writing.
    for (std::size_t size : {std::size_t{3}, std::size_t{1} << 20}) {
        // Linux refuses every write to this device with ENOSPC, so no disk has to be filled.
        TextFile file("/dev/full");
        file.create_for_writing();
        // Writes and close share one operation because the size decides which of them throws; the
        // test accepts the code from either.
        int code = code_of([&] {
            file.write_text(std::string(size, 'x'));
            file.write_line_end();
            file.close();
        });
        EXPECT_EQ(code, ENOSPC) << size << " bytes";
    }
}

TEST(TextFileFailures, TheReportPointsAtTheFailingLine) {
    ScratchFolder folder;
    TextFile file(folder.file("missing.txt"));
    unsigned line = 0;
    try {
        // The opening must stay on the line directly below this one. The default argument takes
        // the location of the call, and anything put between the two would make the expected line
        // wrong.
        line = __LINE__ + 1;
        file.open_for_reading();
        FAIL() << "a missing file opened";
    } catch (const RunError& e) {
        EXPECT_EQ(e.code, 2);
        EXPECT_EQ(e.offset, line);
        EXPECT_EQ(e.segment, common::make_run_error(2).segment); // this same source file
    }
}

} // namespace
