// Writers of a FIFO that a program reads while it runs. A FIFO's open waits
// for the other end, so the writer cannot be the test itself, which waits
// for the program: each of these runs as the routine of a child process,
// which the test ends when it no longer needs it. Test code only.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace test_support {

// A child that runs `feed`, one of the writers below: ended, when it has
// not ended of itself, as the test lets its ChildProcess go.
Spawn feeding(const std::function<void()>& feed);

// Opens the FIFO (waiting for its reader), writes the pieces with a pause
// of `pause_ms` before each but the first, and closes it; with `stay`, the
// writer keeps the FIFO open instead, so the reader never sees its end.
void feed_fifo(const std::filesystem::path& fifo, const std::vector<std::string>& pieces, long pause_ms = 50,
               bool stay = false);

// The same text for each of `times` opens of the FIFO by its reader. Each
// round closes its end, so the reader sees the end of the text, and waits
// for the reader to close its own (the close shows as an inotify event on
// the FIFO) before it opens again: a writer back too soon would run on into
// the read before.
void feed_fifo_each_open(const std::filesystem::path& fifo, const std::vector<std::string>& pieces, int times);

} // namespace test_support
