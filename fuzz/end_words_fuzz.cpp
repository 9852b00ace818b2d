// The end-word copier on any "pr6.txt", then copy_reader on its copy. The
// copy is always made, holds no "end" (every one is masked, and no new one
// is made of the letters around a mask), and copy_reader only puts "oci"
// after what the copy held. A source without 13 and 26 (lines ended by line
// feeds alone, or one line) is copied byte for byte but for its "end"s, each
// found from the left, since "end" cannot overlap itself.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/run_error.h"
#include "fuzz/fuzz_folder.h"
#include "text_tools/copy_reader.h"
#include "text_tools/end_masker.h"

using fuzz::check;

namespace {

std::string masked(std::string text) {
    for (auto at = text.find("end"); at != std::string::npos; at = text.find("end", at + 3)) text.replace(at, 3, "***");
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Folder& folder = fuzz::Folder::fresh();
    folder.put("pr6.txt", std::string_view(reinterpret_cast<const char*>(data), size));
    try {
        text_tools::end_masker();
    } catch (const common::RunError&) {
        fuzz::finding("end_masker failed on a readable source");
    }
    std::string copy = folder.get("kopia.txt");
    check(copy.find("end") == std::string::npos, "the copy holds an \"end\"");
    std::string source(reinterpret_cast<const char*>(data), size);
    if (source.find_first_of("\r\x1a") == std::string::npos)
        check(copy == masked(source), "a source without 13 and 26 was not copied as it is but for its \"end\"s");
    try {
        text_tools::copy_reader();
    } catch (const common::RunError&) {
        fuzz::finding("copy_reader failed on the copy");
    }
    check(folder.get("kopia.txt") == copy + "oci", "copy_reader changed more than the copy's end");
    return 0;
}
