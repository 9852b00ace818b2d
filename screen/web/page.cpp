// The calls into the page object (web/program.js). Every function here is a
// small piece of JavaScript; the waits are async and suspend the program
// (Asyncify), the rest return at once.
#include "screen/web/page.h"

#include <emscripten.h>

#include <cmath>
#include <cstdint>
#include <string_view>

namespace {

EM_JS(void, page_show_picture, (const std::uint8_t* rgb, int width, int height), {
    Module.page.showPicture(HEAPU8.subarray(rgb, rgb + width * height * 3), width, height);
});
EM_JS(void, page_show_cursor, (int column, int row, int ink), {
    Module.page.showCursor(column, row, ink);
});
EM_JS(void, page_show_text, (const char* rows), { Module.page.showText(UTF8ToString(rows)); });
EM_JS(double, page_now, (), { return performance.now(); });
EM_ASYNC_JS(int, page_wait_for_input, (double deadline), {
    return (await Module.page.waitForInput(deadline)) ? 1 : 0;
});
EM_ASYNC_JS(void, page_sleep_until, (double deadline), { await Module.page.sleepUntil(deadline); });
EM_ASYNC_JS(void, page_give_turn, (), { await Module.page.giveTurn(); });
// As many of the keys that arrived as fit into `size` bytes, each token
// ended by a line feed (a token holds none); the rest stay for the next call.
// Returns the bytes written. A token too long for the whole buffer is no
// key of any program's: it is dropped, so that it cannot hold up the others.
EM_JS(int, page_take_keys, (char* buffer, int size), {
    let text = "";
    for (const key of [...Module.page.peekKeys()]) {
        const more = text + key + "\n";
        if (lengthBytesUTF8(more) >= size) {
            if (text === "") Module.page.dropKey();
            break;
        }
        text = more;
        Module.page.dropKey();
    }
    return stringToUTF8(text, buffer, size);
});
EM_JS(int, page_take_break, (), { return Module.page.takeBreak() ? 1 : 0; });
EM_JS(double, page_time_of_day, (), {
    const d = new Date();
    const seconds = (d.getHours() * 60 + d.getMinutes()) * 60 + d.getSeconds();
    return seconds * 100 + Math.floor(d.getMilliseconds() / 10);
});
EM_JS(int, page_key_script_size, (), { return lengthBytesUTF8(Module.page.keyScript || ""); });
EM_JS(void, page_key_script, (char* buffer, int size), {
    stringToUTF8(Module.page.keyScript || "", buffer, size);
});
EM_JS(double, page_replay_speed, (), { return Module.page.replaySpeed || 0; });
EM_JS(void, page_report_end, (int status, const char* message), {
    Module.page.reportEnd(status, UTF8ToString(message));
});
EM_JS(int, page_program_name_size, (), { return lengthBytesUTF8(Module.page.program || ""); });
EM_JS(void, page_program_name, (char* buffer, int size), { stringToUTF8(Module.page.program || "", buffer, size); });
// The script's bytes are UTF-8 (a key script's tokens are ASCII): `kept`
// counts characters as well as bytes.
EM_JS(void, page_recorded, (double kept, const char* rest, int size), {
    Module.page.recorded(kept, UTF8ToString(rest, size));
});

} // namespace

namespace screen::web {

void show_picture(const Image& picture) {
    page_show_picture(picture.rgb.data(), picture.width, picture.height);
}
void show_cursor(int column, int row, int ink) { page_show_cursor(column, row, ink); }
void show_text(const std::string& rows) { page_show_text(rows.c_str()); }

double now_ms() { return page_now(); }
bool wait_for_input(double deadline_ms) { return page_wait_for_input(deadline_ms) != 0; }
void sleep_until(double deadline_ms) { page_sleep_until(deadline_ms); }
void give_turn() { page_give_turn(); }

std::vector<std::string> take_keys() {
    std::vector<std::string> keys;
    char buffer[1024];
    for (int n; (n = page_take_keys(buffer, sizeof buffer)) > 0;) {
        std::string_view text(buffer, static_cast<std::size_t>(n));
        for (std::size_t start = 0, end; (end = text.find('\n', start)) != text.npos; start = end + 1)
            keys.emplace_back(text.substr(start, end - start));
    }
    return keys;
}

bool take_break() { return page_take_break() != 0; }

common::TimeOfDay time_of_day() {
    auto h = static_cast<long long>(page_time_of_day());
    return common::TimeOfDay{static_cast<int>(h / 360000), static_cast<int>(h / 6000 % 60),
                             static_cast<int>(h / 100 % 60), static_cast<int>(h % 100)};
}

std::string key_script() {
    std::string script(static_cast<std::size_t>(page_key_script_size()) + 1, '\0');
    page_key_script(script.data(), static_cast<int>(script.size()));
    script.pop_back();
    return script;
}

double replay_speed() {
    double s = page_replay_speed();
    return std::isfinite(s) && s > 0 ? s : 0;
}

void report_end(int status, const std::string& message) { page_report_end(status, message.c_str()); }

std::string program_name() {
    std::string name(static_cast<std::size_t>(page_program_name_size()) + 1, '\0');
    page_program_name(name.data(), static_cast<int>(name.size()));
    name.pop_back();
    return name;
}

void recorded(std::size_t kept, std::string_view rest) {
    page_recorded(static_cast<double>(kept), rest.data(), static_cast<int>(rest.size()));
}

} // namespace screen::web
