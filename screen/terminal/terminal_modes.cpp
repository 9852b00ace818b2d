// The raw settings, and entering and leaving them under the signal module's guard.
#include "screen/terminal/terminal_modes.h"

#include <sys/ioctl.h>

#include "screen/core/sequences.h"
#include "screen/model/text_screen.h"
#include "screen/process/signals.h"

namespace screen::terminal_modes {

namespace signals = process::signals;

termios raw_settings(const termios& original) {
    termios t = original;
    // CR stays CR (Enter is 13), nothing is dropped from bytes, Ctrl+S and
    // Ctrl+Q are keys rather than flow control.
    t.c_iflag &= ~static_cast<tcflag_t>(INLCR | IGNCR | ICRNL | ISTRIP | IXON);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    // The break key signals without emptying the input: a flush between
    // the poll that saw bytes and the read of them would leave the read
    // waiting, its Ctrl+Break held back until the next key.
    t.c_lflag |= ISIG | NOFLSH;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    t.c_cc[VINTR] = break_key;
    t.c_cc[VQUIT] = _POSIX_VDISABLE;
    t.c_cc[VSUSP] = _POSIX_VDISABLE;
    return t;
}

std::optional<TypedAhead> enter(int in_fd, int out_fd, std::string_view put_back_bytes) {
    if (entered()) leave(false);
    termios original;
    if (tcgetattr(in_fd, &original) != 0) return std::nullopt;
    signals::install(signals::Scope::terminal);
    signals::guard_terminal({in_fd, out_fd, original, raw_settings(original), put_back_bytes});
    // Raw now, the terminal holds every byte typed before, a line still
    // being edited included.
    int waiting = 0;
    if (ioctl(in_fd, FIONREAD, &waiting) != 0 || waiting < 0) waiting = 0;
    const bool crnl = (original.c_iflag & ICRNL) && !(original.c_iflag & (IGNCR | INLCR));
    return TypedAhead{static_cast<std::size_t>(waiting), crnl};
}

void leave(bool write_bytes) {
    if (!entered()) return;
    signals::release_terminal(write_bytes);
    signals::uninstall();
}

bool entered() { return signals::terminal_guarded(); }

// The Linux console has no synchronized output, and a cursor shape of its own.
std::string put_back_bytes(bool linux_console) {
    namespace seq = sequences;
    std::string out(linux_console ? "" : seq::sync_end);
    out += seq::sgr_reset;
    out += seq::line_drawing_off;
    out += seq::scroll_region_off;
    out += seq::cursor_to_row(TextScreen::rows);
    out += "\r\n";
    out += seq::show_cursor;
    out += linux_console ? seq::linux_own_cursor : seq::own_cursor;
    return out;
}

MeasuredSize measure(int in_fd, int out_fd, MeasuredSize was) {
    winsize ws{};
    if (ioctl(out_fd, TIOCGWINSZ, &ws) != 0 && ioctl(in_fd, TIOCGWINSZ, &ws) != 0) return was;
    if (ws.ws_row > 0) was.rows = ws.ws_row;
    if (ws.ws_col > 0) was.columns = ws.ws_col;
    was.width_px = ws.ws_xpixel;
    was.height_px = ws.ws_ypixel;
    return was;
}

} // namespace screen::terminal_modes
