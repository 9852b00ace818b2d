// The encoder works band by band. For each colour it keeps a 6-bit mask per
// column (which of the band's rows have that colour there); a colour's pass
// is then a row of sixel characters that must set the colour's bits, must
// leave alone the bits of everything painted before it (and black, when
// black is the background), and may do either with the rest. Runs are made
// greedily: a run goes on while one character still fits all its columns.
//
// Choosing the cheapest pass needs every colour's runs anew after each
// pass, which would be most of the work; four things keep it small.
// - A walk of a colour's runs takes 64 columns at a time, then 8, and looks
//   at single columns only where a run ends: a run goes on through a
//   stretch when the union of the stretch's bits to set misses the union
//   of its bits to keep (the test at the stretch's last column, which then
//   holds for every column before it).
// - A colour's runs stay as they were after a pass that painted no bit
//   that one of those runs sets, in any block of 64 columns the run
//   covers: keeping a bit only ends a run that sets it. So a colour is
//   walked again only when a pass painted near it.
// - A walk stops once the bytes of its runs so far show that the pass
//   cannot be the cheapest this time; what it walked stays (as above), and
//   a later choice walks on from there only if the pass can win then.
// - Before anything is kept (black drawn, or a band without black) every
//   colour's pass is one run across the band.
#include "screen/pixels/sixel.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "screen/core/sequences.h"
#include "screen/model/palette.h"

