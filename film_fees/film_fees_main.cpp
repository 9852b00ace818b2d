/*
 * Passes film_fees to the screen runner, whose result becomes the exit status.
 */
#include "film_fees/film_fees.h"
#include "screen/entry.h"

int main() { return screen::run_program(film_fees::film_fees); }
