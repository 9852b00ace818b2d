// Snapshot files. Every file is written whole and its close checked, so a
// full disk shows as an error and never as a short picture.
#include "screen/scripted/snapshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "screen/model/cp437.h"
#include "screen/model/pictures.h"
#include "screen/scripted/png.h"

namespace screen {

namespace {

// "" when the file now holds `content`, else the reason.
std::string write_file(const std::string& path, const std::string& content) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return path + ": " + std::strerror(errno);
    int err = 0;
    if (std::fwrite(content.data(), 1, content.size(), f) != content.size()) err = errno != 0 ? errno : EIO;
    // fclose flushes: a write that fails only there is caught here.
    if (std::fclose(f) != 0 && err == 0) err = errno != 0 ? errno : EIO;
    return err == 0 ? std::string{} : path + ": " + std::strerror(err);
}

} // namespace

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
            out += hex[text.at(x, y).fg & 15];
            out += hex[text.at(x, y).bg & 15];
        }
        out += '\n';
    }
    return out;
}

std::string snapshot_json(const TextScreen& text, bool graphics, const SnapshotMoment& when) {
    std::string out = "{\"time_ms\":" + std::to_string(when.time_ms) + ",\"mode\":\"" +
                      (graphics ? "graphics" : "text") + "\",\"cursor\":[" + std::to_string(text.cursor_x()) +
                      "," + std::to_string(text.cursor_y()) + "],\"fg\":" + std::to_string(text.text_colour()) +
                      ",\"bg\":" + std::to_string(text.background_colour());
    if (when.exit) out += ",\"exit\":" + std::to_string(*when.exit);
    return out + "}\n";
}

std::string write_snapshot(const std::string& dir, const std::string& name, const TextScreen& text,
                           const Framebuffer* graphics, const SnapshotMoment& when) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return dir + ": " + ec.message();
    std::string base = (std::filesystem::path(dir) / name).string();
    for (auto [ext, content] : {std::pair{".txt", snapshot_text(text)}, std::pair{".colours", snapshot_colours(text)},
                                std::pair{".json", snapshot_json(text, graphics != nullptr, when)}})
        if (auto e = write_file(base + ext, content); !e.empty()) return e;
    Image picture = graphics ? render_framebuffer(*graphics) : render_text_screen(text);
    errno = 0;
    if (!write_png(base + ".png", picture)) return base + ".png: " + std::strerror(errno != 0 ? errno : EIO);
    return {};
}

} // namespace screen
