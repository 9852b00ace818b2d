// graphics_show: a test tool run inside a terminal emulator. It shows the
// surveys' pictures named on its command line one after another through
// the layer itself (the entry, the terminal backend and its view of the
// terminal's pixels), as the programs show them, without their text phase
// first: each picture drawn onto the graphics screen, then a key awaited;
// 'q' ends at once. The pictures are drawn by the programs' own routines
// in a scripted run (survey_pictures.h) and copied run by run of pixels.
//
//   graphics_show PICTURE...      (chart, spiral, arches)
#include "screen/entry/entry.h"
#include "screen/entry/graphics_views.h"
#include "tests/emulators/survey_pictures.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<screen::Framebuffer> pictures;
    for (int i = 1; i < argc; ++i) {
        std::optional<screen::Framebuffer> fb = emulators::survey_picture(argv[i]);
        if (!fb) {
            std::fprintf(stderr, "graphics_show: no picture %s\n", argv[i]);
            return 2;
        }
        pictures.push_back(*fb);
    }
    return screen::run_program(
        [&](screen::Console& con) {
            con.open_graphics("d:\\zq\\gdv");
            if (con.graphics_result() != 0) return;
            for (const screen::Framebuffer& fb : pictures) {
                con.clear_graphics();
                for (int y = 0; y < screen::Framebuffer::height; ++y)
                    for (int x = 0; x < screen::Framebuffer::width;) {
                        const std::uint8_t c = fb.at(x, y);
                        int end = x;
                        while (end + 1 < screen::Framebuffer::width && fb.at(end + 1, y) == c) ++end;
                        if (c != 0) {
                            con.set_fill(1, c);
                            con.fill_bar(x, y, end, y);
                        }
                        x = end + 1;
                    }
                if (con.read_key() == 'q') return;
            }
        },
        screen::graphics_views());
}
