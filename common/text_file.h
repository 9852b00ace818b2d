// Text files of the working directory, read and written by the programs'
// rules: lines end in carriage return and line feed, a character 26
// (Ctrl-Z) or the physical end ends the text, and every failure ends the
// program with a run-time error (2 for a missing file, the operating
// system's code for any other failure, 106 and 201 for numbers).
//
// A file opened for reading is read into memory whole: the programs' files
// are small, and it makes every look-ahead (at_end, at_line_end) exact.
// Writes are buffered; close() reports a failed write or close as the
// operating system's code, so a short file is never taken for a good one.
#pragma once

#include <cstdint>
#include <cstdio>
#include <source_location>
#include <string>
#include <string_view>

#include "common/short_string.h"

namespace common {

class TextFile {
public:
    explicit TextFile(std::string name);
    ~TextFile(); // closes quietly when a run-time error unwinds past an open file
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    const std::string& name() const { return name_; }

    // Opens for reading, the position on the first character; error 2 when
    // the file does not exist, the system's code for any other failure.
    void open_for_reading(std::source_location where = std::source_location::current());
    // Creates the file empty (emptying an existing one) and opens it for writing.
    void create_for_writing(std::source_location where = std::source_location::current());
    // Opens an existing file for writing at its end; error 2 when it does not exist.
    void open_for_appending(std::source_location where = std::source_location::current());
    // Closes the file; for a written file, a failed flush or close is the system's code.
    void close(std::source_location where = std::source_location::current());

    // Reading.
    bool at_end() const;      // physical end, or a 26 at the position
    bool at_line_end() const; // at_end, or a 13 next
    bool any_left() const;    // some character before the physical end (a 26 counts)
    unsigned char read_char(); // the next character whatever its code; 26 at the physical end
    std::string read_line(std::size_t max_length); // up to the next 13 or 26 or the end, at most max
    template <std::size_t N> void read_line(ShortString<N>& s) { s = read_line(N); }
    void skip_line(); // past the next line end, or to the end of the text
    // Skip codes 32 and below (stopping at a 26), take the run of codes above
    // 32 (at most 32 / 64 characters) and convert it: 106 when it is not a
    // number; at the end of the text before any character, 0.
    std::int32_t read_whole_number(std::source_location where = std::source_location::current());
    double read_real(std::source_location where = std::source_location::current());

    // Writing, by the rules of written fields.
    void write_text(std::string_view text, int width = 0,
                    std::source_location where = std::source_location::current());
    void write_char(unsigned char c, std::source_location where = std::source_location::current());
    void write_whole_number(long long value, int width = 0,
                            std::source_location where = std::source_location::current());
    void write_real(double value, int width, int decimals,
                    std::source_location where = std::source_location::current());
    void write_line_end(std::source_location where = std::source_location::current());

private:
    enum class Mode { closed, reading, writing };
    std::string number_run(std::size_t max_length);

    std::string name_;
    Mode mode_ = Mode::closed;
    std::string data_;     // the whole file, when reading
    std::size_t pos_ = 0;  // the position in data_
    std::FILE* out_ = nullptr;
};

} // namespace common
