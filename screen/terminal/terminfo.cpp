// The compiled terminfo entry, read field by field. Its layout: a header
// of six little-endian 16-bit counts, the names, one byte a boolean, the
// numbers (16 or 32 bits each, by the magic number), the offsets of the
// strings and their table; then, each part on an even offset, the
// extensions: a header of five counts, their booleans, numbers, the
// offsets of their strings and of their names, and one table holding the
// strings' values and after them the names.
#include "screen/terminal/terminfo.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <vector>

namespace screen {

namespace {

constexpr int legacy_magic = 0432, wide_magic = 01036;
// The places of the standard capabilities this reads, in their order.
constexpr std::size_t bce_index = 28, colors_index = 13;
// No entry is larger (the format's own limit is 32 KiB).
constexpr std::size_t largest_entry = 1 << 15;

class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    // A little-endian signed number of `width` bytes at the position, which it passes.
    std::optional<int> number(std::size_t width) {
        if (pos_ + width > bytes_.size()) return std::nullopt;
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < width; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes_[pos_ + i])) << (8 * i);
        pos_ += width;
        return width == 2 ? static_cast<int>(static_cast<std::int16_t>(v)) : static_cast<int>(static_cast<std::int32_t>(v));
    }
    std::optional<std::string_view> take(std::size_t n) {
        if (n > bytes_.size() - std::min(pos_, bytes_.size())) return std::nullopt;
        const std::string_view part = bytes_.substr(pos_, n);
        pos_ += n;
        return part;
    }
    void align() { pos_ += pos_ % 2; }
    bool at_end() const { return pos_ >= bytes_.size(); }

private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
};

// `count` numbers of `width` bytes; none when the entry ends first or one is negative where a count is wanted.
std::optional<std::vector<int>> numbers(Reader& r, int count, std::size_t width) {
    if (count < 0) return std::nullopt;
    std::vector<int> out;
    for (int i = 0; i < count; ++i) {
        const std::optional<int> n = r.number(width);
        if (!n) return std::nullopt;
        out.push_back(*n);
    }
    return out;
}

// The NUL-ended text at `offset` of `table`; none when it is not one.
std::optional<std::string_view> text_at(std::string_view table, int offset) {
    if (offset < 0 || static_cast<std::size_t>(offset) >= table.size()) return std::nullopt;
    const std::size_t end = table.find('\0', static_cast<std::size_t>(offset));
    if (end == std::string_view::npos) return std::nullopt;
    return table.substr(static_cast<std::size_t>(offset), end - static_cast<std::size_t>(offset));
}

// The extensions: Tc and RGB (a boolean, a number or a string, as
// terminals define it).
void read_extensions(Reader& r, std::size_t width, TermInfo& info) {
    const std::optional<std::vector<int>> counts = numbers(r, 5, 2);
    if (!counts) return;
    const int booleans = (*counts)[0], nums = (*counts)[1], strings = (*counts)[2], table_size = (*counts)[4];
    const std::optional<std::string_view> flags = r.take(static_cast<std::size_t>(std::max(booleans, 0)));
    if (!flags || nums < 0 || strings < 0 || table_size < 0) return;
    r.align();
    const auto values = numbers(r, nums, width);
    const auto string_offsets = numbers(r, strings, 2);
    const auto name_offsets = numbers(r, booleans + nums + strings, 2);
    const auto table = r.take(static_cast<std::size_t>(table_size));
    if (!values || !string_offsets || !name_offsets || !table) return;
    // The names come after the last of the strings' values.
    std::size_t names_start = 0;
    for (int offset : *string_offsets)
        if (const auto s = text_at(*table, offset)) names_start = static_cast<std::size_t>(offset) + s->size() + 1;
    const std::string_view names = table->substr(std::min(names_start, table->size()));
    for (int i = 0; i < booleans + nums + strings; ++i) {
        const std::optional<std::string_view> name = text_at(names, (*name_offsets)[static_cast<std::size_t>(i)]);
        if (!name || (*name != "Tc" && *name != "RGB")) continue;
        const auto k = static_cast<std::size_t>(i);
        if (i < booleans) info.direct_colour = info.direct_colour || (*flags)[k] == 1;
        else if (i < booleans + nums) info.direct_colour = info.direct_colour || (*values)[k - static_cast<std::size_t>(booleans)] > 0;
        else info.direct_colour = info.direct_colour ||
                                  (*string_offsets)[k - static_cast<std::size_t>(booleans + nums)] >= 0;
    }
}

