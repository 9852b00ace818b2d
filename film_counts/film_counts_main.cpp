/*
 * Hands film_counts to the screen runner and returns its result as exit status.
 */
#include "film_counts/film_counts.h"
#include "screen/entry.h"

int main() { return screen::run_program(film_counts::film_counts); }
