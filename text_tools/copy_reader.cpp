// copy_reader. The first line is read and left unused; "oci" then goes at
// the end of the file, opened anew for appending, so that nothing the copy
// holds is lost. Appending writes a copy of the file with "oci" at its end,
// which replaces the file at the close: a run that fails (a full disk) or is
// broken off leaves the file as it was, and never half an "oci".
#include "text_tools/copy_reader.h"

#include "common/short_string.h"
#include "common/text_file.h"
#include "text_tools/end_masker.h"

namespace text_tools {

namespace {

class CopyReader {
public:
    void run() {
        open_copy();
        read_first_line();
        put_oci();
        close_copy();
    }

private:
    void open_copy() { copy_.open_for_reading(); }

    // Up to the first 13 or 26 or the end of the file, at most 255 characters.
    void read_first_line() { copy_.read_line(line_); }

    // The file is open for reading only; it is closed and opened again at its end.
    void put_oci() {
        copy_.close();
        copy_.open_for_appending();
        copy_.write_text("oci");
    }

    void close_copy() { copy_.close(); }

    common::TextFile copy_{copy_name};
    common::ShortString<255> line_;
};

} // namespace

void copy_reader() { CopyReader().run(); }

} // namespace text_tools
