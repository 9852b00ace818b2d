// The questions' table, and the reader of each one's answer.
#include "screen/terminal/answers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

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

bool read_palette(std::string_view text, Answers& a) {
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

// "6;H;W": the cell's height and width in pixels.
bool read_cell_size(std::string_view text, Answers& a) {
    const std::vector<int> n = numbers_of(text);
    if (n.size() < 3 || n[0] != 6 || n[1] <= 0 || n[2] <= 0) return false;
    a.cell_height = n[1];
    a.cell_width = n[2];
    return true;
}

// "4;H;W": the text area's height and width in pixels.
bool read_area_size(std::string_view text, Answers& a) {
    const std::vector<int> n = numbers_of(text);
    if (n.size() < 3 || n[0] != 4 || n[1] <= 0 || n[2] <= 0) return false;
    a.area_height = n[1];
    a.area_width = n[2];
    return true;
}

// "8;R;C": the text area in cells.
bool read_area_cells(std::string_view text, Answers& a) {
    const std::vector<int> n = numbers_of(text);
    if (n.size() < 3 || n[0] != 8 || n[1] <= 0 || n[2] <= 0) return false;
    a.area_rows = n[1];
    a.area_columns = n[2];
    return true;
}

// The class of the terminal, then what it has; 4 is sixel graphics.
bool read_attributes(std::string_view text, Answers& a) {
    const std::vector<int> n = numbers_of(text);
    a.attributes = true;
    a.sixel = std::find(n.begin() + 1, n.end(), 4) != n.end();
    return true;
}

struct Question {
    std::array<std::string_view, 3> bytes; // what asks it (an empty part is none)
    Kind reply;                            // the kind of reply that answers it
    bool (*read)(std::string_view text, Answers& answers); // false: not its answer
    bool pixels;                           // asked only about a terminal's pixels
};

constexpr std::array<Question, 10> table{{
    {{seq::set_direct_probe, seq::ask_attributes_set}, Kind::status_string, read_direct, false},
    {{seq::set_palette_probe, seq::ask_attributes_set, seq::sgr_reset}, Kind::status_string, read_palette, false},
    {{seq::ask_colour_count}, Kind::capability, read_colour_count, false},
    {{seq::ask_version}, Kind::version, read_version, false},
    {{seq::ask_sixel_area}, Kind::graphics_attributes, read_sixel_area, true},
    {{seq::ask_sixel_area_max}, Kind::graphics_attributes, read_sixel_max, true},
    {{seq::ask_cell_size}, Kind::window_report, read_cell_size, true},
    {{seq::ask_text_area_size}, Kind::window_report, read_area_size, true},
    {{seq::ask_text_size}, Kind::window_report, read_area_cells, true},
    {{seq::ask_device_attributes}, Kind::primary_attributes, read_attributes, false},
}};

constexpr std::size_t last = table.size() - 1;

} // namespace

TerminalAnswers::TerminalAnswers(const core::Settings& settings, bool pixels) {
    for (std::size_t i = 0; i < table.size(); ++i)
        if ((settings.term != "linux" || i == last) && (pixels || !table[i].pixels)) asked_.push_back(i);
    answered_.assign(asked_.size(), false);
}

std::string TerminalAnswers::questions() const {
    std::string out;
    for (std::size_t i : asked_)
        for (std::string_view part : table[i].bytes) out += part;
    return out;
}

bool TerminalAnswers::take(const TerminalReply& reply) {
    if (closed_) return false;
    for (std::size_t k = 0; k < asked_.size(); ++k) {
        const Question& q = table[asked_[k]];
        if (answered_[k] || q.reply != reply.kind || !q.read(reply.text, answers_)) continue;
        answered_[k] = true;
        closed_ = asked_[k] == last;
        return true;
    }
    return false;
}

} // namespace screen
