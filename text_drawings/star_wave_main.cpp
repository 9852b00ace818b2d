#include "screen/entry.h"
#include "text_drawings/star_wave.h"

int main() { return screen::run_program(star_wave::star_wave); }
