// Snapshot files. Every file is written whole (whole_file.h) and its close
// checked, so a full disk shows as an error and never as a short picture,
// and a link at a snapshot's name is replaced, never followed.
#include "screen/scripted/snapshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "screen/model/cp437.h"
#include "screen/model/pictures.h"
#include "screen/scripted/png.h"
#include "screen/scripted/whole_file.h"

namespace screen {

namespace {

SnapshotFailure failure(const std::string& path, int code) { return {code, path + ": " + std::strerror(code)}; }

// None when the file now holds `content`, else what failed.
std::optional<SnapshotFailure> write_file(const std::string& path, const std::string& content) {
    const int error = write_whole_file(path, content);
    if (error == 0) return std::nullopt;
    return failure(path, error);
}

} // namespace

// Each cell becomes one code point, not one byte: code 219 takes three bytes in UTF-8, so a line
// of 80 characters can be longer than 80 bytes.
std::string snapshot_text(const TextScreen& text) {
    std::string out;
    for (int y = 1; y <= TextScreen::rows; ++y) {
        for (int x = 1; x <= TextScreen::columns; ++x) out += cp437_utf8(text.at(x, y).ch);
        out += '\n';
    }
    return out;
}

std::string snapshot_colours(const TextScreen& text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (int y = 1; y <= TextScreen::rows; ++y) {
        for (int x = 1; x <= TextScreen::columns; ++x) {
            // The mask keeps the index within the 16 digits; ink 14 on paper 1 gives "E1".
            out += hex[text.at(x, y).fg & 15];
            out += hex[text.at(x, y).bg & 15];
        }
        out += '\n';
    }
    return out;
}

// Cursor and colours are those of the text screen even when the mode is graphics.
std::string snapshot_json(const TextScreen& text, bool graphics, const SnapshotMoment& when) {
    std::string out = "{\"time_ms\":" + std::to_string(when.time_ms) + ",\"mode\":\"" +
                      (graphics ? "graphics" : "text") + "\",\"cursor\":[" + std::to_string(text.cursor_x()) +
                      "," + std::to_string(text.cursor_y()) + "],\"fg\":" + std::to_string(text.text_colour()) +
                      ",\"bg\":" + std::to_string(text.background_colour());
    // Tests for presence, not value, so an exit status of 0 is still written.
    if (when.exit) out += ",\"exit\":" + std::to_string(*when.exit);
    return out + "}\n";
}

// Stops at the first failure and returns it; files of this snapshot written before that stay in
// the folder.
std::optional<SnapshotFailure> write_snapshot(const std::string& dir, const std::string& name, const TextScreen& text,
                                              const Framebuffer* graphics, const SnapshotMoment& when) {
    std::error_code ec;
    // A folder that already exists is no error here, so later snapshots of a run can use the same
    // one.
    std::filesystem::create_directories(dir, ec);
    if (ec) return SnapshotFailure{ec.value(), dir + ": " + ec.message()};
    std::string base = (std::filesystem::path(dir) / name).string();
    // All three contents are built before the first file is written.
    for (auto [ext, content] : {std::pair{".txt", snapshot_text(text)}, std::pair{".colours", snapshot_colours(text)},
                                std::pair{".json", snapshot_json(text, graphics != nullptr, when)}})
        if (auto e = write_file(base + ext, content)) return e;
    // Follows the screen on show: a null `graphics` gives the text screen's picture, 640 by 400,
    // else the framebuffer's, 640 by 480.
    const std::optional<std::string> png = encode_png(graphics ? render_framebuffer(*graphics) : render_text_screen(text));
    // The encoder gives no system code of its own, so EINVAL is reported to keep the code
    // non-zero.
    if (!png) return SnapshotFailure{EINVAL, base + ".png: the picture could not be encoded"};
    return write_file(base + ".png", *png);
}

} // namespace screen
