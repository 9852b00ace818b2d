// The questions' table, and the reader of each one's answer.
#include "screen/terminal/answers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>
#include <utility>

#include "screen/core/sequences.h"

namespace screen {

namespace {

namespace seq = sequences;
using Kind = TerminalReply::Kind;

// The numbers of a reply's text split at ';' (':' too: the colour forms
// use it), an empty field as -1.
std::vector<int> numbers_of(std::string_view text) {
    std::vector<int> out;
    int current = -1;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            current = (current < 0 ? 0 : current) * 10 + (c - '0');
            if (current > 1'000'000) current = 1'000'000;
        } else if (c == ';' || c == ':') {
            out.push_back(current);
            current = -1;
        } else {
            break;
        }
    }
    out.push_back(current);
    return out;
}

// True when SGR parameters (as a status string gives them: "0;38:2::1:2:3")
// hold the colour `wanted` (38 and its sub-parameters, with or without the
// empty colour space of the ':' form).
bool sgr_holds(std::string_view sgr, const std::vector<int>& wanted) {
    std::vector<int> n = numbers_of(sgr);
    // "38:2::1:2:3" has an empty colour space field after the 2.
    for (std::size_t i = 0; i + 1 < n.size(); ++i)
        if (n[i] == 38 && n[i + 1] == 2 && i + 2 < n.size() && n[i + 2] == -1) n.erase(n.begin() + static_cast<std::ptrdiff_t>(i + 2));
    return std::search(n.begin(), n.end(), wanted.begin(), wanted.end()) != n.end();
}

std::string from_hex(std::string_view hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        unsigned v = 0;
        if (std::from_chars(hex.data() + i, hex.data() + i + 2, v, 16).ec != std::errc{}) return {};
        out += static_cast<char>(v);
    }
    return out;
}

// A read-back of the SGR: "1$r" and the parameters, or "0$r" from a
// terminal that did not understand the question (an answer all the same).
void read_back(std::string_view text, const std::vector<int>& set, bool& exact, Answers& a) {
    if (!text.starts_with("1$r")) return;
    const std::string_view sgr = text.substr(3);
    exact = sgr_holds(sgr, set);
    if (sgr_holds(sgr, {38})) a.colour_read_back = true;
}

bool read_direct(std::string_view text, Answers& a) {
    read_back(text, {38, 2, 1, 2, 3}, a.direct_read_back, a);
    return true;
}

bool read_palette_probe(std::string_view text, Answers& a) {
    read_back(text, {38, 5, 123}, a.palette_read_back, a);
    return true;
}

// "1+r" hex(name) "=" hex(value); "0+r" when the terminal has no such capability.
bool read_colour_count(std::string_view text, Answers& a) {
    if (!text.starts_with("1+r")) return text.starts_with("0+r");
    const std::string_view body = text.substr(3);
    const std::size_t eq = body.find('=');
    if (from_hex(body.substr(0, eq)) != "colors") return false;
    const std::string value = eq == std::string_view::npos ? "" : from_hex(body.substr(eq + 1));
    a.colour_count = std::max(numbers_of(value).front(), 0);
    return true;
}

bool read_version(std::string_view text, Answers& a) {
    a.version = text;
    return true;
}

// "2;0;W;H": the sixel area (item 2) with success (0); a failure, or the
// answer about another item, answers neither question.
bool read_area(std::string_view text, int& width, int& height) {
    const std::vector<int> n = numbers_of(text);
    if (n.size() < 4 || n[0] != 2 || n[1] != 0 || n[2] <= 0 || n[3] <= 0) return false;
    width = n[2];
    height = n[3];
    return true;
}

bool read_sixel_area(std::string_view text, Answers& a) { return read_area(text, a.sixel_width, a.sixel_height); }

bool read_sixel_max(std::string_view text, Answers& a) {
    return read_area(text, a.sixel_max_width, a.sixel_max_height);
}

