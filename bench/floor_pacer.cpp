// The floors of pacing and of bytes: a program that keeps a beat of plain
// absolute deadlines (the start plus k periods), writing at each a line of
// a wave of stars with the fewest bytes a terminal needs for it: the move
// to the star's column, its colour when that changes, the star, and the
// line's end. The wave is star_wave's (its columns and its colours), so
// scripts/measure can set the programs' drift and star_wave's bytes a line
// against this, run beside them on the same pseudo-terminal under the same load.
//
//   floor_pacer BEATS PERIOD_MS
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// star_wave's own constants, which decide its columns and colours.
constexpr double step = 0.31415926535919425;
constexpr double two_pi_bound = 6.283185307176609;

std::string wave_line(double& x, int& colour, int& pen) {
    const int column = static_cast<int>(std::lround(15 * std::sin(x))) + 40;
    if (colour * two_pi_bound < x) ++colour;
    if (colour == 15) {
        colour = 1;
        x = 0;
    }
    x += step;
    std::string out = "\x1b[" + std::to_string(column) + "G";
    if (colour != pen) {
        // The sixteen colours as a terminal numbers them (VGA's are blue-green-red).
        static constexpr int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
        out += "\x1b[" + std::to_string((colour < 8 ? 30 : 90) + ansi[colour & 7]) + "m";
        pen = colour;
    }
    return out + "*\r\n";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const long beats = std::atol(argv[1]);
    const long period_ns = std::atol(argv[2]) * 1'000'000L;
    double x = 0;
    int colour = 1, pen = -1;
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    for (long k = 0; k <= beats; ++k) {
        if (k > 0) {
            deadline.tv_nsec += period_ns;
            while (deadline.tv_nsec >= 1'000'000'000L) {
                deadline.tv_nsec -= 1'000'000'000L;
                ++deadline.tv_sec;
            }
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) != 0) {
            }
        }
        const std::string line = wave_line(x, colour, pen);
        (void)!write(STDOUT_FILENO, line.data(), line.size());
    }
    for (;;) pause(); // until the probe's signal, as the programs wait for a key
}
