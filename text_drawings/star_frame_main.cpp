// star_frame: random stars of every colour but green inside a yellow frame.
#include "screen/entry/entry.h"
#include "text_drawings/star_frame.h"

int main() { return screen::run_program(star_frame::star_frame); }
