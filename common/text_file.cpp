// Text files by the programs' rules. Reading works on the whole file held in
// memory; writing goes through a stdio stream whose every write, flush and
// close is checked, so a full disk or a vanished folder ends the program with
// the system's code instead of leaving a short file behind unnoticed.
#include "common/text_file.h"

#include <cassert>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "common/fields.h"
#include "common/numbers.h"
#include "common/run_error.h"

namespace common {

namespace {

constexpr unsigned char end_of_text = 26;
constexpr unsigned char carriage_return = 13;
constexpr unsigned char line_feed = 10;

// The failures a file operation can meet, with the numbers Linux gives them.
// The report and the exit status use these numbers wherever the programs
// run: the web page's C library numbers its codes otherwise (a missing file
// is 44 there), and a missing file must be 2 in the page as on the machine.
struct SystemCode {
    int value;
    int number;
};
constexpr SystemCode system_codes[] = {
    {EPERM, 1},   {ENOENT, 2},   {EIO, 5},     {EBADF, 9},        {EAGAIN, 11}, {ENOMEM, 12},
    {EACCES, 13}, {EBUSY, 16},   {EEXIST, 17}, {EXDEV, 18},       {ENOTDIR, 20}, {EISDIR, 21},
    {EINVAL, 22}, {ENFILE, 23},  {EMFILE, 24}, {ETXTBSY, 26},     {EFBIG, 27},  {ENOSPC, 28},
    {ESPIPE, 29}, {EROFS, 30},   {EMLINK, 31}, {ENAMETOOLONG, 36}, {ELOOP, 40},  {EDQUOT, 122},
};

// The system's code of the failure just seen, as Linux numbers it; never 0,
// so a failure is never taken for success even when the system left no code
// behind.
int system_code() {
    int e = errno != 0 ? errno : EIO;
    for (const SystemCode& c : system_codes)
        if (c.value == e) return c.number;
    return e;
}

[[noreturn]] void fail_with_system_code(std::source_location where) { fail(system_code(), where); }

} // namespace

TextFile::TextFile(std::string name) : name_(std::move(name)) {}

TextFile::~TextFile() {
    if (out_ != nullptr) std::fclose(out_);
}

void TextFile::open_for_reading(std::source_location where) {
    assert(mode_ == Mode::closed);
    int fd = ::open(name_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail_with_system_code(where); // a missing file is ENOENT, error 2
    std::string data;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int code = system_code();
            ::close(fd);
            fail(code, where);
        }
        if (n == 0) break;
        data.append(buf, static_cast<std::size_t>(n));
    }
    if (::close(fd) != 0) fail_with_system_code(where);
    data_ = std::move(data);
    pos_ = 0;
    mode_ = Mode::reading;
}

void TextFile::create_for_writing(std::source_location where) {
    assert(mode_ == Mode::closed);
    errno = 0;
    out_ = std::fopen(name_.c_str(), "wbe");
    if (out_ == nullptr) fail_with_system_code(where);
    mode_ = Mode::writing;
}

void TextFile::open_for_appending(std::source_location where) {
    assert(mode_ == Mode::closed);
    // open() first, so that a missing file is an error and not a new file.
    int fd = ::open(name_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) fail_with_system_code(where);
    errno = 0;
    out_ = ::fdopen(fd, "ab");
    if (out_ == nullptr) {
        int code = system_code();
        ::close(fd);
        fail(code, where);
    }
    mode_ = Mode::writing;
}

void TextFile::close(std::source_location where) {
    assert(mode_ != Mode::closed);
    if (mode_ == Mode::reading) {
        data_.clear();
        data_.shrink_to_fit();
        pos_ = 0;
        mode_ = Mode::closed;
        return;
    }
    errno = 0;
    if (std::fflush(out_) != 0) fail_with_system_code(where); // the destructor closes the stream
    std::FILE* out = out_;
    out_ = nullptr;
    mode_ = Mode::closed;
    errno = 0;
    if (std::fclose(out) != 0) fail_with_system_code(where);
}

// Reading.

bool TextFile::at_end() const {
    assert(mode_ == Mode::reading);
    return pos_ >= data_.size() || static_cast<unsigned char>(data_[pos_]) == end_of_text;
}

bool TextFile::at_line_end() const {
    return at_end() || static_cast<unsigned char>(data_[pos_]) == carriage_return;
}

bool TextFile::any_left() const {
    assert(mode_ == Mode::reading);
    return pos_ < data_.size();
}

unsigned char TextFile::read_char() {
    assert(mode_ == Mode::reading);
    if (pos_ >= data_.size()) return end_of_text;
    return static_cast<unsigned char>(data_[pos_++]);
}

std::string TextFile::read_line(std::size_t max_length) {
    assert(mode_ == Mode::reading);
    std::size_t start = pos_;
    while (pos_ < data_.size() && pos_ - start < max_length && !at_line_end()) ++pos_;
    return data_.substr(start, pos_ - start);
}

void TextFile::skip_line() {
    assert(mode_ == Mode::reading);
    while (!at_end()) {
        if (static_cast<unsigned char>(data_[pos_++]) == carriage_return) {
            if (pos_ < data_.size() && static_cast<unsigned char>(data_[pos_]) == line_feed) ++pos_;
            return;
        }
    }
}

std::string TextFile::number_run(std::size_t max_length) {
    assert(mode_ == Mode::reading);
    // Blanks, tabs and line ends (every code up to 32) go by; a 26 among them
    // is the end of the text and stops the skipping.
    while (!at_end() && static_cast<unsigned char>(data_[pos_]) <= 32) ++pos_;
    std::size_t start = pos_;
    while (pos_ < data_.size() && pos_ - start < max_length &&
           static_cast<unsigned char>(data_[pos_]) > 32)
        ++pos_;
    return data_.substr(start, pos_ - start);
}

std::int32_t TextFile::read_whole_number(std::source_location where) {
    std::string run = number_run(32);
    if (run.empty()) return 0; // the end of the text came first
    auto value = parse_whole(run);
    if (!value) fail(error::bad_number, where);
    return *value;
}

double TextFile::read_real(std::source_location where) {
    std::string run = number_run(64);
    if (run.empty()) return 0.0;
    auto value = parse_real(run);
    if (!value) fail(error::bad_number, where);
    return checked_real(*value, where);
}

// Writing.

void TextFile::write_text(std::string_view text, int width, std::source_location where) {
    assert(mode_ == Mode::writing);
    std::string field = pad_left(text, width);
    errno = 0;
    if (std::fwrite(field.data(), 1, field.size(), out_) != field.size()) fail_with_system_code(where);
}

void TextFile::write_char(unsigned char c, std::source_location where) {
    assert(mode_ == Mode::writing);
    errno = 0;
    if (std::fputc(c, out_) == EOF) fail_with_system_code(where);
}

void TextFile::write_whole_number(long long value, int width, std::source_location where) {
    write_text(format_whole(value), width, where);
}

void TextFile::write_real(double value, int width, int decimals, std::source_location where) {
    write_text(format_real(value, 0, decimals), width, where);
}

void TextFile::write_line_end(std::source_location where) {
    write_text("\r\n", 0, where);
}

} // namespace common
