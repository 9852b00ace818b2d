// For the bad-input tables: one built program run in a folder of its own
// files, through the scripted backend when it has a screen, and everything
// a person could look at afterwards: the exit status, what it wrote on
// standard output, the last screen, and every file of the folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/test_scratch_folder.h"
#include "tests/support/child_process.h"
#include "tests/support/files.h"
#include "tests/support/run_error_text.h"

namespace bad_input {

namespace fs = std::filesystem;

// A fixture of tests/bad_input/fixtures.
inline std::string fixture(const std::string& name) {
    fs::path path = fs::path(DVANAST_SOURCE_DIR) / "tests" / "bad_input" / "fixtures" / name;
    if (!fs::is_regular_file(path)) ADD_FAILURE() << "no fixture " << name;
    return test_support::read_file(path);
}

struct Run {
    int status = -1;         // exit status, or 1000 + the signal that ended it
    std::string out;         // standard output
    std::string err;         // standard error
    std::vector<std::string> screen; // the last screen's rows without trailing blanks and
                                     // without the blank rows at the bottom (screen programs)
};

// Runs it to its end: the status, standard output and standard error (no screen).
inline Run launch(const test_support::Spawn& spawn) {
    const test_support::ChildProcess child = test_support::run_to_end(spawn);
    return {.status = child.end()->code(), .out = child.out(), .err = child.err(), .screen = {}};
}

// Runs build/bin/`program` with `folder` as its working directory and the
// key script `keys` (screen programs; "" for the text tools, which have no
// screen). With `unprivileged`, a run as root gives up its rights first
// (to the user nobody), so that a read-only file or folder is one for it.
// Within `limits`, a run that would wait for ever ends (1014 for a text
// tool, 142 for a screen program) instead of holding up the suite.
inline Run run_program(const std::string& program, const fs::path& folder, const std::string& keys,
                       bool unprivileged = false, test_support::Limits limits = {}) {
    // The keys and snapshots go outside the working folder, whose files are compared.
    common::testing::ScratchFolder dump("dvanast-bad-input");
    dump.put("keys", keys);
    const std::string dump_path = (dump.path() / "snaps").string();
    test_support::Spawn spawn = test_support::program_in(program, folder);
    if (!keys.empty()) {
        spawn.environment.emplace_back("DVANAST_KEYS", (dump.path() / "keys").string());
        spawn.environment.emplace_back("DVANAST_DUMP", dump_path);
    }
    spawn.unprivileged = unprivileged;
    spawn.limits = limits;
    Run run = launch(spawn);
    if (!keys.empty()) {
        std::string shown = test_support::read_file(fs::path(dump_path) / "final.txt");
        std::size_t start = 0;
        for (std::size_t end; (end = shown.find('\n', start)) != std::string::npos; start = end + 1) {
            std::string row = shown.substr(start, end - start);
            row.erase(row.find_last_not_of(' ') + 1);
            run.screen.push_back(test_support::mask_location(row));
        }
        if (run.screen.size() != 25) ADD_FAILURE() << program << ": no final screen of 25 rows";
        while (!run.screen.empty() && run.screen.back().empty()) run.screen.pop_back();
    }
    run.out = test_support::mask_location(run.out);
    return run;
}

} // namespace bad_input
