// Every control sequence the layer writes to a terminal, named once: the
// terminal backend, its renderer and questions, the pictures in the
// terminal's pixels and the guard of a raw terminal all spell them from
// here, and nowhere else. Constants for the fixed ones, small builders for
// those with numbers in them. Nothing here writes; a caller appends.
#pragma once

#include <string>
#include <string_view>

namespace screen::sequences {

inline constexpr char esc = '\x1b';
// The control sequence introducer, which every CSI sequence below starts with.
inline constexpr std::string_view csi = "\x1b[";
// The string terminator (ST) that ends a DCS, APC or OSC string.
inline constexpr std::string_view string_end = "\x1b\\";

// Attributes (SGR).
inline constexpr std::string_view sgr_reset = "\x1b[0m";
inline constexpr std::string_view sgr_reset_reversed = "\x1b[0;7m"; // everything off, then reverse video
inline constexpr std::string_view sgr_reversed = "\x1b[7m";
inline constexpr std::string_view sgr_not_reversed = "\x1b[27m";

// The screen: the one clear of the layer (plain colours first, so that the
// clear does not paint the terminal, then home and erase all).
inline constexpr std::string_view clear_screen = "\x1b[0m\x1b[H\x1b[2J";
// The screen erased from the cursor to its end (ED 0), in the current
// background where the terminal erases in colour.
inline constexpr std::string_view erase_below = "\x1b[J";
// Synchronized output: the terminal shows nothing of what comes between.
inline constexpr std::string_view sync_begin = "\x1b[?2026h";
inline constexpr std::string_view sync_end = "\x1b[?2026l";
// The scroll region back to the whole screen (it puts the cursor home).
inline constexpr std::string_view scroll_region_off = "\x1b[r";
// The cursor's position kept and brought back (DECSC, DECRC).
inline constexpr std::string_view save_cursor = "\x1b"
                                                "7";
inline constexpr std::string_view restore_cursor = "\x1b"
                                                   "8";

// Character sets: DEC special graphics in (the box lines of an ASCII
// terminal), and ASCII again.
inline constexpr std::string_view line_drawing_on = "\x1b(0";
inline constexpr std::string_view line_drawing_off = "\x1b(B";

// The cursor: shown or hidden, and its shape. The PC's is a blinking
// underline; the Linux console sets its cursor's size with a sequence of
// its own; "own" is the terminal's default shape.
inline constexpr std::string_view show_cursor = "\x1b[?25h";
inline constexpr std::string_view hide_cursor = "\x1b[?25l";
inline constexpr std::string_view underline_cursor = "\x1b[3 q";
inline constexpr std::string_view own_cursor = "\x1b[0 q";
inline constexpr std::string_view linux_underline_cursor = "\x1b[?2c";
inline constexpr std::string_view linux_own_cursor = "\x1b[?0c";

// The questions a terminal is asked at the start (the answers:
// screen/terminal/questions.h).
inline constexpr std::string_view set_direct_probe = "\x1b[38;2;1;2;3m";  // a 24-bit foreground
inline constexpr std::string_view set_palette_probe = "\x1b[38;5;123m";   // a 256-colour one
inline constexpr std::string_view ask_attributes_set = "\x1bP$qm\x1b\\";  // DECRQSS m: the SGR now
inline constexpr std::string_view ask_colour_count = "\x1bP+q636f6c6f7273\x1b\\"; // XTGETTCAP colors
inline constexpr std::string_view ask_version = "\x1b[>q";                // XTVERSION
inline constexpr std::string_view ask_sixel_area = "\x1b[?2;1;0S";        // XTSMGRAPHICS: the area now
inline constexpr std::string_view ask_sixel_area_max = "\x1b[?2;4;0S";    // XTSMGRAPHICS: the largest
inline constexpr std::string_view ask_cell_size = "\x1b[16t";             // the cell in pixels
inline constexpr std::string_view ask_text_area_size = "\x1b[14t";        // the text area in pixels
inline constexpr std::string_view ask_text_size = "\x1b[18t";             // ... and in cells
inline constexpr std::string_view ask_device_attributes = "\x1b[c";       // DA1

// The terminal's palette (OSC 4): entry n (0-255) set to a colour, in the
// form "rgb:RR/GG/BB", or asked for ("?").
inline std::string palette_colour(int n, std::string_view colour) {
    return "\x1b]4;" + std::to_string(n) + ';' + std::string(colour) + std::string(string_end);
}

// Pictures: a sixel image's start (DCS q; ST ends it); a command of
// kitty's graphics (APC G; ST ends it), and the one that deletes every
// image on the screen with its data, no reply asked.
inline constexpr std::string_view sixel_begin = "\x1bPq";
inline constexpr std::string_view kitty_image_begin = "\x1b_G";
inline constexpr std::string_view kitty_delete_images = "\x1b_Ga=d,d=A,q=2\x1b\\";

// CSI, the number n, then `final`; n = 1 is left out, as every terminal
// takes a missing number as 1.
inline std::string csi_n(int n, char final) {
    std::string out(csi);
    if (n != 1) out += std::to_string(n);
    return out + final;
}

// The cursor to row, column (both from 1), both numbers written.
inline std::string cursor_to(int row, int column) {
    return std::string(csi) + std::to_string(row) + ';' + std::to_string(column) + 'H';
}

// The cursor to column 1 of `row`, the column left out.
inline std::string cursor_to_row(int row) { return std::string(csi) + std::to_string(row) + 'H'; }

// The scroll region rows top to bottom.
inline std::string scroll_region(int top, int bottom) {
    return std::string(csi) + std::to_string(top) + ';' + std::to_string(bottom) + 'r';
}

// n characters erased from the cursor on in the current background (ECH);
// the cursor stays.
inline std::string erase_characters(int n) { return std::string(csi) + std::to_string(n) + 'X'; }

} // namespace screen::sequences
