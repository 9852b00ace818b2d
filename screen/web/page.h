// The web page's side of a run, as the page's backend and entry reach it:
// its canvas, the keys typed into it, its clock, the key script in its
// address, where the run's end is reported, and the recording of a live
// run. Each call goes to the page object that web/program.js hands to the
// program (Module.page).
//
// The waits suspend the program through Asyncify: its C++ stack is put
// aside on a Promise of the page, the browser runs its event loop (keys,
// painting, timers), and the program goes on when the Promise settles. No
// wait polls: it ends on a key or a break, or on a timer set to its
// absolute deadline.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/time_of_day.h"
#include "screen/core/clock.h"
#include "screen/model/pictures.h"

namespace screen::web {

// A span on a run's clock as the page's milliseconds, and back.
constexpr double page_ms(Nanos span) { return static_cast<double>(span) / nanos_per_ms; }
constexpr Nanos run_nanos(double page_ms) { return static_cast<Nanos>(page_ms * nanos_per_ms); }

// The canvas shows the picture (640x400 text, 640x480 graphics), and, in
// text mode, the cursor as a blinking underline in the colour `ink` at
// column, row (1-based); a column of 0 shows no cursor.
void show_picture(const Image& picture);
void show_cursor(int column, int row, int ink);
// The screen's text as the page gives it to read and to copy: the 25 rows
// as UTF-8, each ended by a line feed (the scripted mode's .txt).
void show_text(const std::string& rows);

double now_ms();                               // the page's monotonic clock (performance.now)
// Until a key or a Ctrl+Break has arrived, or the clock reads deadline_ms
// (an infinite deadline waits for input only). True when input is there.
bool wait_for_input(double deadline_ms);
// Until the clock reads deadline_ms; keys arriving meanwhile wait their turn.
void sleep_until(double deadline_ms);
// One turn of the browser's event loop, so that a program that draws
// without waiting still shows its picture and receives its keys.
void give_turn();

// The keys that arrived, each as a token of the key script language ("a",
// "Enter", "Up", "code:3"), oldest first.
std::vector<std::string> take_keys();
bool take_break();                             // a Ctrl+Break arrived since the last take
common::TimeOfDay time_of_day();               // the browser's local time

std::string key_script();                      // the script of the address's #keys=, "" when none
// How fast a key script's run is shown: 0 as fast as it goes (the final
// picture at once), 1 at the pace of its virtual clock, 2 twice that, ...
double replay_speed();

// The run ended with `status`; `message` is the run-time error's report or
// the line on a script that ran out or could not be read ("" when none).
void report_end(int status, const std::string& message);

// The program's name, as the page's address has it.
std::string program_name();
// The recording of a live run grew: its script is the first `kept` bytes
// of the one the page had, then `rest`.
void recorded(std::size_t kept, std::string_view rest);

} // namespace screen::web
