// The animation of a scripted run (DVANAST_ANIMATION=FILE.gif): every
// present that changed the picture, at its time on the virtual clock, put
// together at the run's end into a GIF file (gif.h) and written whole.
//
// The GIF's screen is 640x400 for a run that never opened the graphics
// screen, else 640x480 for the whole run, the text screen's frames at its
// top over 80 black rows. GIF counts hundredths of a second: a frame starts
// at the hundredth its present's millisecond falls in, so the times add up
// to the run's length exactly, and a frame replaced within its hundredth is
// never shown. So the GIF just before a time T (a multiple of 10 ms) shows
// what a snapshot at T shows.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "screen/scripted/gif.h"
#include "screen/seam/backend.h"

namespace screen {

class Animation {
public:
    explicit Animation(std::string path) : path_(std::move(path)) {}

    // Notes the picture a present shows at `now_ms`.
    void show(const Frame& frame, long long now_ms);

    // The movie of the run that ends at `end_ms`: an image for each frame
    // shown for at least a hundredth, only the rectangle it changed.
    GifMovie movie(long long end_ms) const;

    // Writes the GIF whole (a new file renamed over the name); none when
    // written, else what failed.
    std::optional<OutputFailure> write(long long end_ms) const;

private:
    // A picture as a present showed it: the text screen, or the graphics
    // screen once open.
    struct Shown {
        long long time_ms = 0;
        std::optional<TextScreen> text;
        std::shared_ptr<const Framebuffer> graphics;
    };
    static bool same_picture(const Shown& shown, const Frame& frame);

    std::string path_;
    std::vector<Shown> shown_;
    // The model's version at the last present: an unchanged version is an
    // unchanged picture, and needs no comparing.
    bool last_graphics_ = false;
    std::uint64_t last_version_ = 0;
};

} // namespace screen
