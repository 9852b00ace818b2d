// triple_dice: a timed three-dice gamble with five attempts.
#include "screen/entry/entry.h"
#include "triple_dice/triple_dice.h"

int main() { return screen::run_program(triple_dice::triple_dice); }
