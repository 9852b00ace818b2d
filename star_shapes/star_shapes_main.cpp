// star_shapes: nine star figures of a typed size, chosen from a highlighted menu.
#include "screen/entry/entry.h"
#include "star_shapes/shape_menu.h"

int main() { return screen::run_program(star_shapes::star_shapes); }
