// For tests only: runs a tool's main block in-process with a scratch folder
// as the working directory, as the tools expect their files there.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "common/run_error.h"
#include "common/test_scratch_folder.h"

namespace text_tools::testing {

// The run-time error code the block ended with, or 0 at a normal end.
inline int run_in(const common::testing::ScratchFolder& folder, const std::function<void()>& block) {
    const common::testing::WorkingFolder inside(folder.path());
    try {
        block();
    } catch (const common::RunError& e) {
        return e.code;
    }
    return 0;
}

} // namespace text_tools::testing
