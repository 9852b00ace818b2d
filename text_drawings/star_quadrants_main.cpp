// star_quadrants: random stars coloured by the quadrant of a yellow cross they land in.
#include "screen/entry/entry.h"
#include "text_drawings/star_quadrants.h"

int main() { return screen::run_program(star_quadrants::star_quadrants); }
