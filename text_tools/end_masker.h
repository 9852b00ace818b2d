// end_masker: copies the source text "pr6.txt" of the working directory to
// "kopia.txt", with "***" in place of every "end", also inside longer words.
#pragma once

namespace text_tools {

// The source text's name: the base name "pr6" with our extension.
inline constexpr const char* source_name = "pr6.txt";
inline constexpr const char* copy_name = "kopia.txt";

// The main block; a failed file operation ends it with a run-time error.
void end_masker();

} // namespace text_tools
