// The one end of a program's run, as every entry has it: a backend that
// cannot be made ends the run at once with 2 and its line; a run-time
// error's report is kept beside its status; the end is told while the
// backend still stands.
#include "screen/console/run.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/run_error.h"

namespace screen {
namespace {

// A backend that has nothing to show and notes when it is gone.
class QuietBackend final : public Backend {
public:
    explicit QuietBackend(bool& gone) : gone_(gone) {}
    ~QuietBackend() override { gone_ = true; }
    void present(const Frame&) override {}
    std::string poll_keys(Wait) override { return "x"; }
    bool take_break() override { return false; }
    Nanos now() override { return 0; }
    void sleep_until(Nanos) override {}
    common::TimeOfDay time_of_day() override { return {}; }
    bool open_graphics() override { return false; }
    std::optional<OutputFailure> finish(const Frame&, int) override { return std::nullopt; }

private:
    bool& gone_;
};

TEST(RunToEnd, EachEndIsToldWithItsStatusWhileTheBackendStands) {
    struct Case {
        const char* what;
        bool script_error;
        MainBlock block;
        int status;
        std::string message;
        std::string report_start;
    };
    const std::vector<Case> cases = {
        {"a normal end", false, [](Console& con) { con.read_key(); }, 0, "", ""},
        {"a run-time error", false, [](Console&) { common::fail(201); }, 201, "", "Runtime error 201 at "},
        {"a key script with a mistake", true, [](Console&) { ADD_FAILURE() << "the block ran"; }, 2,
         "key script line 3: unknown token 'Entr'", ""},
    };
    for (const Case& c : cases) {
        bool gone = false;
        RunEnd told{-1, "", ""};
        bool standing_when_told = false;
        const int status = run_to_end(
            [&]() -> std::unique_ptr<Backend> {
                if (c.script_error) throw ScriptError{"key script line 3: unknown token 'Entr'"};
                return std::make_unique<QuietBackend>(gone);
            },
            c.block,
            [&](const RunEnd& end) {
                told = end;
                standing_when_told = !gone;
            });
        EXPECT_EQ(status, c.status) << c.what;
        EXPECT_EQ(told.status, c.status) << c.what;
        EXPECT_EQ(told.message, c.message) << c.what;
        EXPECT_TRUE(told.error_report.starts_with(c.report_start)) << c.what << ": " << told.error_report;
        EXPECT_EQ(told.error_report.empty(), c.report_start.empty()) << c.what;
        if (!c.script_error) {
            EXPECT_TRUE(standing_when_told) << c.what;
            EXPECT_TRUE(gone) << c.what << ": the backend outlived the run";
        }
    }
}

} // namespace
} // namespace screen
