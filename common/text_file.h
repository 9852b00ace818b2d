// Text files of the working directory, read and written by the programs'
// rules: lines end in carriage return and line feed, a character 26
// (Ctrl-Z) or the physical end ends the text, and every failure ends the
// program with a run-time error (2 for a missing file, the operating
// system's code for any other failure, 106 and 201 for numbers).
//
// A file opened for reading is read through a buffer of a fixed size with
// one character of look-ahead (common/file_input.h): a file of any size
// takes the same memory, and a FIFO is read as it comes. Number runs and
// lines are read up to their maximum length and no further, so nothing a
// read keeps grows with the file.
//
// A file written is written whole or not at all (common/file_output.h): the
// bytes go into a new file beside it, which close() syncs and renames over
// the name. Until then the previous file stays as it was, and a run that
// ends early, by a run-time error, a Ctrl+Break or a kill, leaves it so.
// A link at the name is replaced, never followed. Appending copies the file
// first and adds at the copy's end, so the addition lands at close() too.
// A file with other hard links, or one in a folder that takes no new file,
// is written in place instead (common/file_output.h).
//
// A call that a signal interrupts is made again (common/interrupts.h).
#pragma once

#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>

#include "common/file_input.h"
#include "common/file_output.h"
#include "common/short_string.h"

namespace common {

class TextFile {
public:
    explicit TextFile(std::string name);
    // A file still open for writing when a run-time error unwinds past it is
    // not written: its new file goes, and the previous one stays.
    ~TextFile() = default;
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    const std::string& name() const { return name_; }

    using Where = std::source_location;

    // Opens for reading, the position on the first character; error 2 when
    // the file does not exist, the system's code for any other failure.
    void open_for_reading(Where where = Where::current());
    // Opens for writing a new, empty file, which replaces the named one at close().
    void create_for_writing(Where where = Where::current());
    // Opens for writing a copy of an existing file, at its end; it replaces
    // the named one at close(). Error 2 when the file does not exist.
    void open_for_appending(Where where = Where::current());
    // Closes the file; a written file is then in place of the named one, and
    // any failure on the way is the system's code (the previous file kept).
    void close(Where where = Where::current());

    // Reading. A read that fails ends the program with the system's code.
    bool at_end(Where where = Where::current()) const;      // physical end, or a 26 at the position
    bool at_line_end(Where where = Where::current()) const; // at_end, or a 13 next
    bool any_left(Where where = Where::current()) const;    // some character before the physical end (a 26 counts)
    unsigned char read_char(Where where = Where::current()); // the next character whatever its code; 26 at the physical end
    // Up to the next 13 or 26 or the end, at most max; the rest of a longer line stays unread.
    std::string read_line(std::size_t max_length, Where where = Where::current());
    template <std::size_t N> void read_line(ShortString<N>& s, Where where = Where::current()) {
        s = read_line(N, where);
    }
    void skip_line(Where where = Where::current()); // past the next line end, or to the end of the text
    // Skip codes 32 and below (stopping at a 26), take the run of codes above
    // 32 (at most 32 / 64 characters) and convert it: 106 when it is not a
    // number; at the end of the text before any character, 0.
    std::int32_t read_whole_number(Where where = Where::current());
    double read_real(Where where = Where::current());

    // Writing, by the rules of written fields.
    void write_text(std::string_view text, int width = 0, Where where = Where::current());
    void write_char(unsigned char c, Where where = Where::current());
    void write_whole_number(long long value, int width = 0, Where where = Where::current());
    void write_real(double value, int width, int decimals, Where where = Where::current());
    void write_line_end(Where where = Where::current());

private:
    enum class Mode { closed, reading, writing };
    int peek(Where where) const; // the next character, -1 at the physical end
    std::string number_run(std::size_t max_length, Where where);

    std::string name_;
    Mode mode_ = Mode::closed;
    mutable FileInput in_; // a look-ahead reads, but consumes nothing
    FileOutput out_;
};

} // namespace common