// A window report "code;height;width" (both above 0) of the code asked.
bool read_report(std::string_view text, int code, int& height, int& width) {
    const std::vector<int> n = numbers_of(text);
    if (n.size() < 3 || n[0] != code || n[1] <= 0 || n[2] <= 0) return false;
    height = n[1];
    width = n[2];
    return true;
}

// "6;H;W": the cell in pixels; "4;H;W": the text area in pixels; "8;R;C":
// the text area in cells.
bool read_cell_size(std::string_view text, Answers& a) { return read_report(text, 6, a.cell_height, a.cell_width); }
bool read_area_size(std::string_view text, Answers& a) { return read_report(text, 4, a.area_height, a.area_width); }
bool read_area_cells(std::string_view text, Answers& a) { return read_report(text, 8, a.area_rows, a.area_columns); }

// The class of the terminal, then what it has; 4 is sixel graphics.
bool read_attributes(std::string_view text, Answers& a) {
    const std::vector<int> n = numbers_of(text);
    a.attributes = true;
    a.sixel = std::find(n.begin() + 1, n.end(), 4) != n.end();
    return true;
}

// "N;rgb:..." for entry `n`: its spelling, kept where it spells a colour.
bool read_palette_entry(std::string_view text, std::size_t n, std::array<std::string, 16>& into) {
    const std::size_t semicolon = text.find(';');
    const std::vector<int> index = numbers_of(text.substr(0, semicolon));
    if (semicolon == std::string_view::npos || index.size() != 1 || index[0] != static_cast<int>(n)) return false;
    const std::string_view colour = text.substr(semicolon + 1);
    if (!palette_colour_of(colour)) return false;
    into[n] = colour;
    return true;
}

template <std::size_t N> bool read_palette(std::string_view text, Answers& a) {
    return read_palette_entry(text, N, a.palette);
}
template <std::size_t N> bool read_palette_after(std::string_view text, Answers& a) {
    return read_palette_entry(text, N, a.palette_after_set);
}

bool read_check_closed(std::string_view, Answers& a) {
    a.palette_checked = true;
    return true;
}

// The batch a question belongs to.
enum class Batch : std::uint8_t { start, pixels, palette, after_set };

struct Question {
    std::string bytes;       // what asks it
    Kind reply;              // the kind of reply that answers it
    bool (*read)(std::string_view text, Answers& answers); // false: not its answer
    Batch batch;
    bool closes = false;     // its answer closes the batch: the attributes
};

template <std::size_t... N>
void add_palette(std::vector<Question>& table, Batch batch, std::index_sequence<N...>) {
    const bool after = batch == Batch::after_set;
    (table.push_back({seq::palette_colour(N, "?"), Kind::palette_colour, after ? read_palette_after<N> : read_palette<N>,
                      batch}),
     ...);
}

// Every question, in the order they are written.
const std::vector<Question>& table() {
    static const std::vector<Question> t = [] {
        std::vector<Question> q{
            {std::string(seq::set_direct_probe) + std::string(seq::ask_attributes_set), Kind::status_string, read_direct,
             Batch::start},
            {std::string(seq::set_palette_probe) + std::string(seq::ask_attributes_set) + std::string(seq::sgr_reset),
             Kind::status_string, read_palette_probe, Batch::start},
            {std::string(seq::ask_colour_count), Kind::capability, read_colour_count, Batch::start},
            {std::string(seq::ask_version), Kind::version, read_version, Batch::start},
            {std::string(seq::ask_sixel_area), Kind::graphics_attributes, read_sixel_area, Batch::pixels},
            {std::string(seq::ask_sixel_area_max), Kind::graphics_attributes, read_sixel_max, Batch::pixels},
            {std::string(seq::ask_cell_size), Kind::window_report, read_cell_size, Batch::pixels},
            {std::string(seq::ask_text_area_size), Kind::window_report, read_area_size, Batch::pixels},
            {std::string(seq::ask_text_size), Kind::window_report, read_area_cells, Batch::pixels},
        };
        add_palette(q, Batch::palette, std::make_index_sequence<16>{});
        q.push_back({std::string(seq::ask_device_attributes), Kind::primary_attributes, read_attributes, Batch::start, true});
        add_palette(q, Batch::after_set, std::make_index_sequence<16>{});
        q.push_back({std::string(seq::ask_device_attributes), Kind::primary_attributes, read_check_closed, Batch::after_set,
                     true});
        return q;
    }();
    return t;
}

} // namespace

