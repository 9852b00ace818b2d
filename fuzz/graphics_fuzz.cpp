// The graphics screen model on any run of drawing operations, with the
// 16-bit signed coordinates and 16-bit unsigned angles and radii the
// programs pass. Nothing is drawn outside the figure: an arc's pixels lie on
// its circle, a sector's inside its disk, a line's inside the box of its end
// points, a bar's inside its corners; and drawing is clipped, never wrapped.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "fuzz/fuzz_folder.h"
#include "screen/model/framebuffer.h"

using fuzz::check;
using screen::Framebuffer;

namespace {

// Every pixel that changed from `before` to `after` passes `inside`. The
// fuzzer follows the code under test, not this walk over the screen.
__attribute__((no_sanitize("coverage"))) void check_changes(const Framebuffer& before, const Framebuffer& after,
                   const std::function<bool(int, int)>& inside, const char* what) {
    const auto& a = before.pixels();
    const auto& b = after.pixels();
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) check(inside(static_cast<int>(i % Framebuffer::width), static_cast<int>(i / Framebuffer::width)), what);
}

double distance(int x, int y, int cx, int cy) { return std::hypot(double(x) - cx, double(y) - cy); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    Framebuffer fb;
    for (int step = 0; step < 8 && input.remaining_bytes() > 0; ++step) {
        const Framebuffer before = fb;
        const auto op = input.ConsumeIntegralInRange<int>(0, 5);
        const int x = input.ConsumeIntegral<std::int16_t>(), y = input.ConsumeIntegral<std::int16_t>();
        switch (op) {
        case 0: {
            fb.set_fill(1, input.ConsumeIntegral<std::uint8_t>());
            const int x2 = input.ConsumeIntegral<std::int16_t>(), y2 = input.ConsumeIntegral<std::int16_t>();
            fb.fill_bar(x, y, x2, y2);
            check_changes(before, fb, [&](int px, int py) {
                return px >= std::min(x, x2) && px <= std::max(x, x2) && py >= std::min(y, y2) && py <= std::max(y, y2);
            }, "a bar filled a pixel outside its corners");
            break;
        }
        case 1:
        case 2: {
            const int start = input.ConsumeIntegral<std::uint16_t>(), end = input.ConsumeIntegral<std::uint16_t>();
            // Mostly the radii of a chart; now and then any up to 65535,
            // whose rings are long to walk.
            const int radius = input.ConsumeIntegralInRange<int>(0, 15) == 0 ? input.ConsumeIntegral<std::uint16_t>()
                                                                               : input.ConsumeIntegralInRange<int>(0, 300);
            if (op == 1) {
                fb.draw_arc(x, y, start, end, radius);
                check_changes(before, fb, [&](int px, int py) {
                    return std::fabs(distance(px, py, x, y) - radius) <= 1.0;
                }, "an arc lit a pixel off its circle");
            } else {
                fb.set_fill(1, input.ConsumeIntegral<std::uint8_t>());
                fb.fill_pie_slice(x, y, start, end, radius);
                check_changes(before, fb, [&](int px, int py) {
                    return distance(px, py, x, y) <= radius + 1.0;
                }, "a sector filled a pixel outside its disk");
            }
            break;
        }
        case 3: {
            const int x2 = input.ConsumeIntegral<std::int16_t>(), y2 = input.ConsumeIntegral<std::int16_t>();
            fb.draw_line(x, y, x2, y2);
            check_changes(before, fb, [&](int px, int py) {
                return px >= std::min(x, x2) && px <= std::max(x, x2) && py >= std::min(y, y2) && py <= std::max(y, y2);
            }, "a line lit a pixel outside the box of its end points");
            break;
        }
        case 4: {
            const std::string text = input.ConsumeRandomLengthString(100);
            fb.draw_text_at(x, y, text);
            check_changes(before, fb, [&](int px, int py) {
                return px >= x && px < x + 8 * static_cast<int>(text.size()) && py >= y && py < y + 8;
            }, "text lit a pixel outside its character cells");
            break;
        }
        case 5:
            fb.clear_graphics();
            break;
        }
    }
    for (std::uint8_t p : fb.pixels()) check(p <= 15, "a pixel beyond the 16 colours");
    return 0;
}
