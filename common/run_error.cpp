// The run-time error report and the checked Real helpers.
#include "common/run_error.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace common {

namespace {

// A 16-bit number for a source file: a hash of its base name, so that the
// same file gives the same number in every build and on every machine.
std::uint16_t file_number(const char* path) {
    std::string_view p(path);
    if (auto slash = p.find_last_of('/'); slash != std::string_view::npos) p.remove_prefix(slash + 1);
    std::uint32_t h = 2166136261u;
    for (unsigned char c : p) h = (h ^ c) * 16777619u;
    return static_cast<std::uint16_t>(h ^ (h >> 16));
}

} // namespace

RunError make_run_error(int code, std::source_location where) {
    return RunError{code, file_number(where.file_name()),
                    static_cast<std::uint16_t>(where.line() & 0xFFFF)};
}

void fail(int code, std::source_location where) { throw make_run_error(code, where); }

namespace {

// The failures a file operation can meet, with the numbers Linux gives them:
// the web page's C library numbers them otherwise (a missing file is 44
// there).
struct LinuxNumber {
    int value;
    int number;
};
constexpr LinuxNumber linux_numbers[] = {
    {EPERM, 1},   {ENOENT, 2},  {EIO, 5},     {EBADF, 9},        {EAGAIN, 11},  {ENOMEM, 12},
    {EACCES, 13}, {EBUSY, 16},  {EEXIST, 17}, {EXDEV, 18},       {ENOTDIR, 20}, {EISDIR, 21},
    {EINVAL, 22}, {ENFILE, 23}, {EMFILE, 24}, {ETXTBSY, 26},     {EFBIG, 27},   {ENOSPC, 28},
    {ESPIPE, 29}, {EROFS, 30},  {EMLINK, 31}, {ENAMETOOLONG, 36}, {ELOOP, 40},  {EDQUOT, 122},
};

} // namespace

int system_code(int e) {
    for (const LinuxNumber& n : linux_numbers)
        if (n.value == e) return n.number;
    return e;
}

int system_code() { return system_code(errno != 0 ? errno : EIO); }

std::size_t format_run_error_message(const RunError& e, char* buffer, std::size_t size) {
    int n = std::snprintf(buffer, size, "Runtime error %03d at %04X:%04X.", e.code % 1000,
                          static_cast<unsigned>(e.segment), static_cast<unsigned>(e.offset));
    if (n < 0 || size == 0) return 0;
    return std::min(static_cast<std::size_t>(n), size - 1);
}

std::string run_error_message(const RunError& e) {
    char buf[64];
    return {buf, format_run_error_message(e, buf, sizeof buf)};
}

double checked_real(double value, std::source_location where) {
    if (!(std::fabs(value) <= real_max)) fail(error::real_overflow, where);
    return value;
}

double checked_real_div(double a, double b, std::source_location where) {
    if (b == 0.0) fail(error::division_by_zero, where);
    return checked_real(a / b, where);
}

long long round_half_away(double value) {
    return static_cast<long long>(std::round(value));
}

} // namespace common
