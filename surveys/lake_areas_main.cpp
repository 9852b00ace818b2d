// lake_areas: reveals the land of a fixed map and charts its lakes.
#include "surveys/lake_survey.h"
#include "screen/entry/entry.h"
#include "screen/entry/graphics_views.h"

int main() { return screen::run_program(lake_areas::lake_areas, screen::graphics_views()); }
