// For tests: a snapshot's text screen (NAME.txt and NAME.colours of a
// scripted run's DVANAST_DUMP) read back as the text screen it shows, so
// that a terminal's picture can be held against it cell by cell
// (VirtualTerminal::differences).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "screen/model/text_screen.h"

namespace screen::testing {

// None when either file is missing or not 25 rows of 80 cells of glyphs
// of code page 437 (a blank is a space).
std::optional<TextScreen> snapshot_screen(const std::filesystem::path& dump, const std::string& name);

} // namespace screen::testing
