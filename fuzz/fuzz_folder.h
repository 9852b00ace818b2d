// The working folder of a fuzz target: the programs read and write their
// files by fixed names in the working directory, so each target works in a
// folder of its own under the temporary directory, made empty before every
// input and removed when the fuzzer ends normally. scripts/fuzz points the
// temporary directory at a folder it removes itself, so a crash leaves
// nothing behind either.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace fuzz {

// Stops the fuzzer with a finding: the input broke a rule of the code under test.
[[noreturn]] inline void finding(const char* what) {
    std::fprintf(stderr, "fuzz finding: %s\n", what);
    std::abort();
}

inline void check(bool ok, const char* what) {
    if (!ok) finding(what);
}

class Folder {
public:
    // Made and entered once, on the first input.
    static Folder& fresh() {
        static Folder folder;
        folder.empty_it();
        return folder;
    }

    void put(const std::string& name, std::string_view bytes) const {
        std::FILE* f = std::fopen(name.c_str(), "wb");
        if (f == nullptr) finding("cannot create an input file");
        bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        if (std::fclose(f) != 0 || !ok) finding("cannot write an input file");
    }

    bool has(const std::string& name) const { return std::filesystem::exists(path_ / name); }

    std::string get(const std::string& name) const {
        std::string bytes;
        std::FILE* f = std::fopen(name.c_str(), "rb");
        if (f == nullptr) finding("cannot open an output file");
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
        std::fclose(f);
        return bytes;
    }

private:
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "dvanast-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) finding("no scratch folder");
        path_ = pattern;
        std::filesystem::current_path(path_);
        // The path is set before the handler is registered, so that it is
        // destroyed only after the handler has run.
        folder_path() = path_;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
            std::filesystem::remove_all(folder_path(), ignored);
        });
    }

    static std::filesystem::path& folder_path() {
        static std::filesystem::path p;
        return p;
    }

    void empty_it() const {
        for (const auto& entry : std::filesystem::directory_iterator(path_))
            std::filesystem::remove_all(entry.path());
    }

    std::filesystem::path path_;
};

} // namespace fuzz
