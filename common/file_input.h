// A file read from its start to its end through a buffer of a fixed size,
// refilled as the reading uses it up, with the one character of look-ahead
// that the text-file rules ask for (the end of the text, a line end, the
// line feed after a carriage return). A file takes the buffer's memory
// whatever its size, and a FIFO is read as its writer writes: a look-ahead
// waits for the next character only, never for the writer to finish.
#pragma once

#include <cstddef>
#include <memory>
#include <source_location>
#include <string>

namespace common {

class FileInput {
public:
    FileInput() = default;
    ~FileInput();
    FileInput(const FileInput&) = delete;
    FileInput& operator=(const FileInput&) = delete;

    // Opens for reading, the position on the first character. A FIFO's open
    // waits for its writer. Fails with the system's code: 2 for a missing
    // file, 21 for a folder.
    void open(const std::string& name, std::source_location where);
    // Reading leaves nothing to report at its close.
    void close();

    // The next character (0-255), or -1 at the physical end; consumes nothing.
    // A failed read ends the program with the system's code.
    int peek(std::source_location where) {
        if (next_ < filled_) return buffer_[next_];
        return refill(where);
    }
    // Moves past the character peek() gave.
    void advance() { ++next_; }

private:
    int refill(std::source_location where);

    int fd_ = -1;
    std::unique_ptr<unsigned char[]> buffer_;
    std::size_t next_ = 0;   // the position's index in the buffer
    std::size_t filled_ = 0; // the bytes the buffer holds
    bool ended_ = false;     // the physical end was read: it stays the end
};

} // namespace common
