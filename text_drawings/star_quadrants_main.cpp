#include "screen/entry.h"
#include "text_drawings/star_quadrants.h"

int main() { return screen::run_program(star_quadrants::star_quadrants); }
