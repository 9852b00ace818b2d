// A file written whole or not at all. The bytes go into a new file made
// beside the named one, ".NAME.XXXXXX" (six random characters, made
// exclusively, never through a link), and close() writes out the buffer,
// syncs the new file to the disk, renames it over the name and syncs the
// folder: at every moment, a crash or a kill included, the name holds the
// previous file or the complete new one. The rename replaces a link at the
// name instead of following it. An output that is not closed (a run-time
// error, a Ctrl+Break, a full disk) removes its new file on the way out, and
// the previous file stays exactly as it was (or no file, where none was).
//
// The new file takes the permission bits (and, where the system lets it,
// the owner) of the previous file, or those of a plain create (0666 less
// the umask) where there was none or a link. A previous file that may not
// be written stays protected: the create fails with the system's code (13)
// as an open for writing would. A name that is itself a device or a FIFO
// has no contents to keep and is written directly.
//
// Two files are written in place instead, as a plain write would, since no
// new file can take their place: a file with other hard links (a new file
// would leave its other names with the old contents), and a writable file
// in a folder where no new file can be made (no right to add a name there,
// or no free inode). Emptied at the open (or written on at its end), synced
// at close(), such a file is not whole or nothing: a failure or a kill
// midway leaves it cut.
#pragma once

#include <cstddef>
#include <memory>
#include <source_location>
#include <string>
#include <string_view>

namespace common {

class FileOutput {
public:
    FileOutput() = default;
    ~FileOutput(); // an output not closed: its new file is removed
    FileOutput(const FileOutput&) = delete;
    FileOutput& operator=(const FileOutput&) = delete;

    // A new, empty file that replaces the named one at close().
    void create(const std::string& name, std::source_location where);
    // A new file holding a copy of the named one, written on at its end; it
    // replaces the named one at close(). Error 2 when there is none; a link
    // to a device or a FIFO has no end to add at: 29, the system's "illegal
    // seek" (a device or FIFO named directly is written at directly).
    void append(const std::string& name, std::source_location where);

    void write(std::string_view bytes, std::source_location where);
    void write(unsigned char c, std::source_location where) {
        if (used_ == capacity_) flush(where);
        buffer_[used_++] = c;
    }

    // Writes out, syncs and renames over the name. A failure on the way ends
    // the program with the system's code, the new file removed.
    void close(std::source_location where);

private:
    void open_new(const std::string& name, bool copy_contents, std::source_location where);
    void open_in_place(const std::string& name, bool at_end, std::source_location where);
    void flush(std::source_location where);
    [[noreturn]] void give_up(int code, std::source_location where);
    void discard();

    std::string name_;
    std::string folder_;    // the folder of the name, synced after the rename
    std::string new_name_;  // the new file's path; empty when written in place
    bool regular_in_place_ = false; // a regular file written in place: synced at close()
    int fd_ = -1;
    int registered_ = -1;   // its slot among the unfinished files
    std::unique_ptr<unsigned char[]> buffer_;
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;
};

// For a signal handler that ends the process at once: removes the new file
// of every output not yet closed (with unlink only, which a handler may call).
void remove_unfinished_files();

} // namespace common
