// The backends of the web page (screen/web): the page's own, and the
// replay of a key script on its virtual clock with its frames shown on the
// page's canvas.
#pragma once

#include <memory>

#include "screen/seam/backend.h"

namespace screen::web {

// The canvas, the page's keys and buttons, the page's clock.
std::unique_ptr<Backend> make_web_backend();

// The scripted backend `scripted` (virtual clock, keys from the script),
// whose frames the canvas shows as well. At `speed` 0 the run goes as fast
// as it can and the canvas shows where it ends; at 1 every wait of the
// virtual clock also waits as long on the page's clock, so a person sees the
// run unfold (at 2 twice as fast, ...). What the run does is the same at
// every speed.
std::unique_ptr<Backend> make_replay_backend(std::unique_ptr<Backend> scripted, double speed);

} // namespace screen::web
