// end_masker, step by step. A step copies one character, one line end, or
// one try at "end" begun by an "e"; a character read while trying a match
// that is not part of it stays pending and begins the next step, so the
// second "e" of "eend" still starts a match.
#include "text_tools/end_masker.h"

#include "common/text_file.h"

namespace text_tools {

namespace {

class EndMasker {
public:
    void run() {
        open_files();
        while (copy_step()) {
        }
        close_files();
    }

private:
    // The source first, so a missing source leaves an existing copy untouched.
    void open_files() {
        source_.open_for_reading();
        copy_.create_for_writing();
    }

    // One step; false when the copy is complete.
    bool copy_step() {
        if (source_.at_end()) return false;
        if (source_.at_line_end()) {
            source_.skip_line();
            copy_.write_line_end();
            return true;
        }
        if (!pending_) ch_ = source_.read_char();
        if (ch_ != 'e') {
            copy_.write_char(ch_);
            pending_ = false;
            return true;
        }
        if (!try_match()) return false;
        write_pending_before_line_end();
        return true;
    }

    // ch is "e": reads on for "n" and "d". False when the source ran out
    // during the try, its letters written.
    bool try_match() {
        if (!source_.any_left()) {
            copy_.write_text("e");
            return false;
        }
        ch_ = source_.read_char();
        if (ch_ != 'n') {
            copy_.write_text("e");
            pending_ = true;
            return true;
        }
        if (!source_.any_left()) {
            copy_.write_text("en");
            return false;
        }
        ch_ = source_.read_char();
        if (ch_ == 'd') {
            copy_.write_text("***");
            pending_ = false;
        } else {
            copy_.write_text("en");
            pending_ = true;
        }
        return true;
    }

    // A pending character goes out before the line end (or the end) after it.
    void write_pending_before_line_end() {
        if (pending_ && source_.at_line_end()) {
            copy_.write_char(ch_);
            pending_ = false;
        }
    }

    void close_files() {
        source_.close();
        copy_.close();
    }

    common::TextFile source_{source_name};
    common::TextFile copy_{copy_name};
    unsigned char ch_ = 0;
    bool pending_ = false;
};

} // namespace

void end_masker() { EndMasker().run(); }

} // namespace text_tools
