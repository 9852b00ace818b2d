// The surroundings of a run, read from the environment once, at the start,
// into one value that the entry hands to the backend it chooses. No other
// file of the layer reads the environment. The programs themselves read
// nothing: these are the layer's settings.
#pragma once

#include <string>

namespace screen::core {

struct Settings {
    std::string keys;            // DVANAST_KEYS: a key script (a file, or - for standard input)
    std::string dump;            // DVANAST_DUMP: the folder for snapshots
    std::string animation;       // DVANAST_ANIMATION: the GIF file of a scripted run's animation
    std::string record;          // DVANAST_RECORD: the key script a live run is recorded into
    std::string pixels;          // DVANAST_PIXELS: sixel, kitty or symbols, to override detection
    std::string symbols;         // DVANAST_SYMBOLS: half, quadrants, sextants or blanks, for pictures in symbols
    std::string term;            // TERM
    std::string colorterm;       // COLORTERM
    std::string locale;          // the locale of characters: LC_ALL, else LC_CTYPE, else LANG ("" when none is set)
    std::string terminfo;        // TERMINFO, TERMINFO_DIRS and HOME: where TERM's terminfo entry is
    std::string terminfo_dirs;
    std::string home;
    bool no_color = false;       // NO_COLOR is set: no colours at all
    bool mlterm = false;         // MLTERM is set (mlterm sets it for its programs)
    bool kitty = false;          // KITTY_WINDOW_ID is set (kitty sets it for its programs)
    bool in_tmux = false;        // TMUX is set
    bool x11_display = false;    // DISPLAY is set
    bool wayland_display = false; // WAYLAND_DISPLAY is set
    // DVANAST_CLOCK_RATE, for tests only: the program's clock in a terminal
    // runs this many times as fast as the real one (1 to 1000; anything
    // else is the real clock). See ClockRate in clock.h.
    int clock_rate = 1;

    bool truecolor_named() const { return colorterm == "truecolor" || colorterm == "24bit"; }

    static Settings from_environment();
};

} // namespace screen::core
