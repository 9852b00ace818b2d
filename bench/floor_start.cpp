// The floor of a text program's start-up: a plain C++ program that clears
// an 80x25 screen and writes one line, as one present ended the way the
// programs end theirs (so that bench/pty_probe sees it), then waits for a
// signal. scripts/measure starts it on the same pseudo-terminal as the
// programs and sets their start-up against it.
#include <csignal>
#include <iostream>

#include <unistd.h>

int main() {
    std::cout << "\x1b[?2026h\x1b[0m\x1b[H\x1b[2J\x1b[1;1HRozloha mora je:   537\x1b[?2026l" << std::flush;
    for (;;) pause(); // until the probe's SIGTERM
}
