/*
 * Brings a running script into a file as it grows, or hands it over in one piece at the end when
 * the path leads to a device or a FIFO. The constructor makes that choice once, and `grew` and
 * `finish` follow it through `direct_`. An ordinary file that cannot be opened throws at once,
 * while a device is first opened in `finish`.
 */
#include "screen/record/recording_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "screen/console/run.h"
#include "screen/core/write_all.h"
#include "screen/process/growing_file.h"

namespace screen {

namespace {

// The system's code of the failure just seen; never 0.
int failure() { return errno != 0 ? errno : EIO; }

class RecordingFile final : public RecordingSink {
public:
    explicit RecordingFile(std::string path) : path_(std::move(path)) {
        struct stat st {};
        direct_ = ::stat(path_.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) || S_ISFIFO(st.st_mode));
        if (direct_) return;
        if (const int code = file_.open(path_))
            throw ScriptError{"cannot record the run into " + path_ + ": " + std::strerror(code)};
    }

    void grew(std::string_view script, std::size_t kept) override {
        // Only the tail after the unchanged first `kept` characters is written: 10 characters with
        // 7 kept write 3 at offset 7. A `kept` past the end makes substr throw.
        if (!direct_) file_.write_at(kept, script.substr(kept));
    }

    std::optional<OutputFailure> finish(std::string_view script) override {
        const int code = direct_ ? write_directly(script) : file_.close();
        if (code == 0) return std::nullopt;
        return OutputFailure{code, "the recording " + path_ + " not written: " + std::strerror(code)};
    }

private:
    int write_directly(std::string_view script) const {
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) return failure();
        int code = core::write_all(fd, script) ? 0 : failure();
        // A failed write keeps its own code; close reports only after a good write.
        if (::close(fd) != 0 && code == 0 && errno != EINTR) code = failure();
        return code;
    }

    std::string path_;
    bool direct_ = false;
    process::GrowingFile file_;
};

} // namespace

std::unique_ptr<RecordingSink> make_recording_file(const std::string& path) {
    return std::make_unique<RecordingFile>(path);
}

} // namespace screen