namespace screen::pixels {
namespace {

constexpr int band_rows = 6;
constexpr std::uint8_t all_bits = 0x3F;
constexpr std::size_t word = 8, block = 64; // the stretches a walk takes at once

std::size_t digits(std::size_t n) {
    std::size_t d = 1;
    for (; n >= 10; n /= 10) ++d;
    return d;
}

void append_number(std::string& out, std::size_t n) {
    char text[24];
    out.append(text, std::to_chars(text, text + sizeof text, n).ptr);
}

// Bytes of a run of n equal characters: written out up to 3, else !n and the character.
std::size_t run_cost(std::size_t n) { return n <= 3 ? n : n < 10 ? 3 : n < 100 ? 4 : 2 + digits(n); }

void append_run(std::string& out, std::size_t n, char ch) {
    if (n <= 3) {
        out.append(n, ch);
    } else {
        out += '!';
        append_number(out, n);
        out += ch;
    }
}

std::uint64_t load_word(const std::uint8_t* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// The union of the bytes of a word.
std::uint8_t union_of(std::uint64_t w) {
    w |= w >> 32;
    w |= w >> 16;
    w |= w >> 8;
    return static_cast<std::uint8_t>(w);
}

// One colour's columns, or what is kept, and the union of the bits of each
// block of 64 columns.
struct Columns {
    std::uint8_t* bits;
    std::uint8_t* by_block;
};

// The blocks' unions of the first `blocks` blocks; true when a bit is set.
bool take_unions(const Columns& c, std::size_t blocks) {
    std::uint8_t any = 0;
    for (std::size_t i = 0; i < blocks; ++i) {
        const std::uint8_t* at = c.bits + i * block;
        const std::uint64_t w = load_word(at) | load_word(at + 8) | load_word(at + 16) | load_word(at + 24) |
                                load_word(at + 32) | load_word(at + 40) | load_word(at + 48) | load_word(at + 56);
        c.by_block[i] = union_of(w);
        any |= c.by_block[i];
    }
    return any != 0;
}

// The runs of one pass over the columns from `from` (where a run starts) to
// `width`, in order, each given to on_run(length, bits), which returns
// false to stop the walk there (and walk_runs returns false): `set` bits
// must be painted, `keep` bits must not; the rest are free. Trailing runs
// that paint nothing are given too.
template <class OnRun>
bool walk_runs(const Columns& set, const Columns& keep, std::size_t from, std::size_t width, OnRun&& on_run) {
    std::size_t start = from, x = from;
    std::uint8_t must = 0, must_not = 0; // of the run [start, x)
    // The run goes on through columns of these unions, or ends among them.
    const auto goes_through = [&](std::uint8_t s, std::uint8_t k) {
        if (((must | s) & (must_not | k)) != 0) return false;
        must |= s;
        must_not |= k;
        return true;
    };
    for (;;) {
        if (x < width && x % block == 0 && x + block <= width &&
            goes_through(set.by_block[x / block], keep.by_block[x / block])) {
            x += block;
        } else if (x < width && x % word == 0 && x + word <= width &&
                   goes_through(union_of(load_word(set.bits + x)), union_of(load_word(keep.bits + x)))) {
            x += word;
        } else if (x < width && goes_through(set.bits[x], keep.bits[x])) {
            ++x;
        } else { // the run ends at x, the end of the band or a column that cannot go with it
            if (!on_run(x - start, must)) return false;
            if (x == width) return true;
            start = x;
            must = set.bits[x];
            must_not = keep.bits[x];
            ++x;
        }
    }
}

struct Run {
    std::size_t length;
    std::uint8_t bits;
};

// A colour's pass as things are kept now, walked from the band's start up
// to `walked`, where a walk stopped because the pass could not be the
// cheapest then (its bytes so far a bound on its bytes), or to the end.
struct Pass {
    std::size_t walked = 0;
    std::size_t so_far = 0;   // the bytes of the runs walked
    std::size_t painting = 0; // of those, up to the last run that paints
    std::size_t written = 0;  // the runs written: up to the last that paints
    std::vector<Run> runs;
    std::uint8_t* sets = nullptr; // a block's bits that some run covering it sets

    // Nothing walked: `blocks` of sets cleared.
    void forget(std::size_t blocks) {
        walked = so_far = painting = written = 0;
        runs.clear();
        std::fill_n(sets, blocks, std::uint8_t{0});
    }
};

void append_register(std::string& out, int colour, SixelRegisters form) {
    const Rgb c = vga_palette[static_cast<std::size_t>(colour)];
    const bool exact = form == SixelRegisters::rgb_8bit;
    out += '#';
    append_number(out, static_cast<std::size_t>(colour));
    out += exact ? ";3" : ";2";
    for (const std::uint8_t channel : {c.r, c.g, c.b}) {
        out += ';';
        append_number(out, static_cast<std::size_t>(exact ? channel : sixel_percent(channel)));
    }
}

// The band of six rows being written, and what it keeps from pass to pass.
class Band {
public:
    Band(std::size_t width, bool black_drawn)
        : width_(width), blocks_((width + block - 1) / block), stride_(blocks_ * block), black_drawn_(black_drawn),
          store_(17 * (stride_ + blocks_) + 16 * blocks_) {
        // Colours 0-15, then what is kept; the columns past the picture stay 0.
        for (std::size_t c = 0; c < columns_.size(); ++c)
            columns_[c] = {store_.data() + c * stride_, store_.data() + 17 * stride_ + c * blocks_};
        for (std::size_t c = 0; c < passes_.size(); ++c)
            passes_[c].sets = store_.data() + 17 * (stride_ + blocks_) + c * blocks_;
        for (std::size_t v = 0; v < row_of_.size(); ++v) row_of_[v] = (v & 0x0F) * stride_;
    }

    // The band's rows (1-6 rows of `width` pixels from `top` on) into the
    // colours' masks; returns the colours it has, a bit each.
    unsigned take(const std::uint8_t* top, int rows) {
        for (unsigned c = 0; c < 16; ++c)
            if ((colours_ >> c & 1u) != 0) std::fill_n(columns_[c].bits, width_, std::uint8_t{0});
        std::uint8_t* const store = store_.data();
        if (rows == band_rows) { // a column at a time: each pixel a load and an or
            const std::uint8_t* r[band_rows];
            for (int i = 0; i < band_rows; ++i) r[i] = top + static_cast<std::size_t>(i) * width_;
            for (std::size_t x = 0; x < width_; ++x) {
                std::uint8_t* const at = store + x;
                at[row_of_[r[0][x]]] |= 1;
                at[row_of_[r[1][x]]] |= 2;
                at[row_of_[r[2][x]]] |= 4;
                at[row_of_[r[3][x]]] |= 8;
                at[row_of_[r[4][x]]] |= 16;
                at[row_of_[r[5][x]]] |= 32;
            }
        } else {
            for (int i = 0; i < rows; ++i) {
                const std::uint8_t* pixels = top + static_cast<std::size_t>(i) * width_;
                const auto bit = static_cast<std::uint8_t>(1u << i);
                for (std::size_t x = 0; x < width_; ++x) store[row_of_[pixels[x]] + x] |= bit;
            }
        }
        colours_ = 0;
        for (unsigned c = 0; c < 16; ++c)
            if (take_unions(columns_[c], blocks_)) colours_ |= 1u << c;
        rows_ = rows;
        return colours_;
    }

    // The band's passes, cheapest first, after `out`.
    void paint(std::string& out) {
        // Rows below the picture are never painted, nor black when it is the background.
        const Columns& keep = columns_[16];
        const auto outside = static_cast<std::uint8_t>(all_bits & ~((1u << rows_) - 1));
        std::fill_n(keep.bits, width_, outside);
        const bool black_kept = !black_drawn_ && (colours_ & 1u) != 0;
        if (black_kept) add_to(keep, columns_[0]);
        take_unions(keep, blocks_);

        unsigned pending = black_drawn_ ? colours_ : colours_ & ~1u;
        for (unsigned c = 0; c < 16; ++c) {
            if ((pending >> c & 1u) == 0) continue;
            if (black_kept)
                passes_[c].forget(blocks_); // each is walked
            else
                one_across(c);
        }
        bool first = true;
        while (pending != 0) {
            // The cheapest pass next, the others left free under it; the
            // lowest colour among equals. The passes walked to the end first,
            // then the others walked on only while they can still be cheaper.
            unsigned best = 16;
            for (unsigned c = 0; c < 16; ++c)
                if ((pending >> c & 1u) != 0 && passes_[c].walked == width_ && beats(c, cost(c), best)) best = c;
            for (unsigned c = 0; c < 16; ++c)
                if ((pending >> c & 1u) != 0 && passes_[c].walked < width_ && walk_on(c, best)) best = c;
            pending &= ~(1u << best);
            if (!first) out += '$';
            first = false;
            out += '#';
            append_number(out, best);
            const Pass& chosen = passes_[best];
            for (std::size_t i = 0; i < chosen.written; ++i)
                append_run(out, chosen.runs[i].length, static_cast<char>('?' + chosen.runs[i].bits));

            const Columns& painted = columns_[best];
            add_to(keep, painted);
            for (unsigned c = 0; c < 16; ++c)
                if ((pending >> c & 1u) != 0 && touches(passes_[c], painted)) passes_[c].forget(blocks_);
        }
    }

private:
    // keep |= more, in the blocks where more has bits.
    void add_to(const Columns& keep, const Columns& more) {
        for (std::size_t i = 0; i < blocks_; ++i) {
            if (more.by_block[i] == 0) continue;
            keep.by_block[i] |= more.by_block[i];
            for (std::size_t x = i * block; x < (i + 1) * block; x += word) {
                const std::uint64_t v = load_word(keep.bits + x) | load_word(more.bits + x);
                std::memcpy(keep.bits + x, &v, sizeof v);
            }
        }
    }

    // Nothing kept yet: one run across, painting every bit the colour has.
    void one_across(unsigned c) {
        Pass& p = passes_[c];
        std::uint8_t bits = 0;
        for (std::size_t i = 0; i < blocks_; ++i) bits |= columns_[c].by_block[i];
        p.runs.assign(1, {width_, bits});
        std::fill_n(p.sets, blocks_, bits);
        p.walked = width_;
        p.so_far = p.painting = run_cost(width_);
        p.written = 1;
    }

    // The bytes of colour c's pass (a bound while it is not walked to the end).
    std::size_t cost(unsigned c) const { return passes_[c].painting + digits(c); }

    // Whether colour c's pass of `bytes` is chosen before `best`'s: fewer
    // bytes, or as many and a lower colour.
    bool beats(unsigned c, std::size_t bytes, unsigned best) const {
        return best == 16 || bytes < cost(best) || (bytes == cost(best) && c < best);
    }

    // Colour c's runs walked on from where its last walk stopped, as things
    // are kept now, while they can still beat `best`'s (none: to the end);
    // true when they were walked to the end and do.
    bool walk_on(unsigned c, unsigned best) {
        Pass& p = passes_[c];
        if (!beats(c, cost(c), best)) return false;
        // While the bytes of the runs up to the last that paints stay under
        // this, the pass can still beat best's.
        const std::size_t limit = best == 16 ? SIZE_MAX : cost(best) + (c < best ? 1 : 0) - digits(c);
        std::size_t start = p.walked;
        const bool whole = walk_runs(columns_[c], columns_[16], p.walked, width_, [&](std::size_t n, std::uint8_t bits) {
            p.runs.push_back({n, bits});
            p.so_far += run_cost(n);
            if (bits != 0) {
                p.painting = p.so_far;
                p.written = p.runs.size();
                for (std::size_t i = start / block; i <= (start + n - 1) / block; ++i) p.sets[i] |= bits;
            }
            start += n;
            p.walked = start;
            return p.painting < limit;
        });
        return whole && beats(c, cost(c), best);
    }

    // Whether painting `painted` can have ended one of the pass's runs.
    bool touches(const Pass& p, const Columns& painted) const {
        for (std::size_t i = 0; i < blocks_ && i * block < p.walked; ++i)
            if ((p.sets[i] & painted.by_block[i]) != 0) return true;
        return false;
    }

    std::size_t width_, blocks_, stride_;
    bool black_drawn_;
    std::vector<std::uint8_t> store_;
    std::array<Columns, 17> columns_;
    std::array<Pass, 16> passes_;
    std::array<std::size_t, 256> row_of_; // where a pixel's value puts its bit: its colour's row (modulo 16)
    unsigned colours_ = 0;                // the band's colours, a bit each
    int rows_ = 0;
};

} // namespace

int sixel_percent(std::uint8_t channel) {
    return (channel * 100 + 127) / 255;
}

std::string encode_sixel(const Picture& picture, const SixelOptions& options) {
    const int width = picture.width, height = picture.height;
    if (width <= 0 || height <= 0) return "";
    const auto w = static_cast<std::size_t>(width);

    Band band(w, options.black == SixelBlack::drawn);
    std::string bands;    // everything after the registers, up to the last band that paints
    std::size_t kept = 0; // bands' length up to and with the last band that painted something
    unsigned used = 0;    // a bit for each colour the picture has
    for (int top = 0; top < height; top += band_rows) {
        used |= band.take(picture.pixels.data() + static_cast<std::size_t>(top) * w, std::min(band_rows, height - top));
        if (top > 0) bands += '-';
        const std::size_t before = bands.size();
        band.paint(bands);
        if (bands.size() > before) kept = bands.size();
    }
    // Bands after the last one that paints add nothing: the raster box holds them.
    bands.resize(kept);

    std::string out(sequences::sixel_begin);
    out += "\"1;1;";
    append_number(out, w);
    out += ';';
    append_number(out, static_cast<std::size_t>(height));
    // Register 0 is defined even for the background: the terminal fills with it.
    for (int c = 0; c < 16; ++c)
        if ((used >> c & 1u) != 0) append_register(out, c, options.registers);
    out += bands;
    out += sequences::string_end;
    return out;
}

} // namespace screen::pixels
