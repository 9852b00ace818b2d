// The key-script reader of the scripted backend on any text. It either
// refuses the script with a message naming a line, or gives a timeline whose
// times never go back, whose keys are one code or 0 and a scan code, and
// whose snapshot names can be file names.
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_folder.h"
#include "screen/scripted/scripted_backend.h"
#include "screen/scripted/script.h"

using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    screen::Script script;
    try {
        script = screen::parse_script(text);
    } catch (const screen::ScriptError& e) {
        check(e.message.starts_with("key script line "), "a refusal that names no line");
        return 0;
    }
    check(script.start_fg >= 0 && script.start_fg <= 15 && script.start_bg >= 0 && script.start_bg <= 7,
          "start colours out of range");
    check(script.start_column >= 1 && script.start_column <= 80 && script.start_row >= 1 && script.start_row <= 25,
          "start position out of range");
    screen::Millis last = 0;
    for (const auto& e : script.events) {
        check(e.time >= last, "the timeline goes back");
        last = e.time;
        switch (e.kind) {
        case screen::ScriptEvent::Kind::keys:
            check(e.codes.size() == 1 || (e.codes.size() == 2 && e.codes[0] == '\0'), "a key of a bad shape");
            break;
        case screen::ScriptEvent::Kind::snapshot:
            check(!e.name.empty() && e.name[0] != '.' && e.name.find('/') == std::string::npos,
                  "a snapshot name that is no plain file name");
            break;
        case screen::ScriptEvent::Kind::ctrl_break:
            check(e.codes.empty(), "a break that carries keys");
            break;
        }
    }
    return 0;
}