std::optional<Rgb> palette_colour_of(std::string_view spelled) {
    if (!spelled.starts_with("rgb:")) return std::nullopt;
    std::array<std::uint8_t, 3> channels{};
    std::string_view rest = spelled.substr(4);
    for (std::size_t c = 0; c < 3; ++c) {
        const std::size_t end = c < 2 ? rest.find('/') : rest.size();
        const std::string_view digits = rest.substr(0, end);
        unsigned v = 0;
        if (digits.empty() || digits.size() > 4 || end == std::string_view::npos ||
            std::from_chars(digits.data(), digits.data() + digits.size(), v, 16).ptr != digits.data() + digits.size())
            return std::nullopt;
        // 1 to 4 digits: the channel's fraction of its largest value, in 8 bits.
        const unsigned largest = (1u << (4 * digits.size())) - 1;
        channels[c] = static_cast<std::uint8_t>((v * 255 + largest / 2) / largest);
        rest = c < 2 ? rest.substr(end + 1) : std::string_view{};
    }
    return Rgb{channels[0], channels[1], channels[2]};
}

TerminalAnswers::TerminalAnswers(const core::Settings& settings, bool pixels, bool palette) {
    const std::vector<Question>& t = table();
    for (std::size_t i = 0; i < t.size(); ++i) {
        const Question& q = t[i];
        if (q.batch == Batch::after_set) continue;
        if (settings.term == "linux" && !q.closes) continue;
        if ((q.batch == Batch::pixels && !pixels) || (q.batch == Batch::palette && !palette)) continue;
        asked_.push_back(i);
    }
    answered_.assign(asked_.size(), false);
}

std::string TerminalAnswers::questions() const {
    std::string out;
    for (std::size_t i : asked_)
        if (table()[i].batch != Batch::after_set) out += table()[i].bytes;
    return out;
}

void TerminalAnswers::asked(Nanos now) {
    asked_at_ = now;
    first_reply_.reset();
    last_reply_.reset();
    longest_gap_ = 0;
}

std::string TerminalAnswers::check_palette(Nanos now) {
    std::string out;
    answered_.assign(answered_.size(), true); // what did not come by now never will
    for (std::size_t i = 0; i < table().size(); ++i) {
        if (table()[i].batch != Batch::after_set) continue;
        asked_.push_back(i);
        answered_.push_back(false);
        out += table()[i].bytes;
    }
    closed_ = false;
    asked(now);
    return out;
}

bool TerminalAnswers::take(const TerminalReply& reply, Nanos now) {
    if (closed_) return false;
    for (std::size_t k = 0; k < asked_.size(); ++k) {
        const Question& q = table()[asked_[k]];
        if (answered_[k] || q.reply != reply.kind || !q.read(reply.text, answers_)) continue;
        answered_[k] = true;
        closed_ = q.closes;
        const Nanos since = now - asked_at_;
        if (!first_reply_) first_reply_ = since;
        longest_gap_ = std::max(longest_gap_, since - last_reply_.value_or(0));
        last_reply_ = since;
        return true;
    }
    return false;
}

Nanos TerminalAnswers::awaited_until() const {
    if (closed_) return 0;
    if (!first_reply_) return asked_at_ + silent_wait;
    const Nanos after = std::max({20 * *first_reply_, *last_reply_ + 2 * longest_gap_, 10 * nanos_per_ms});
    return asked_at_ + std::min(after, patience);
}

} // namespace screen
