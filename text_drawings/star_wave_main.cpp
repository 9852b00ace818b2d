// star_wave: a sine wave of stars running up the screen until a key is pressed.
#include "screen/entry/entry.h"
#include "text_drawings/star_wave.h"

int main() { return screen::run_program(star_wave::star_wave); }
