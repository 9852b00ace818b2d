// The guard process: forked from the run into a process group of its own,
// it keeps only the terminal and the read end of a pipe, ignores the
// signals that reach the terminal's process group (a Ctrl+\, a hang-up, a
// stop) and the stop of a background write (SIGTTOU, so that it may write
// to the terminal and set it from outside the foreground), and reads what
// the run tells it until the pipe ends.
#include "screen/process/terminal_guard.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "screen/core/sequences.h"

namespace screen::process {

namespace {

// Written whatever the shell did: they show the cursor and reset the
// colours, the synchronized output and the scroll region (the cursor kept
// where it is), and move nothing.
constexpr std::array<std::string_view, 6> harmless_bytes{sequences::sync_end,     sequences::sgr_reset,
                                                       sequences::save_cursor,  sequences::scroll_region_off,
                                                       sequences::restore_cursor, sequences::show_cursor};

void write_all_now(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Still the run's raw settings: no line editing, no echo, its break key.
bool still_raw(int fd, const termios& raw) {
    termios now{};
    if (tcgetattr(fd, &now) != 0) return false;
    const tcflag_t ours = ICANON | ECHO;
    return (now.c_lflag & ours) == (raw.c_lflag & ours) && now.c_cc[VINTR] == raw.c_cc[VINTR];
}

[[noreturn]] void guard(int from_run, int in_fd, int out_fd, const termios& original, const termios& raw,
                        std::string_view put_back_bytes) {
    for (int s = 1; s < NSIG; ++s) signal(s, SIG_DFL);
    for (int s : {SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGHUP, SIGTERM, SIGWINCH, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM})
        signal(s, SIG_IGN);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);

    char last = guard_raw;
    // What the run told, read as it comes: a change of state, or the extra bytes.
    std::array<char, max_extra_put_back> extra{};
    std::size_t extra_length = 0, length_bytes = 0, wanted = 0, got = 0;
    std::array<unsigned char, 2> length{};
    bool in_extra = false;
    std::array<char, 2048> told{};
    for (;;) {
        const ssize_t n = read(from_run, told.data(), told.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break; // the run is gone
        for (ssize_t i = 0; i < n; ++i) {
            const char c = told[static_cast<std::size_t>(i)];
            if (in_extra && length_bytes < 2) {
                length[length_bytes++] = static_cast<unsigned char>(c);
                if (length_bytes == 2) {
                    wanted = std::min<std::size_t>(length[0] | std::size_t{length[1]} << 8, extra.size());
                    got = 0;
                    extra_length = 0;
                    in_extra = wanted > 0;
                }
            } else if (in_extra) {
                extra[got++] = c;
                if (got == wanted) {
                    extra_length = got;
                    in_extra = false;
                }
            } else if (c == guard_extra) {
                in_extra = true;
                length_bytes = 0;
            } else {
                last = c;
            }
        }
    }
    if (last == guard_raw) {
        write_all_now(out_fd, std::string_view(extra.data(), extra_length));
        if (still_raw(in_fd, raw)) {
            write_all_now(out_fd, put_back_bytes);
            tcsetattr(in_fd, TCSANOW, &original);
        } else {
            for (std::string_view part : harmless_bytes) write_all_now(out_fd, part);
        }
    }
    _exit(0);
}

} // namespace

StartedGuard start_terminal_guard(int in_fd, int out_fd, const termios& original, const termios& raw,
                                  std::string_view put_back_bytes) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return {-1, -1, errno};
    // Copied before the fork: the guard touches no memory the run may be changing.
    std::array<char, 256> bytes{};
    const std::size_t length = std::min(put_back_bytes.size(), bytes.size());
    std::memcpy(bytes.data(), put_back_bytes.data(), length);
    // No handler of the run may run in the guard before it has its own.
    sigset_t all, before;
    sigfillset(&all);
    sigprocmask(SIG_SETMASK, &all, &before);
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        close(ends[1]);
        const int keep[] = {ends[0], in_fd, out_fd};
        for (int fd = 0; fd < 1024; ++fd)
            if (fd != keep[0] && fd != keep[1] && fd != keep[2]) close(fd);
        guard(ends[0], in_fd, out_fd, original, raw, std::string_view(bytes.data(), length));
    }
    const int fork_error = errno;
    // Its own group from the parent's side too: a kill of the program's
    // group right after the fork must not find it still there.
    if (pid > 0) setpgid(pid, pid);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    close(ends[0]);
    if (pid < 0) {
        close(ends[1]);
        return {-1, -1, fork_error};
    }
    return {ends[1], pid, 0};
}

} // namespace screen::process
