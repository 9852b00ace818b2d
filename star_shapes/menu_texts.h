// The menu's ten lines as a person reads them, written out for the tests
// (the unit tests and the terminal's) apart from the program's own table,
// so that a slip in either shows.
#pragma once

#include <array>
#include <string>

namespace star_shapes::testing {

inline const std::array<std::string, 10> menu_texts = {
    "1 - stvorec",
    "2 - prazdny_stvorec",
    "3 - obdlznik",
    "4 - pravouhly_trojuholnik",
    "5 - pravouhly_trojuholnik_obrateny",
    "6 - rovnoramenny_trojuholnik",
    "7 - kosostvorec",
    "8 - schody",
    "9 - hodiny",
    "ESC - koniec",
};

} // namespace star_shapes::testing
