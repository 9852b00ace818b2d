// Text files by the programs' rules, on the buffered reading of FileInput
// and the whole-or-nothing writing of FileOutput: here are only the rules,
// what a character 26, a carriage return and a line feed mean to each read.
#include "common/text_file.h"

#include <cassert>

#include "common/fields.h"
#include "common/numbers.h"
#include "common/run_error.h"

namespace common {

namespace {

constexpr int end_of_text = 26;
constexpr int carriage_return = 13;
constexpr int line_feed = 10;

} // namespace

TextFile::TextFile(std::string name) : name_(std::move(name)) {}

void TextFile::open_for_reading(Where where) {
    assert(mode_ == Mode::closed);
    in_.open(name_, where);
    mode_ = Mode::reading;
}

void TextFile::create_for_writing(Where where) {
    assert(mode_ == Mode::closed);
    out_.create(name_, where);
    mode_ = Mode::writing;
}

void TextFile::open_for_appending(Where where) {
    assert(mode_ == Mode::closed);
    out_.append(name_, where);
    mode_ = Mode::writing;
}

void TextFile::close(Where where) {
    assert(mode_ != Mode::closed);
    Mode mode = mode_;
    mode_ = Mode::closed; // closed also when the close fails: the output removes its new file
    if (mode == Mode::reading) in_.close();
    else out_.close(where);
}

// Reading.

int TextFile::peek(Where where) const {
    assert(mode_ == Mode::reading);
    return in_.peek(where);
}

bool TextFile::at_end(Where where) const {
    int c = peek(where);
    return c < 0 || c == end_of_text;
}

bool TextFile::at_line_end(Where where) const {
    int c = peek(where);
    return c < 0 || c == end_of_text || c == carriage_return;
}

bool TextFile::any_left(Where where) const { return peek(where) >= 0; }

unsigned char TextFile::read_char(Where where) {
    int c = peek(where);
    if (c < 0) return end_of_text;
    in_.advance();
    return static_cast<unsigned char>(c);
}

std::string TextFile::read_line(std::size_t max_length, Where where) {
    std::string line;
    while (line.size() < max_length && !at_line_end(where)) line += static_cast<char>(read_char(where));
    return line;
}

void TextFile::skip_line(Where where) {
    while (!at_end(where)) {
        if (read_char(where) == carriage_return) {
            if (peek(where) == line_feed) in_.advance();
            return;
        }
    }
}

std::string TextFile::number_run(std::size_t max_length, Where where) {
    // Blanks, tabs and line ends (every code up to 32) go by; a 26 among them
    // is the end of the text and stops the skipping.
    for (int c; (c = peek(where)) >= 0 && c != end_of_text && c <= 32;) in_.advance();
    std::string run;
    for (int c; run.size() < max_length && (c = peek(where)) > 32;) {
        run += static_cast<char>(c);
        in_.advance();
    }
    return run;
}

std::int32_t TextFile::read_whole_number(Where where) {
    std::string run = number_run(32, where);
    if (run.empty()) return 0; // the end of the text came first
    auto value = parse_whole(run);
    if (!value) fail(error::bad_number, where);
    return *value;
}

double TextFile::read_real(Where where) {
    std::string run = number_run(64, where);
    if (run.empty()) return 0.0;
    auto value = parse_real(run);
    if (!value) fail(error::bad_number, where);
    return checked_real(*value, where);
}

// Writing.

void TextFile::write_text(std::string_view text, int width, Where where) {
    assert(mode_ == Mode::writing);
    if (width > static_cast<int>(text.size())) out_.write(pad_left(text, width), where);
    else out_.write(text, where);
}

void TextFile::write_char(unsigned char c, Where where) {
    assert(mode_ == Mode::writing);
    out_.write(c, where);
}

void TextFile::write_whole_number(long long value, int width, Where where) {
    write_text(format_whole(value), width, where);
}

void TextFile::write_real(double value, int width, int decimals, Where where) {
    write_text(format_real(value, 0, decimals), width, where);
}

void TextFile::write_line_end(Where where) { write_text("\r\n", 0, where); }

} // namespace common
