// The keys of a run that reads a descriptor: a terminal's, or the bytes
// piped into a program. One reader and one wait loop for the terminal and
// the pipe backends: the bytes decoded into PC codes (key_decoder.h), a
// lone Esc held for its time, the end of the input told, the wait ended at
// its deadline, and the signals that only note a flag (Ctrl+Break, a
// resize, a continue) held while the loop looks and let in only inside its
// ppoll, so that none slips in between and is left waiting with it. The
// descriptor is never made non-blocking.
//
// What a backend adds (a resize handled, the terminal's answers taken, a
// deadline that stands still while the program is held) it does in the
// turn it gives a wait, which the loop calls before each look.
#pragma once

#include <signal.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "screen/core/clock.h"
#include "screen/keys/key_decoder.h"
#include "screen/model/keyboard.h"
#include "screen/seam/graphics_view.h"

namespace screen {

class KeyReader {
public:
    // Bytes from fd, on `clock` (which outlives the reader). With
    // `line_feed_is_enter` a line feed is Enter (a carriage return and line
    // feed pair one Enter), as piped lines want. `end_message` is the line
    // of the InputExhausted a wait throws once the input ended.
    KeyReader(int fd, const core::RealClock& clock, bool line_feed_is_enter, std::string end_message);

    bool keys_waiting() const { return keys_.waiting(); }
    // The codes of the keys that arrived, in order, taken.
    std::string take_keys() { return keys_.take_all(); }
    // True once a Ctrl+Break arrived (SIGINT, or a window's) that has not been taken.
    bool break_arrived();
    bool take_break();
    // The terminal's replies that came among the keys since the last take.
    std::vector<TerminalReply> take_replies() { return decoder_.take_replies(); }
    // The input ended (hung up, closed): no key will come any more.
    bool ended() const { return ended_; }
    // The next `bytes` bytes were typed before the terminal was raw, under
    // settings that turned an Enter into a line feed: each line feed among
    // them is the Enter it was.
    void typed_before(std::size_t bytes) { typed_before_ = bytes; }

    // A wait's turn, called before each of its looks with the flag signals
    // held: the backend takes in what came, and gives the deadline of this
    // turn on the reader's clock (none: no limit). A deadline that has
    // passed (at_once is one) ends the wait.
    using Turn = std::function<std::optional<Nanos>()>;
    static constexpr Nanos at_once = 0;

    // Until a key or a Ctrl+Break arrives or the turn's deadline passes;
    // looks at least once. `window`, a view with keys of its own, is read
    // in the same wait. Throws InputExhausted when the input ended and no
    // key is left.
    void wait_for_key(const Turn& turn, GraphicsView* window = nullptr);
    void wait_for_key(std::optional<Nanos> deadline) {
        wait_for_key([deadline] { return deadline; });
    }
    // Reads on, keeping every key for a later wait, until the turn's
    // deadline passes (then without a look) or the input ends.
    void read_until(const Turn& turn);

private:
    // One ppoll of up to `timeout` (none: no limit) with the signal mask
    // `outside`, on fd and on window_fd too when it is one; reads what came.
    void look(const sigset_t& outside, std::optional<Nanos> timeout, int window_fd);
    void read_input();

    int fd_;
    const core::RealClock& clock_;
    bool line_feed_is_enter_;
    bool after_cr_ = false; // the last byte read was a carriage return
    std::size_t typed_before_ = 0;
    std::string end_message_;
    KeyDecoder decoder_;
    Keyboard keys_; // decoded and not yet taken
    bool ended_ = false;
    bool break_ = false;
};

} // namespace screen
