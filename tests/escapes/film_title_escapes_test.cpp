// Film titles holding terminal controls reach the terminal only as glyphs.
// "filmy.txt" here holds titles with escape sequences (cursor moves, colour
// changes, the heads of title and clipboard commands, a window rename),
// C1 bytes (0x9b is a CSI on many terminals, 0x9d an OSC), a bell, a
// backspace, and a carriage return and line feed. The built film_fees runs
// on a real pseudo-terminal and in tmux; the terminal must show exactly the
// picture of the text-screen model (13 and 10 move the cursor, other codes
// are CP437 glyphs), and keep its title, window name and clipboard.
//
// Outside UTF-8 (LANG=C and the like) the screen that the pipe mode prints,
// and the one a terminal that can do nothing (TERM=dumb) shows, is ASCII
// alone: no C1 byte and no UTF-8, whatever the titles hold.
//
// A title ends at its first ";", so no complete title or clipboard command
// (both need a ";") can come from a title; what a raw ESC would do is eat or
// move the text after it, and that the picture comparison sees.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/test_scratch_folder.h"
#include "film_records/film_fees.h"
#include "screen/scripted/scripted_run.h"
#include "screen/testing/vterm_harness.h"
#include "screen/testing/x_server.h"
#include "tests/support/child_process.h"

namespace {

using namespace std::string_literals;
using screen::harness::ChildEnd;
using screen::harness::PtyChild;
using screen::harness::VirtualTerminal;

// Every title is Edo Vlkolinsky's, so each shows in the table (its first 40
// characters) and again in full under the heading.
const std::string films =
    "\x1b]2\x07Okno\x1bkZLE\x1b\\;Edo Vlkolinsky;10 0 1\r\n"
    "\x1b[10H\x1b[31m\x1b[42mFarba\x1b[0m\x1b[2J;Edo Vlkolinsky;20 0 2\r\n"
    "\x9b" "2J\x9d" "0\x9c\x85\x8d\x9b" "5A C1;Edo Vlkolinsky;30 0 3\r\n"
    "\x1b]52\x07Schranka\x1b]0\x1b]1337\x1bP\x1b_\x1b^;Edo Vlkolinsky;40 0 4\r\n"
    "Zvonec\x07 spat\x08\x08X;Edo Vlkolinsky;50 0 5\r\n"
    "Prvy riadok\r\nDruhy riadok;Edo Vlkolinsky;60 0 6\r\n"s;
const std::string key = "1 1\r\n9 2\r\n";

// A scratch folder holding the films and the key.
class Folder : public common::testing::ScratchFolder {
public:
    Folder() : common::testing::ScratchFolder("dvanast-escapes") {
        put("filmy.txt", films);
        put("kodovanie.txt", key);
    }
};

// The picture the text-screen model makes of these films: film_fees run
// through the scripted backend in the same folder, one key at its wait.
screen::TextScreen model_picture(const Folder& folder) {
    const common::testing::WorkingFolder inside(folder.path());
    screen::ScriptedRun run = screen::run_scripted(film_fees::film_fees, "x");
    EXPECT_EQ(run.status, 0);
    return run.text;
}

// The built film_fees run in `folder` with these variables, on a
// pseudo-terminal of 30 x 80.
test_support::Spawn film_fees_in(const Folder& folder, const std::vector<std::pair<std::string, std::string>>& variables) {
    test_support::Spawn spawn = test_support::program_in("film_fees", folder.path());
    spawn.environment.insert(spawn.environment.end(), variables.begin(), variables.end());
    spawn.terminal = test_support::TerminalSize{30, 80};
    return spawn;
}

TEST(FilmTitleEscapes, APseudoTerminalShowsTheModelsPicture) {
    Folder folder;
    screen::TextScreen model = model_picture(folder);
    ASSERT_NE(model.row_codes(1).find("Okno"), std::string_view::npos) << "the model shows the first title";

    PtyChild child(film_fees_in(
        folder, {{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}, {"DVANAST_KEYS", ""}, {"TMUX", ""}}));
    // The total (10 + 20 + ... + 60) is the last thing written before the key wait.
    ASSERT_TRUE(child.wait_until([](const VirtualTerminal& t) { return t.shows("210.0"); }));
    EXPECT_EQ(child.terminal().differences(model), "") << "at the key wait";
    child.type("x");
    EXPECT_EQ(child.wait_end(), (ChildEnd{true, 0}));
    EXPECT_EQ(child.terminal().differences(model), "") << "after the end";
    EXPECT_FALSE(child.terminal().alternate_screen_used());
    EXPECT_TRUE(child.terminal().cursor_visible());
}

// The films above and four titles of the high codes, 128 to 255: accented
// letters, box lines and corners (190, whose UTF-8 ends in 0x9b), shades.
std::string films_with_high_codes() {
    std::string with = films;
    for (int first = 128; first < 256; first += 32) {
        std::string title;
        for (int c = first; c < first + 32; ++c) title += static_cast<char>(c);
        with += title + ";Edo Vlkolinsky;1 0 1\r\n";
    }
    return with;
}

TEST(FilmTitleEscapes, OutsideUtf8ThePipeModePrintsAsciiAlone) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::optional<std::string>>> environment; // none: removed
        bool utf8;
    };
    const auto none = std::nullopt;
    const std::vector<Case> cases = {
        {"LC_ALL=C", {{"LC_ALL", "C"}, {"LANG", "C.UTF-8"}}, false},
        {"LANG=sk_SK.ISO-8859-2", {{"LC_ALL", none}, {"LC_CTYPE", none}, {"LANG", "sk_SK.ISO-8859-2"}}, false},
        {"no locale set", {{"LC_ALL", none}, {"LC_CTYPE", none}, {"LANG", none}}, false},
        {"LANG=C.UTF-8", {{"LC_ALL", none}, {"LC_CTYPE", none}, {"LANG", "C.UTF-8"}}, true},
    };
    for (const Case& c : cases) {
        Folder folder;
        folder.put("filmy.txt", films_with_high_codes());
        common::testing::ScratchFolder io("dvanast-escapes-io");
        io.put("keys", "x");
        test_support::Spawn spawn = test_support::program_in("film_fees", folder.path());
        spawn.input = test_support::Stream::file(io.path() / "keys");
        spawn.environment.insert(spawn.environment.end(), c.environment.begin(), c.environment.end());
        const auto ran = test_support::run_to_end(spawn);
        const std::string& out = ran.out();
        EXPECT_EQ(ran.end(), (test_support::ChildEnd{true, 0})) << c.what;
        ASSERT_NE(out.find("Honore Eda Vlkolinskeho za filmy:"), std::string::npos) << c.what;
        if (!c.utf8) {
            for (std::size_t i = 0; i < out.size(); ++i)
                ASSERT_LT(static_cast<unsigned char>(out[i]), 0x80) << c.what << ": byte " << i;
            continue;
        }
        EXPECT_NE(out.find("\u255b"), std::string::npos) << c.what << ": the glyph of 190 as UTF-8";
        for (std::size_t i = 0; i + 1 < out.size(); ++i) {
            const auto first = static_cast<unsigned char>(out[i]);
            const auto second = static_cast<unsigned char>(out[i + 1]);
            EXPECT_FALSE(first == 0xc2 && second >= 0x80 && second <= 0x9f)
                << c.what << ": a C1 character at byte " << i;
        }
    }
}

