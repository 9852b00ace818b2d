// The picture in the terminal through its lifecycle, read back by a
// terminal in memory: a picture below the text drawn once and again when
// the terminal lost it, from what the last show had (not from what the
// program changed since); a picture over the text lifting it into the
// scrollback and leaving what was written behind it below it at the end;
// no room: nothing drawn but the notice, and the rows at the end, and
// what was shown then drawn once the room comes; what the
// terminal has learnt anew drawing the text again; a window left to itself.
#include "screen/terminal/picture.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "screen/core/sequences.h"
#include "screen/testing/vterm_harness.h"

namespace screen {
namespace {

using harness::VirtualTerminal;

// A file that takes what the picture writes, read back piece by piece.
class Written {
public:
    Written() : file_(std::tmpfile()) {}
    ~Written() { std::fclose(file_); }
    Written(const Written&) = delete;
    Written& operator=(const Written&) = delete;
    int fd() const { return fileno(file_); }
    // What was written since the last take.
    std::string take() {
        std::string out;
        char buf[4096];
        for (ssize_t n; (n = pread(fd(), buf, sizeof buf, offset_)) > 0; offset_ += n) out.append(buf, static_cast<std::size_t>(n));
        return out;
    }

private:
    std::FILE* file_;
    off_t offset_ = 0;
};

// A view in the terminal's pixels that writes a word where its picture
// goes: "PIC" and how many shows it made, with the colour of the
// framebuffer's first pixel.
class WordView final : public GraphicsView {
public:
    WordView(PixelTerminal& terminal, int row, bool covers) : terminal_(terminal), row_(row), covers_(covers) {}
    int shows = 0, changes = 0, finishes = 0;
    int first_pixel = -1; // of the last show
    void show(const Framebuffer& fb) override {
        ++shows;
        first_pixel = fb.pixels()[0];
        terminal_.write(sequences::cursor_to(row_, 1) + "PIC" + std::to_string(shows));
    }
    void terminal_changed() override { ++changes; }
    bool covers_text() const override { return covers_; }
    bool has_own_keys() const override { return false; }
    ViewKeys take_keys(int) override { return {}; }
    void finish() override {
        ++finishes;
        terminal_.write(sequences::cursor_to(row_ + 1, 1));
    }

private:
    PixelTerminal& terminal_;
    int row_;
    bool covers_;
};

TerminalTraits terminal(int columns, int rows, ColourDepth colours = ColourDepth::direct) {
    TerminalTraits t;
    t.columns = columns;
    t.rows = rows;
    t.colours = colours;
    t.erases_in_colour = true; // as xterm
    return t;
}

TEST(TerminalPicture, APictureBelowTheTextIsDrawnOnceAndAgainWhenLost) {
    Written out;
    VirtualTerminal vt(40, 80);
    TerminalPicture picture(out.fd(), terminal(80, 40));
    auto owned = std::make_unique<WordView>(picture, 26, false);
    WordView& view = *owned;
    picture.open(std::move(owned));
    TextScreen text;
    text.write("Mapa");
    Framebuffer fb;
    fb.set_pixel(0, 0, 5);

    picture.show(Frame{text, &fb});
    vt.feed(out.take());
    EXPECT_EQ(vt.differences(text), "");
    EXPECT_EQ(vt.row_text(26).substr(0, 4), "PIC1");
    EXPECT_FALSE(vt.cursor_visible()) << "no cursor over a picture";
    picture.show(Frame{text, &fb});
    EXPECT_EQ(out.take().find("Mapa"), std::string::npos) << "nothing changed, nothing drawn again";
    EXPECT_EQ(view.shows, 1);

    // The program changes both screens, and the terminal loses its picture
    // before the next show: it gets back what the last show had.
    const TextScreen shown = text;
    text.write(" a more");
    fb.set_pixel(0, 0, 9);
    vt.feed(std::string(sequences::clear_screen));
    picture.redraw();
    vt.feed(out.take());
    EXPECT_EQ(vt.differences(shown), "");
    EXPECT_EQ(view.shows, 2);
    EXPECT_EQ(view.first_pixel, 5);
    EXPECT_GE(view.changes, 1) << "laid out anew";
    EXPECT_FALSE(vt.cursor_visible());
}

TEST(TerminalPicture, APictureOverTheTextLiftsItAndLeavesWhatWasWrittenBehindBelowIt) {
    Written out;
    VirtualTerminal vt(25, 80);
    TerminalPicture picture(out.fd(), terminal(80, 25));
    TextScreen text;
    text.write("Mapa\r\n");
    picture.show(Frame{text, nullptr});
    picture.open(std::make_unique<WordView>(picture, 1, true));
    Framebuffer fb;
    picture.show(Frame{text, &fb});
    vt.feed(out.take());
    ASSERT_FALSE(vt.scrollback().empty());
    EXPECT_EQ(vt.scrollback().front().substr(0, 4), "Mapa") << "the text went up into the scrollback";
    EXPECT_EQ(vt.row_text(1).substr(0, 4), "PIC1");

    text.write("^C\r\n"); // behind the picture
    picture.show(Frame{text, &fb});
    vt.feed(out.take());
    EXPECT_FALSE(vt.shows("^C")) << "the text is not drawn over the picture";
    picture.finish(Frame{text, &fb});
    const std::string last = out.take();
    vt.feed(last);
    EXPECT_TRUE(vt.shows("^C")) << "what was written behind comes below";
    EXPECT_EQ(last.find("Mapa"), std::string::npos) << "only the rows written behind it";
    EXPECT_EQ(vt.row_text(1).substr(0, 4), "PIC1") << "the picture stays";
}

TEST(TerminalPicture, WithoutRoomNothingIsDrawnButTheNoticeAndAtTheEndTheRows) {
    Written out;
    VirtualTerminal vt(20, 60);
    TerminalPicture picture(out.fd(), terminal(60, 20));
    EXPECT_FALSE(picture.room());
    TextScreen text;
    text.write("Ostrovy");
    picture.show(Frame{text, nullptr});
    EXPECT_EQ(out.take(), "");
    picture.show_notice();
    vt.feed(out.take());
    EXPECT_TRUE(vt.shows("80x25 needed, now 60x20.")) << vt.row_text(10);
    picture.finish(Frame{text, nullptr});
    vt.feed(out.take());
    EXPECT_FALSE(vt.shows("too small"));
    // 25 rows of 80 columns wrapped at 60: the first went up into the scrollback.
    ASSERT_FALSE(vt.scrollback().empty());
    EXPECT_EQ(vt.scrollback().front().substr(0, 7), "Ostrovy");
}

TEST(TerminalPicture, WhatWasShownWithoutRoomComesWithTheRoom) {
    Written out;
    VirtualTerminal vt(40, 80);
    TerminalPicture picture(out.fd(), terminal(60, 20));
    auto owned = std::make_unique<WordView>(picture, 26, false);
    WordView& view = *owned;
    picture.open(std::move(owned));
    TextScreen text;
    text.write("Graf");
    Framebuffer fb;
    fb.set_pixel(0, 0, 5);
    picture.show(Frame{text, &fb});
    EXPECT_EQ(view.shows, 0);
    // The terminal grows while the program waits: both screens come.
    picture.set_traits(terminal(80, 40));
    picture.redraw();
    vt.feed(out.take());
    EXPECT_EQ(vt.differences(text), "");
    EXPECT_EQ(view.shows, 1);
    EXPECT_EQ(view.first_pixel, 5);
}

TEST(TerminalPicture, WhatTheTerminalTurnsOutToHaveDrawsTheTextAgain) {
    Written out;
    VirtualTerminal vt(40, 80);
    TerminalPicture picture(out.fd(), terminal(80, 40, ColourDepth::ansi16));
    auto owned = std::make_unique<WordView>(picture, 26, false);
    WordView& view = *owned;
    picture.open(std::move(owned));
    TextScreen text;
    text.set_text_colour(6);
    text.write("ram");
    Framebuffer fb;
    picture.show(Frame{text, &fb});
    vt.feed(out.take());
    EXPECT_EQ(vt.cell(1, 1).palette_fg, 3) << "the terminal's own brown";
    picture.refresh();
    EXPECT_EQ(out.take(), "") << "nothing learnt, nothing drawn";

    picture.set_traits(terminal(80, 40, ColourDepth::direct));
    picture.refresh();
    vt.feed(out.take());
    EXPECT_EQ(vt.cell(1, 1).palette_fg, -1);
    EXPECT_EQ(vt.cell(1, 1).fg, 6) << "the exact brown";
    EXPECT_EQ(view.shows, 2) << "the clear took the picture below with it";
}

// A window: it shows what it is given and closes at the end.
class Window final : public GraphicsView {
public:
    int shows = 0, finishes = 0;
    void show(const Framebuffer&) override { ++shows; }
    bool has_own_keys() const override { return true; }
    ViewKeys take_keys(int) override { return {}; }
    void finish() override { ++finishes; }
};

TEST(TerminalPicture, AWindowLooksAfterItselfAndTheTextStaysInTheTerminal) {
    Written out;
    VirtualTerminal vt(30, 80);
    TerminalPicture picture(out.fd(), terminal(80, 30));
    auto owned = std::make_unique<Window>();
    Window& window = *owned;
    picture.open(std::move(owned));
    EXPECT_EQ(picture.window(), &window);
    TextScreen text;
    text.write("Graf");
    Framebuffer fb;
    picture.show(Frame{text, &fb});
    picture.redraw();
    EXPECT_EQ(window.shows, 1) << "a window draws itself again";
    picture.finish(Frame{text, &fb});
    vt.feed(out.take());
    EXPECT_EQ(window.finishes, 1);
    EXPECT_EQ(vt.differences(text), "");
    EXPECT_TRUE(vt.cursor_visible());
    EXPECT_EQ(vt.cursor().second, 26) << "below the 25 rows";
}

} // namespace
} // namespace screen
