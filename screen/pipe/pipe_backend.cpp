// The pipe backend: no terminal and no key script. Keys are the bytes of
// standard input, decoded as a terminal's, with a line feed taken as Enter
// (a carriage return and line feed pair is one Enter), so `printf '5\n'`
// types a number. The clock is real; graphics opens in memory. Nothing is
// shown while the program runs; at its end the text screen is printed as
// plain text: each row without its trailing blanks, the blank rows below
// the last written one left out, each glyph as its Unicode character in
// UTF-8, or (where the locale's codeset is not UTF-8) as the plain ASCII
// sign most like it, so that no byte of 128 or more, a C1 control on an
// 8-bit terminal among them, is ever printed. SIGINT is Ctrl+Break.
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "screen/core/clock.h"
#include "screen/core/write_all.h"
#include "screen/glyphs/glyphs.h"
#include "screen/keys/key_reader.h"
#include "screen/pipe/pipe_backend.h"
#include "screen/process/signals.h"

namespace screen {

namespace {

namespace signals = process::signals;

// The text screen as plain text, as the pipe backend prints it at the end.
std::string plain_text(const TextScreen& text, PrintedText printed) {
    std::string out;
    std::size_t kept = 0; // the length of out up to the last row with something on it
    for (int y = 1; y <= TextScreen::rows; ++y) {
        int last = TextScreen::columns;
        while (last >= 1 && (text.at(last, y).ch == ' ' || text.at(last, y).ch == 0)) --last;
        for (int x = 1; x <= last; ++x) {
            const std::uint8_t ch = text.at(x, y).ch;
            if (printed == PrintedText::utf8) out += utf8_glyph(ch);
            else out += plain_ascii_glyph(ch);
        }
        out += '\n';
        if (last >= 1) kept = out.size();
    }
    out.resize(kept);
    return out;
}

class PipeBackend final : public Backend {
public:
    PipeBackend(int in_fd, int out_fd, PrintedText printed, bool output_closed)
        : out_(out_fd), printed_(printed),
          reader_(in_fd, clock_, true, "standard input ended while the program waits for a key"),
          output_closed_(output_closed) {
        signals::install(signals::Scope::pipe);
    }
    ~PipeBackend() override { signals::uninstall(); }
    PipeBackend(const PipeBackend&) = delete;
    PipeBackend& operator=(const PipeBackend&) = delete;

    void present(const Frame&) override {}

    std::string poll_keys(Wait wait) override {
        if (!reader_.keys_waiting()) reader_.wait_for_key(wait.deadline(now()));
        return reader_.take_keys();
    }

    Nanos now() override { return clock_.now(); }
    void sleep_until(Nanos deadline) override { clock_.sleep_until(deadline); }
    common::TimeOfDay time_of_day() override { return core::local_time_of_day(); }

    bool take_break() override { return reader_.take_break(); }

    bool open_graphics() override { return true; }

    std::optional<OutputFailure> finish(const Frame& frame, int status) override {
        (void)status;
        std::optional<OutputFailure> failed;
        if (output_closed_) errno = EBADF;
        if (output_closed_ || !core::write_all(out_, plain_text(frame.text, printed_)))
            failed = OutputFailure{errno, std::string("the screen could not be written: ") + std::strerror(errno)};
        signals::uninstall();
        return failed;
    }

private:
    int out_;
    PrintedText printed_;
    core::RealClock clock_;
    KeyReader reader_;
    bool output_closed_;
};

} // namespace

std::unique_ptr<Backend> make_pipe_backend(int in_fd, int out_fd, PrintedText text, bool output_closed) {
    return std::make_unique<PipeBackend>(in_fd, out_fd, text, output_closed);
}

} // namespace screen
