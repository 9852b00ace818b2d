// island_areas: reveals the islands of a fixed map and charts their areas.
#include "island_areas/island_survey.h"
#include "screen/entry.h"

int main() { return screen::run_program(island_areas::island_areas); }
