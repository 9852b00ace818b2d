// Short strings: text with a declared maximum length of at most 255
// characters. Assigning or appending past the maximum keeps the first
// characters and drops the rest without a message, as the programs expect
// of their titles, labels and lines. Characters are bytes (code page 437).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace common {

template <std::size_t Max> class ShortString {
    static_assert(Max >= 1 && Max <= 255, "a short string holds 1 to 255 characters");

public:
    static constexpr std::size_t max_length = Max;

    ShortString() = default;
    ShortString(std::string_view text) : text_(text.substr(0, Max)) {}

    ShortString& operator=(std::string_view text) {
        text_.assign(text.substr(0, Max));
        return *this;
    }

    // Appends one character; does nothing once the string is full.
    void append(char c) {
        if (text_.size() < Max) text_.push_back(c);
    }

    void clear() { text_.clear(); }
    std::size_t length() const { return text_.size(); }
    bool empty() const { return text_.empty(); }
    bool full() const { return text_.size() == Max; }
    const std::string& str() const { return text_; }
    operator std::string_view() const { return text_; }
    char operator[](std::size_t i) const { return text_[i]; }

    // Inserts c before the character at 1-based position q: q below 1 acts as
    // 1, q beyond length + 1 appends; a result longer than Max is cut to Max.
    void insert_at(std::size_t q, char c) {
        if (q < 1) q = 1;
        if (q > text_.size() + 1) q = text_.size() + 1;
        text_.insert(q - 1, 1, c);
        if (text_.size() > Max) text_.resize(Max);
    }

    // Deletes the character at 1-based position q; nothing happens when q is
    // 0 or beyond the length.
    void delete_at(std::size_t q) {
        if (q >= 1 && q <= text_.size()) text_.erase(q - 1, 1);
    }

    friend bool operator==(const ShortString& a, const ShortString& b) { return a.text_ == b.text_; }
    friend bool operator==(const ShortString& a, std::string_view b) { return a.text_ == b; }

private:
    std::string text_;
};

} // namespace common