TEST(FilmTitleEscapes, OutsideUtf8ADumbTerminalShowsAsciiAlone) {
    Folder folder;
    folder.put("filmy.txt", films_with_high_codes());
    PtyChild child(film_fees_in(folder, {{"TERM", "dumb"}, {"LANG", "C"}, {"DVANAST_KEYS", ""}, {"TMUX", ""}}));
    ASSERT_TRUE(child.wait_until([](const VirtualTerminal& t) { return t.shows("so no screen is drawn"); }));
    child.type("x\n");
    EXPECT_EQ(child.wait_end(), (ChildEnd{true, 0}));
    EXPECT_TRUE(child.terminal().shows("Honore Eda Vlkolinskeho za filmy:"));
    for (int y = 1; y <= child.terminal().rows(); ++y)
        for (int x = 1; x <= child.terminal().columns(); ++x)
            EXPECT_LT(child.terminal().cell(x, y).ch, U'\x80') << "column " << x << ", row " << y;
}

// tmux, a terminal that keeps a title per pane, a name per window and a
// clipboard of buffers, driven on a socket of this test's own.
class Tmux {
public:
    Tmux() : socket_("dvanast-escapes-" + std::to_string(::getpid())) {}
    ~Tmux() { run("kill-server"); }

    // The tmux command's output; `ok` false when it failed.
    std::string run(const std::string& args, bool* ok = nullptr) const {
        const auto tmux = test_support::run_to_end(
            {.command = {"sh", "-c", "tmux -L " + socket_ + " -f /dev/null " + args}, .error = test_support::Stream::null()});
        if (ok) *ok = tmux.end() == test_support::ChildEnd{true, 0};
        return tmux.out();
    }
    std::string format(const std::string& f) const {
        std::string out = run("display-message -p -t dvanast '" + f + "'");
        if (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }
    bool wait_for(const std::function<bool()>& seen, int timeout_ms = 20000) const {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (std::chrono::steady_clock::now() < until) {
            if (seen()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return seen();
    }

private:
    std::string socket_;
};

std::string shell_quoted(const std::string& s) { return "'" + s + "'"; }

TEST(FilmTitleEscapes, TmuxKeepsItsTitleNameAndClipboard) {
    if (!screen::harness::have_tool("tmux")) GTEST_SKIP() << "no tmux";
    Folder folder;
    Tmux tmux;
    std::string raw = (folder.path() / "raw").string();
    std::string go = (folder.path() / "go").string();
    // The program starts once the pane's output is piped to a file, so none of it is missed.
    folder.put("start.sh", "while [ ! -e go ]; do sleep 0.02; done; exec " + std::string(DVANAST_BIN_DIR) +
                               "/film_fees\n");
    bool ok = false;
    tmux.run("new-session -d -s dvanast -n okno -x 80 -y 30 -c " + shell_quoted(folder.path().string()) + " sh start.sh",
             &ok);
    ASSERT_TRUE(ok) << "tmux did not start";
    tmux.run("set-option -g remain-on-exit on");
    tmux.run("set-option -g set-clipboard on");
    tmux.run("set-option -g allow-rename on");
    tmux.run("set-option -g automatic-rename off");
    tmux.run("select-pane -t dvanast -T nas-titul");
    tmux.run("pipe-pane -t dvanast -o " + shell_quoted("cat > " + raw));
    ASSERT_EQ(tmux.format("#{pane_title}"), "nas-titul");
    std::ofstream(go).put('\n');

    auto pane_shows = [&](const std::string& text) {
        return tmux.run("capture-pane -p -t dvanast").find(text) != std::string::npos;
    };
    ASSERT_TRUE(tmux.wait_for([&] { return pane_shows("210.0"); })) << tmux.run("capture-pane -p -t dvanast");
    EXPECT_EQ(tmux.format("#{pane_title}"), "nas-titul");
    EXPECT_EQ(tmux.format("#{window_name}"), "okno");
    tmux.run("send-keys -t dvanast x");
    // Its exit status is the pseudo-terminal test's; here filmy1.txt shows the end was reached.
    ASSERT_TRUE(tmux.wait_for([&] { return tmux.format("#{pane_dead}") == "1"; }));
    EXPECT_EQ(tmux.format("#{pane_title}"), "nas-titul");
    EXPECT_EQ(tmux.format("#{window_name}"), "okno");
    EXPECT_EQ(tmux.run("list-buffers"), "") << "nothing reached the clipboard";
    EXPECT_EQ(folder.get("filmy1.txt"), films.substr(0, films.find('\r')) + "\r\n") << "the run went to its end";

    // What went to the terminal: escape sequences only of the screen's own
    // kinds (CSI, and ESC 7 / ESC 8 around a present), no string commands
    // but the layer's own questions about the terminal's colours at the
    // start (a status string, a capability and its 16 colours asked for),
    // and no C1 code point among the UTF-8 characters.
    std::string bytes = folder.get("raw");
    ASSERT_FALSE(bytes.empty());
    std::vector<std::string> questions{"\x1bP$qm\x1b\\", "\x1bP+q636f6c6f7273\x1b\\"};
    for (int n = 0; n < 16; ++n) questions.push_back("\x1b]4;" + std::to_string(n) + ";?\x1b\\");
    for (const std::string& question : questions)
        for (std::size_t at = bytes.find(question); at != std::string::npos; at = bytes.find(question, at))
            bytes.erase(at, question.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        auto c = static_cast<unsigned char>(bytes[i]);
        if (c == 0x1b) {
            ASSERT_LT(i + 1, bytes.size());
            char next = bytes[i + 1];
            EXPECT_TRUE(next == '[' || next == '7' || next == '8' || next == '(' || next == '=' || next == '>')
                << "ESC " << next << " at byte " << i;
        }
        if (c == 0xc2 && i + 1 < bytes.size()) {
            auto second = static_cast<unsigned char>(bytes[i + 1]);
            EXPECT_FALSE(second >= 0x80 && second <= 0x9f) << "a C1 character at byte " << i;
        }
        EXPECT_FALSE(c >= 0x80 && c <= 0x9f && (i == 0 || static_cast<unsigned char>(bytes[i - 1]) < 0x80))
            << "a raw C1 byte at byte " << i;
    }
}

} // namespace
