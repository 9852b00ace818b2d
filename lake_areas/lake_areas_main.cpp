// lake_areas: reveals the land of a fixed map and charts its lakes.
#include "lake_areas/lake_survey.h"
#include "screen/entry.h"

int main() { return screen::run_program(lake_areas::lake_areas); }
