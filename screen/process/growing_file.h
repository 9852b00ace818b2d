// A file that a run writes as it goes and that is whole at every way out:
// the recording of a live run's keys (screen/record). The bytes go into a
// new file beside the name, ".NAME.XXXXXX", which is renamed over the name
// at close() and, when the run ends by a signal, by that signal's handler
// (a rename is safe in a handler, where writing a whole file is not). So
// the name holds the previous file (or none) until the end, and then
// everything written up to it; only a kill -9 leaves the new file beside
// it. A link at the name is replaced, not followed.
//
// The output files of the programs are whole or nothing instead
// (common/file_output.h): an unfinished one is removed at an ending.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace screen::process {

class GrowingFile {
public:
    GrowingFile() = default;
    ~GrowingFile(); // open: put in place as it stands
    GrowingFile(const GrowingFile&) = delete;
    GrowingFile& operator=(const GrowingFile&) = delete;

    // Makes the new file beside `name`: 0, or the system's code (a folder
    // at the name is EISDIR).
    int open(const std::string& name);
    // The file from `offset` on becomes `bytes`; an ending signal waits
    // until they are written, so the file never ends inside them. After a
    // failure the new file is gone and writes do nothing.
    void write_at(std::size_t offset, std::string_view bytes);
    // Synced and renamed over the name. 0, or the system's code of the
    // first failure (then the previous file stays as it was).
    int close();

private:
    void discard(int code);

    std::string name_, new_name_;
    int fd_ = -1;
    int slot_ = -1; // among the files the handlers put in place
    int failure_ = 0;
};

// For the handlers of the ending signals: every open GrowingFile renamed
// over its name (with rename only, which a handler may call).
void put_growing_files_in_place();

} // namespace screen::process
