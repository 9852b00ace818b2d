#include "screen/entry.h"
#include "text_drawings/line_sketch.h"

int main() { return screen::run_program(line_sketch::line_sketch); }
