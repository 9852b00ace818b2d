#include "screen/core/settings.h"

#include <unistd.h>

#include <string_view>

namespace screen::core {

Settings Settings::from_environment() {
    Settings s;
    std::string lc_all, lc_ctype, lang;
    for (char** e = environ; e && *e; ++e) {
        const std::string_view entry = *e;
        s.environment.emplace_back(entry);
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
        else if (name == "LC_ALL") lc_all = value;
        else if (name == "LC_CTYPE") lc_ctype = value;
        else if (name == "LANG") lang = value;
        else if (name == "NO_COLOR") s.no_color = true;
        else if (name == "MLTERM") s.mlterm = true;
        else if (name == "TERM") s.term = value;
        else if (name == "COLORTERM") s.colorterm = value;
        else if (name == "TMUX") s.in_tmux = true;
        else if (name == "DISPLAY") s.x11_display = true;
        else if (name == "WAYLAND_DISPLAY") s.wayland_display = true;
    }
    // As the C library picks the locale of characters.
    s.locale = !lc_all.empty() ? lc_all : !lc_ctype.empty() ? lc_ctype : lang;
    return s;
}

} // namespace screen::core
