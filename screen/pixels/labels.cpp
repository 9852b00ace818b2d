// The search looks at every 8x8 block that is not of one colour (runs of
// equal pixels along each row tell that in eight looks), and for each
// colour in it compares the block's pixels of that colour with the glyphs.
#include "screen/pixels/labels.h"

#include <array>
#include <cctype>
#include <unordered_map>

#include "screen/model/fonts.h"

namespace screen::pixels {

namespace {

constexpr int glyph_size = 8;

// Maps a glyph's 64 pixels, packed into one number with row 0 in the top byte, to its character.
// It is built on first use and shared by later searches.
const std::unordered_map<std::uint64_t, char>& glyph_table() {
    static const std::unordered_map<std::uint64_t, char> table = [] {
        std::unordered_map<std::uint64_t, char> t;
        for (int code = 33; code < 127; ++code) {
            if (!std::isalnum(code)) continue;
            std::uint64_t bits = 0;
            for (int r = 0; r < glyph_size; ++r) bits = bits << 8 | graphics_glyph_row(static_cast<std::uint8_t>(code), r);
            // emplace keeps the entry already there, so if two characters had the same shape the
            // lower code would win, a digit before a letter.
            if (bits != 0) t.emplace(bits, static_cast<char>(code));
        }
        return t;
    }();
    return table;
}

// One search over one picture. It keeps a reference, so the picture must outlive it, and its
// pixels must be 0-15 because they index arrays of 16.
class Search {
public:
    // run_ holds how many equal pixels start at each place and go right: a row 7 7 7 2 gives 3 2 1
    // 1. Each count builds on its right neighbour's, hence the walk from right to left.
    explicit Search(const Picture& p) : p_(p), run_(p.pixels.size()), taken_(p.pixels.size()) {
        for (int y = 0; y < p.height; ++y)
            for (int x = p.width - 1; x >= 0; --x)
                run_[index(x, y)] = x + 1 < p.width && p.at(x + 1, y) == p.at(x, y) ? run_[index(x + 1, y)] + 1 : 1;
    }

    std::vector<Label> labels() {
        std::vector<Label> found;
        for (int y = 0; y + glyph_size <= p_.height; ++y)
            for (int x = 0; x + glyph_size <= p_.width; ++x) {
                // Only the block's top left pixel is looked up in taken_, which keeps the search
                // from starting again inside a label already found.
                if (taken_[index(x, y)] || uniform(x, y)) continue;
                std::uint8_t colour = 0;
                const char ch = glyph_at(x, y, colour);
                if (!ch) continue;
                // The background is read from the first glyph's block alone and then holds for the
                // whole label.
                Label l{x, y, std::string(1, ch), colour, background_at(x, y, colour)};
                extend(l);
                for (int r = 0; r < glyph_size; ++r)
                    for (int c = 0; c < static_cast<int>(l.text.size()) * glyph_size && x + c < p_.width; ++c)
                        taken_[index(x + c, y + r)] = true;
                found.push_back(std::move(l));
            }
        return found;
    }

private:
    std::size_t index(int x, int y) const { return static_cast<std::size_t>(y) * static_cast<std::size_t>(p_.width) + static_cast<std::size_t>(x); }

    // Each row's run must reach across the block and start in the top left pixel's colour; the
    // second test catches rows that are plain but differ from each other.
    bool uniform(int x, int y) const {
        const std::uint8_t c = p_.at(x, y);
        for (int r = 0; r < glyph_size; ++r)
            if (run_[index(x, y + r)] < glyph_size || p_.at(x, y + r) != c) return false;
        return true;
    }

    // A glyph drawn in one colour at (x, y): its strokes exactly that
    // colour's pixels of the block.
    char glyph_at(int x, int y, std::uint8_t& colour) const {
        std::array<bool, 16> seen{};
        for (int i = 0; i < glyph_size * glyph_size; ++i) seen[p_.at(x + i % glyph_size, y + i / glyph_size)] = true;
        // Colours are tried from 0 up and the first match wins. Black is tried too, so dark text
        // on a light ground is found.
        for (std::uint8_t c = 0; c < 16; ++c) {
            if (!seen[c]) continue;
            std::uint64_t bits = 0;
            // The bits must be packed in the table's order, top row first and left pixel highest,
            // or no lookup would match.
            for (int r = 0; r < glyph_size; ++r)
                for (int k = 0; k < glyph_size; ++k) bits = bits << 1 | (p_.at(x + k, y + r) == c ? 1u : 0u);
            const auto it = glyph_table().find(bits);
            if (it != glyph_table().end()) {
                colour = c;
                return it->second;
            }
        }
        return 0;
    }

    // The colour of the block that is not the glyph's: the most frequent.
    std::uint8_t background_at(int x, int y, std::uint8_t colour) const {
        std::array<int, 16> count{};
        for (int i = 0; i < glyph_size * glyph_size; ++i) {
            const std::uint8_t c = p_.at(x + i % glyph_size, y + i / glyph_size);
            if (c != colour) ++count[c];
        }
        std::uint8_t best = 0;
        // Among equal counts the lower colour stays. The glyph's own colour was not counted, so it
        // cannot win over one that was.
        for (std::uint8_t c = 0; c < 16; ++c)
            if (count[c] > count[best]) best = c;
        return best;
    }

    bool blank_at(int x, int y, std::uint8_t background) const {
        for (int i = 0; i < glyph_size * glyph_size; ++i)
            if (p_.at(x + i % glyph_size, y + i / glyph_size) != background) return false;
        return true;
    }

    // The rest of the run: glyphs of the same colour every 8 pixels, and
    // single blanks between words.
    void extend(Label& l) const {
        // In steps of 8 from x 17, "12" fills 17 and 25, the blank at 33 adds a space and the one
        // at 41 ends the run. The space is then dropped, so a "1" at 57 becomes its own label.
        for (int gx = l.x + glyph_size; gx + glyph_size <= p_.width; gx += glyph_size) {
            std::uint8_t colour = 0;
            const char next = glyph_at(gx, l.y, colour);
            if (next && colour == l.colour) {
                l.text += next;
                continue;
            }
            // A glyph of another colour, a block that is not plain background or a second blank
            // ends the label.
            if (next || !blank_at(gx, l.y, l.background) || l.text.back() == ' ') break;
            l.text += ' ';
        }
        while (l.text.back() == ' ') l.text.pop_back();
    }

    const Picture& p_;
    std::vector<int> run_;
    std::vector<bool> taken_;
};

} // namespace

// A picture smaller than one glyph in either direction has no block to look at.
std::vector<Label> find_labels(const Picture& picture) {
    if (picture.width < glyph_size || picture.height < glyph_size) return {};
    return Search(picture).labels();
}

// Works on its own copy and changes only pixels of the label's colour inside its box, so anything
// else there stays. The right and bottom edges are checked, but a label's x and y must not be
// negative.
Picture without_labels(Picture picture, const std::vector<Label>& labels) {
    for (const Label& l : labels)
        for (int r = 0; r < glyph_size && l.y + r < picture.height; ++r)
            for (int c = 0; c < static_cast<int>(l.text.size()) * glyph_size && l.x + c < picture.width; ++c)
                if (picture.at(l.x + c, l.y + r) == l.colour) picture.set(l.x + c, l.y + r, l.background);
    return picture;
}

} // namespace screen::pixels
