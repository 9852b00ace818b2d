// island_areas: reveals the islands of a fixed map and charts their areas.
#include "surveys/island_survey.h"
#include "screen/entry/entry.h"
#include "screen/entry/graphics_views.h"

int main() { return screen::run_program(island_areas::island_areas, screen::graphics_views()); }
