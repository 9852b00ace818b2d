// A live run recorded as a key script: a backend that wraps the live one
// (terminal, pipe, the web page's) and writes down what the run got from
// it, so that DVANAST_KEYS with that script replays the very same run: the
// same screens, the same dice and random stars, the same end.
//
// It keeps a mirror of the scripted mode's virtual clock beside the run
// (screen/scripted/virtual_clock.h) and gives the program that clock, and
// the time of day of that clock from the start's real one, so that every
// reading the program takes is one the replay gives again. Each key is
// written at the time on that clock of the poll or read that handed it
// over, so the replay hands it over at the same point of the program's
// flow; where no time on the clock could say that point, the key or the
// Ctrl+Break waits for the next point that one can:
//
//   - a blocking read moves the mirror by the real time it waited, at
//     least 1 ms, so that the keys it gets come later than everything
//     before;
//   - a key that a look finds at the same time as the poll before would be
//     handed over at that poll by the replay: it is held for the next poll;
//   - a Ctrl+Break that comes while the clock stands since the last look
//     for one would be acted on at that look by the replay: it is held
//     until the clock moves.
//
// Delays keep the live backend's real pace: each is slept on its clock to
// a deadline of the pacing rule (screen/core/clock.h).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "screen/seam/backend.h"

namespace screen {

// Where the script goes as it grows.
class RecordingSink {
public:
    virtual ~RecordingSink() = default;
    // The script is `script` now; its first `kept` bytes are as they were
    // at the last call (only an early line changes, and that rarely).
    virtual void grew(std::string_view script, std::size_t kept) = 0;
    // The run's end: `script` is whole. What could not be written, if anything.
    virtual std::optional<OutputFailure> finish(std::string_view script) = 0;
};

// `live` recorded into `sink`; `program` is named in the script's first line.
std::unique_ptr<Backend> make_recording_backend(std::unique_ptr<Backend> live, std::unique_ptr<RecordingSink> sink,
                                                std::string_view program);

} // namespace screen