// The entry's bytes at `path`, at most largest_entry of them; "" when none.
std::string read_entry(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return {};
    std::string bytes;
    std::array<char, 4096> buf;
    for (;;) {
        const ssize_t n = ::read(fd, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(buf.data(), static_cast<std::size_t>(n));
        if (bytes.size() > largest_entry) {
            bytes.clear();
            break;
        }
    }
    ::close(fd);
    return bytes;
}

} // namespace

std::optional<TermInfo> parse_terminfo(std::string_view entry) {
    Reader r(entry);
    const std::optional<std::vector<int>> header = numbers(r, 6, 2);
    if (!header) return std::nullopt;
    const int magic = (*header)[0], name_size = (*header)[1], booleans = (*header)[2], nums = (*header)[3],
              strings = (*header)[4], table_size = (*header)[5];
    if (magic != legacy_magic && magic != wide_magic) return std::nullopt;
    if (name_size < 0 || booleans < 0 || nums < 0 || strings < 0 || table_size < 0) return std::nullopt;
    const std::size_t width = magic == wide_magic ? 4 : 2;
    TermInfo info;
    info.found = true;
    const auto names = r.take(static_cast<std::size_t>(name_size));
    const auto flags = r.take(static_cast<std::size_t>(booleans));
    if (!names || !flags) return std::nullopt;
    r.align();
    const auto values = numbers(r, nums, width);
    if (!values || !r.take(static_cast<std::size_t>(strings) * 2 + static_cast<std::size_t>(table_size))) return std::nullopt;
    info.back_colour_erase = flags->size() > bce_index && (*flags)[bce_index] == 1;
    info.colours = values->size() > colors_index ? std::max((*values)[colors_index], 0) : 0;
    r.align();
    if (!r.at_end()) read_extensions(r, width, info);
    return info;
}

TermInfo read_terminfo(const core::Settings& settings) {
    const std::string& term = settings.term;
    if (term.empty() || term.find('/') != std::string::npos) return {};
    std::vector<std::string> folders;
    if (!settings.terminfo.empty()) folders.push_back(settings.terminfo);
    if (!settings.home.empty()) folders.push_back(settings.home + "/.terminfo");
    const std::array<std::string, 3> system{"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
    bool system_named = false;
    for (std::size_t from = 0; !settings.terminfo_dirs.empty() && from <= settings.terminfo_dirs.size();) {
        std::size_t to = settings.terminfo_dirs.find(':', from);
        if (to == std::string::npos) to = settings.terminfo_dirs.size();
        const std::string folder = settings.terminfo_dirs.substr(from, to - from);
        if (!folder.empty()) {
            folders.push_back(folder);
        } else if (!system_named) {
            folders.insert(folders.end(), system.begin(), system.end());
            system_named = true;
        }
        from = to + 1;
    }
    if (!system_named) folders.insert(folders.end(), system.begin(), system.end());
    static constexpr char hex[] = "0123456789abcdef";
    const auto first = static_cast<unsigned char>(term[0]);
    for (const std::string& folder : folders) {
        for (const std::string& letter : {std::string(1, term[0]), std::string{hex[first >> 4], hex[first & 15]}}) {
            const std::string bytes = read_entry(folder + "/" + letter + "/" + term);
            if (bytes.empty()) continue;
            if (const std::optional<TermInfo> info = parse_terminfo(bytes)) return *info;
        }
    }
    return {};
}

} // namespace screen
