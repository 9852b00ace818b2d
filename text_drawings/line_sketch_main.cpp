// line_sketch: the arrow keys draw box lines on a black screen until Esc.
#include "screen/entry/entry.h"
#include "text_drawings/line_sketch.h"

int main() { return screen::run_program(line_sketch::line_sketch); }
