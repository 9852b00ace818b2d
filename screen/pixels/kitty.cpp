#include "screen/pixels/kitty.h"

#include <zlib.h>

#include <cassert>
#include <string_view>
#include <vector>

#include "screen/core/sequences.h"
#include "screen/model/palette.h"

namespace screen::pixels {

namespace {

namespace seq = sequences;

// Kitty takes a payload in pieces of at most this many base64 bytes.
constexpr std::size_t chunk = 4096;

std::string base64(const std::vector<Bytef>& data) {
    static constexpr std::string_view digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((data.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < data.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, data.size() - i);
        unsigned v = static_cast<unsigned>(data[i]) << 16;
        if (n > 1) v |= static_cast<unsigned>(data[i + 1]) << 8;
        if (n > 2) v |= data[i + 2];
        out += digits[(v >> 18) & 63];
        out += digits[(v >> 12) & 63];
        out += n > 1 ? digits[(v >> 6) & 63] : '=';
        out += n > 2 ? digits[v & 63] : '=';
    }
    return out;
}

// The RGB bytes of the picture, deflated (the graphics screen is mostly
// large areas of one colour: a chart's 750 KB take a few).
std::vector<Bytef> deflated_rgb(const Picture& picture) {
    std::vector<Bytef> rgb;
    rgb.reserve(picture.pixels.size() * 3);
    for (std::uint8_t c : picture.pixels) {
        const Rgb& p = vga_palette[c & 0x0F];
        rgb.insert(rgb.end(), {p.r, p.g, p.b});
    }
    uLongf size = compressBound(static_cast<uLong>(rgb.size()));
    std::vector<Bytef> out(size);
    // Only a lack of memory makes it fail, and then so does everything.
    [[maybe_unused]] const int result = compress2(out.data(), &size, rgb.data(), static_cast<uLong>(rgb.size()), Z_BEST_SPEED);
    assert(result == Z_OK);
    out.resize(size);
    return out;
}

} // namespace

std::string encode_kitty(const Picture& picture) {
    if (picture.width <= 0 || picture.height <= 0) return {};
    const std::string payload = base64(deflated_rgb(picture));
    // a=T: transmit and show; f=24: RGB; o=z: deflated; s, v: its size in
    // pixels; C=1: the cursor stays; q=2: no reply, not even of an error.
    std::string out;
    for (std::size_t at = 0; at < payload.size(); at += chunk) {
        const bool more = at + chunk < payload.size();
        out += seq::kitty_image_begin;
        if (at == 0)
            out += "a=T,f=24,o=z,s=" + std::to_string(picture.width) + ",v=" + std::to_string(picture.height) +
                   ",C=1,q=2,";
        out += more ? "m=1;" : "m=0;";
        out.append(payload, at, chunk);
        out += seq::string_end;
    }
    return out;
}

} // namespace screen::pixels
