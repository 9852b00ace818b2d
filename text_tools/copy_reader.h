// copy_reader: reads the first line of "kopia.txt", the copy end_masker
// writes, and puts "oci" into the same file.
#pragma once

namespace text_tools {

// The main block; a missing "kopia.txt" ends it with run-time error 2.
void copy_reader();

} // namespace text_tools
