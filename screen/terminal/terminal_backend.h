// The terminal backend: a run shown in the terminal it was started from.
//
// At the start the terminal's visible lines are pushed up into its
// scrollback and the 80x25 picture is drawn at the top-left of the visible
// area; no alternate screen is used, so at the end the last picture stays
// and the prompt comes below its 25 rows. The cursor is the PC's underline
// while the program runs (the terminal's own shape again at the end).
//
// One reader: only this backend reads the terminal. Keys are read raw and
// decoded to PC codes; SIGINT and Ctrl+\ (the terminal's interrupt key)
// are Ctrl+Break. The questions about what the terminal can do are written
// at the start, and their answers come back among the keys: a key typed
// before, between or after them is kept in its order. Nothing waits for
// them before the first present, which is drawn in what the environment
// and TERM's terminfo entry say; while they are worth waiting for
// (answers.h), sleeps watch the terminal too, so an answer sets the
// colours as it comes (the screen is drawn again in them at once), and
// graphics and the end wait for the answers still to come. A terminal
// that answers nothing keeps what the environment says. Where the
// terminal's own 16 colours are the best it has and it tells them, they
// are VGA's for the run (judge.h), and its own again on every way out.
// Keys typed before the start under the shell's settings keep their
// Enter as Enter.
//
// Sleeps go to the absolute deadlines the Console gives. A terminal smaller
// than 80x25 shows a notice until it is made large enough, and the program
// is held meanwhile: the clock stops (now() stands still, a sleep does not
// end, a wait does not time out) and goes on where it was; a Ctrl+Break
// still ends the hold. Graphics is shown in a graphics view the backend
// hosts (seam/graphics_view.h): a window, or the terminal's own pixels.
#pragma once

#include <memory>

#include "screen/core/settings.h"
#include "screen/seam/backend.h"
#include "screen/seam/graphics_view.h"

namespace screen {

// A real terminal on in_fd / out_fd: raw keys, colours, presents of what
// changed, graphics in one of `views` (none: open_graphics fails), every
// mode restored on every way out (signals included).
std::unique_ptr<Backend> make_terminal_backend(int in_fd, int out_fd, const core::Settings& settings,
                                               GraphicsViews views = {});

} // namespace screen
