// The entry of every program with a screen: the one place that chooses the
// backend, and whether a live one is recorded. How a run ends is
// run_block's (screen/console/run.cpp).
#include "screen/entry/entry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "screen/core/settings.h"
#include "screen/glyphs/glyphs.h"
#include "screen/pipe/pipe_backend.h"
#include "screen/record/recording_file.h"
#include "screen/scripted/scripted_backend.h"
#include "screen/terminal/terminal_backend.h"

namespace screen {

namespace {

// No script of keys needs more: a longer one is refused before it is read
// whole, so that a wrong file (or a device) cannot take the memory.
constexpr std::size_t longest_script = 1 << 20;

// The key script's text: the file at `path`, or standard input for "-".
std::string read_script(const std::string& path) {
    const bool from_stdin = path == "-";
    const std::string name = from_stdin ? "from standard input" : path;
    const int fd = from_stdin ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw ScriptError{"cannot read the key script " + name + ": " + std::strerror(errno)};
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        if (!from_stdin) ::close(fd);
        throw ScriptError{"the key script " + name + " is a folder"};
    }
    std::string text;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || text.size() + static_cast<std::size_t>(n) > longest_script) {
            const std::string why = n < 0 ? std::strerror(errno) : "longer than 1 MiB";
            if (!from_stdin) ::close(fd);
            throw ScriptError{"cannot read the key script " + name + ": " + why};
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    if (!from_stdin) ::close(fd);
    return text;
}

// Standard input, output and error started closed are opened on /dev/null,
// so that no file the program opens takes their numbers (the screen printed
// to standard output would land in it). True when standard output was closed.
bool open_closed_standard_files() {
    bool output_closed = false;
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        if (fd == STDOUT_FILENO) output_closed = true;
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
    return output_closed;
}

// A terminal on both standard input and output: terminal, unless TERM says
// it can do nothing (dumb, or no TERM at all): then pipe, as for anything
// else, with a line that says so.
std::unique_ptr<Backend> make_live_backend(const core::Settings& settings, const GraphicsViews& views, bool output_closed) {
    if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
        if (!settings.term.empty() && settings.term != "dumb")
            return make_terminal_backend(STDIN_FILENO, STDOUT_FILENO, settings, views);
        std::fprintf(stderr, "%s: TERM is %s, so no screen is drawn: keys are read as typed lines, the last screen is printed at the end\n",
                     program_invocation_short_name, settings.term.empty() ? "not set" : "dumb");
    }
    // The codeset by the terminal's own rule, so that a shell in any locale reads the screen.
    const PrintedText text = locale_is_utf8(settings.locale) ? PrintedText::utf8 : PrintedText::ascii;
    return make_pipe_backend(STDIN_FILENO, STDOUT_FILENO, text, output_closed);
}

// A key script: scripted; else a live backend, recorded when DVANAST_RECORD
// names a file (made first, so that a run that cannot be recorded does not
// start).
std::unique_ptr<Backend> make_backend(const core::Settings& settings, const GraphicsViews& views, bool output_closed) {
    if (!settings.keys.empty()) return make_scripted_backend(read_script(settings.keys), settings.dump, true, settings.animation);
    if (settings.record.empty()) return make_live_backend(settings, views, output_closed);
    std::unique_ptr<RecordingSink> file = make_recording_file(settings.record);
    return make_recording_backend(make_live_backend(settings, views, output_closed), std::move(file),
                                  program_invocation_short_name);
}

} // namespace

int run_program(const MainBlock& main_block, const GraphicsViews& views) {
    const bool output_closed = open_closed_standard_files();
    const core::Settings settings = core::Settings::from_environment();
    const auto make = [&] { return make_backend(settings, views, output_closed); };
    return run_to_end(make, main_block, [](const RunEnd& end) {
        // Each line of the message names the program.
        const std::string& message = end.message;
        for (std::size_t start = 0; start < message.size();) {
            std::size_t stop = message.find('\n', start);
            if (stop == std::string::npos) stop = message.size();
            std::fprintf(stderr, "%s: %.*s\n", program_invocation_short_name, static_cast<int>(stop - start),
                         message.data() + start);
            start = stop + 1;
        }
    });
}

} // namespace screen
