// The floor of pacing: a program that keeps a beat of plain absolute
// deadlines (the start plus k periods), writing a star and a line end at
// each, as star_wave writes its lines. scripts/measure runs it beside the
// programs under the same load and sets their drift against its own.
//
//   floor_pacer BEATS PERIOD_MS
#include <time.h>
#include <unistd.h>

#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const long beats = std::atol(argv[1]);
    const long period_ns = std::atol(argv[2]) * 1'000'000L;
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    (void)!write(STDOUT_FILENO, "*\r\n", 3);
    for (long k = 0; k < beats; ++k) {
        deadline.tv_nsec += period_ns;
        while (deadline.tv_nsec >= 1'000'000'000L) {
            deadline.tv_nsec -= 1'000'000'000L;
            ++deadline.tv_sec;
        }
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) != 0) {
        }
        (void)!write(STDOUT_FILENO, "*\r\n", 3);
    }
    for (;;) pause(); // until the probe's signal, as the programs wait for a key
}
