/*
 * Walks the process's environment once and copies the variables it knows into a Settings value
 * with strings of its own. Text is stored unchecked, flags record only that a variable is set and
 * not empty, and the clock rate alone is parsed here. The three locale variables wait in locals
 * until the walk is over, because their rank must not depend on the order in which the environment
 * lists them.
 */
#include "screen/core/settings.h"

#include <unistd.h>

#include <string_view>

namespace screen::core {

namespace {

// 1 to 1000 in decimal digits; anything else, the real clock's 1.
int clock_rate_of(std::string_view value) {
    int rate = 0;
    for (char c : value) {
        // The rate is tested before it grows, so it never passes 1000 * 10 + 9 and cannot
        // overflow, however many digits follow. 1001 gets through the loop and is refused below.
        if (c < '0' || c > '9' || rate > 1000) return 1;
        rate = rate * 10 + (c - '0');
    }
    // Zero has to be refused, as ClockRate::real_span divides by its rate.
    return rate >= 1 && rate <= 1000 ? rate : 1;
}

} // namespace

Settings Settings::from_environment() {
    Settings s;
    std::string lc_all, lc_ctype, lang;
    for (char** e = environ; e && *e; ++e) {
        const std::string_view entry = *e;
        const std::size_t eq = entry.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view name = entry.substr(0, eq), value = entry.substr(eq + 1);
        // An empty value counts as not set.
        if (value.empty()) continue;
        if (name == "DVANAST_KEYS") s.keys = value;
        else if (name == "DVANAST_DUMP") s.dump = value;
        else if (name == "DVANAST_ANIMATION") s.animation = value;
        else if (name == "DVANAST_RECORD") s.record = value;
        else if (name == "DVANAST_PIXELS") s.pixels = value;
        else if (name == "DVANAST_SYMBOLS") s.symbols = value;
        else if (name == "DVANAST_CLOCK_RATE") s.clock_rate = clock_rate_of(value);
        else if (name == "LC_ALL") lc_all = value;
        else if (name == "LC_CTYPE") lc_ctype = value;
        else if (name == "LANG") lang = value;
        else if (name == "NO_COLOR") s.no_color = true;
        else if (name == "MLTERM") s.mlterm = true;
        else if (name == "KITTY_WINDOW_ID") s.kitty = true;
        else if (name == "TERM") s.term = value;
        else if (name == "COLORTERM") s.colorterm = value;
        else if (name == "TERMINFO") s.terminfo = value;
        else if (name == "TERMINFO_DIRS") s.terminfo_dirs = value;
        else if (name == "HOME") s.home = value;
        else if (name == "TMUX") s.in_tmux = true;
        else if (name == "DISPLAY") s.x11_display = true;
        else if (name == "WAYLAND_DISPLAY") s.wayland_display = true;
    }
    // As the C library picks the locale of characters.
    s.locale = !lc_all.empty() ? lc_all : !lc_ctype.empty() ? lc_ctype : lang;
    return s;
}

} // namespace screen::core
