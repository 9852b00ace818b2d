/*
 * Starts film_counts through the screen runner and exits with its result.
 */
#include "film_records/film_counts.h"
#include "screen/entry/entry.h"

int main() { return screen::run_program(film_counts::film_counts); }
