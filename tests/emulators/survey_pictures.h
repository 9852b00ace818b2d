// The surveys' graphics screens as the programs draw them, for the
// emulator tests and their tools: island_areas' bar chart and spiral,
// lake_areas' arches. Each is drawn by the program's own routine in a
// scripted run. Test code only.
#pragma once

#include <optional>
#include <string_view>

#include "screen/model/framebuffer.h"

namespace emulators {

screen::Framebuffer island_chart();
screen::Framebuffer island_spiral();
screen::Framebuffer lake_arches();

// One of the above by name ("chart", "spiral", "arches"); null for another name.
std::optional<screen::Framebuffer> survey_picture(std::string_view name);

} // namespace emulators
