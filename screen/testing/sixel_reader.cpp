// A small sixel decoder: DCS parameters, raster attributes, colour
// definitions and selections, repeats, carriage returns and new lines.
#include "screen/testing/sixel_reader.h"

#include <cctype>

#include "screen/model/palette.h"
#include "screen/pixels/sixel.h"

namespace screen::pixels::testing {
namespace {

// Reads a run of ';'-separated numbers at `at`; empty ones are 0.
std::vector<int> numbers(std::string_view s, std::size_t& at) {
    // Starts with one 0 for digits to build on, and each ';' opens another: "1;;5" gives 1, 0, 5.
    // `at` is left on the first byte that belongs to no number.
    std::vector<int> out{0};
    bool any = false;
    while (at < s.size() && (std::isdigit(static_cast<unsigned char>(s[at])) || s[at] == ';')) {
        if (s[at] == ';') {
            out.push_back(0);
        } else {
            out.back() = out.back() * 10 + (s[at] - '0');
        }
        any = true;
        ++at;
    }
    // No digits and no ';' means no numbers at all, which callers tell apart from a single 0 by
    // the size.
    if (!any) out.clear();
    return out;
}

} // namespace

// A broken frame or header gives nullopt. Faults in the data after it are noted in `problems` and
// reading goes on, so a test sees them all at once.
std::optional<SixelImage> read_sixel(std::string_view s) {
    if (!s.starts_with("\x1bP") || !s.ends_with("\x1b\\")) return std::nullopt;
    SixelImage image;
    std::size_t at = 2;
    const std::vector<int> params = numbers(s, at);
    if (at >= s.size() || s[at] != 'q') return std::nullopt;
    ++at;
    if (params.size() > 0) image.p1 = params[0];
    if (params.size() > 1) image.p2 = params[1];
    // Sixel data may leave the raster attributes out, but here they are required: the picture's
    // size comes from them.
    if (at >= s.size() || s[at] != '"') return std::nullopt;
    ++at;
    const std::vector<int> raster = numbers(s, at);
    if (raster.size() != 4 || raster[0] != 1 || raster[1] != 1) return std::nullopt;
    image.width = raster[2];
    image.height = raster[3];
    // -1 marks a pixel that no bit has painted, as distinct from register 0.
    image.pixels.assign(static_cast<std::size_t>(image.width * image.height), -1);

    int x = 0, y = 0, colour = 0;
    // Leaves out the closing ESC \, which would otherwise be reported as unknown bytes.
    const std::size_t end = s.size() - 2;
    auto paint = [&](char ch, int count) {
        // Six pixels in a column, lowest bit on top: 'A' is 2, so only row y + 1 is painted, and
        // '~' is 63, all six. '?' paints nothing but still moves x on.
        const int bits = ch - '?';
        for (int i = 0; i < count; ++i, ++x)
            for (int r = 0; r < 6; ++r) {
                if (!(bits & (1 << r))) continue;
                // Counted before the box is checked, so bits outside it and pixels painted over
                // are included.
                ++image.bits_painted[colour];
                if (x >= image.width || y + r >= image.height) {
                    image.problems.push_back("a bit outside the raster box at " + std::to_string(x) + "," +
                                             std::to_string(y + r));
                    continue;
                }
                image.pixels[static_cast<std::size_t>((y + r) * image.width + x)] = colour;
            }
    };
    while (at < end) {
        const char ch = s[at++];
        if (ch >= '?' && ch <= '~') {
            paint(ch, 1);
        } else if (ch == '!') {
            const std::vector<int> n = numbers(s, at);
            // After a bad repeat `at` stays behind the number, and the byte there is read as an
            // item of its own.
            if (n.size() != 1 || at >= end || s[at] < '?' || s[at] > '~') {
                image.problems.push_back("a bad repeat");
                continue;
            }
            paint(s[at++], n[0]);
        } else if (ch == '#') {
            const std::vector<int> n = numbers(s, at);
            // One number selects a register, five define it and select it too. A second definition
            // is noted as a problem, but its contents still replace the first.
            if (n.size() == 1) {
                colour = n[0];
                if (!image.registers.contains(colour))
                    image.problems.push_back("register " + std::to_string(colour) + " used before it is defined");
            } else if (n.size() == 5) {
                colour = n[0];
                if (image.registers.contains(colour))
                    image.problems.push_back("register " + std::to_string(colour) + " defined twice");
                image.registers[colour] = {n[1], n[2], n[3], n[4]};
            } else {
                image.problems.push_back("a bad colour introducer");
            }
        } else if (ch == '$') {
            // Back to the left edge of the same six rows, so that another colour can be laid over
            // them.
            x = 0;
        } else if (ch == '-') {
            x = 0;
            y += 6;
        } else {
            image.problems.push_back("an unknown byte " + std::to_string(static_cast<unsigned char>(ch)));
        }
    }
    return image;
}

// Gives up at the first pixel whose register matches none of the 16 colours; `why`, which may be
// null, then names it.
std::optional<Picture> vga_picture(const SixelImage& image, std::string* why) {
    // Which VGA colour a register's contents stand for, in either form the encoder writes.
    auto vga_of = [&](int reg) -> int {
        const auto it = image.registers.find(reg);
        if (it == image.registers.end()) return -1;
        for (int n = 0; n < 16; ++n) {
            const Rgb c = vga_palette[static_cast<std::size_t>(n)];
            // Percentages are compared after the same rounding by sixel_percent, so the match can
            // be exact.
            const SixelRegister percent{2, sixel_percent(c.r), sixel_percent(c.g), sixel_percent(c.b)};
            const SixelRegister rgb{3, c.r, c.g, c.b};
            if (it->second == percent || it->second == rgb) return n;
        }
        return -1;
    };
    Picture p(image.width, image.height);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // An unpainted pixel counts as register 0, which must therefore be defined with a VGA
            // colour if any pixel is left out.
            const int reg = image.at(x, y) < 0 ? 0 : image.at(x, y);
            const int n = vga_of(reg);
            if (n < 0) {
                if (why)
                    *why = "pixel " + std::to_string(x) + "," + std::to_string(y) + ": register " + std::to_string(reg) +
                           " holds no VGA colour";
                return std::nullopt;
            }
            p.set(x, y, static_cast<std::uint8_t>(n));
        }
    return p;
}

} // namespace screen::pixels::testing
