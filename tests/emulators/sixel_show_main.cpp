// sixel_show: a test tool run inside a terminal emulator. It asks the
// terminal for its room in pixels, shows the surveys' pictures named on
// its command line one after another as our sixels, scaled to that room,
// and writes what it found to a report file for the test to read.
//
//   sixel_show REPORT [--black drawn] [--registers rgb] PICTURE...
//
// The room: the cell size from CSI 16 t where the terminal answers it,
// else from XTSMGRAPHICS (CSI ? 2 ; 1 ; 0 S: the text area in pixels)
// divided by the rows and columns, else from TIOCGWINSZ's pixel fields.
// The picture gets every column and all rows but the last, which stays
// for the cursor, so that neither xterm nor mlterm scrolls it. Each
// picture goes at the top left of a cleared screen; 'n' shows the next,
// 'q' ends. The report's lines: the replies to each query (escaped), then
// "cell CWxCH", "room WxH", "picture WxH", "shown N BYTES" per picture
// and "end" at the end.
#include "screen/pixels/picture_scale.h"
#include "screen/pixels/sixel.h"
#include "tests/emulators/survey_pictures.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

void write_all(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(1, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Bytes from the terminal: at least one, or none when `ms` pass first.
std::string read_some(int ms) {
    pollfd p{0, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return "";
    char buf[256];
    const ssize_t n = ::read(0, buf, sizeof buf);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : "";
}

// A query's answer: the query is followed by the primary device
// attributes query, which every terminal answers, so that a query it
// ignores costs no timeout. The attributes' own answer is cut off, except
// for the empty query, whose answer it is.
std::string ask(const std::string& query) {
    write_all(query + "\x1b[c");
    const std::regex attributes("\\x1b\\[\\?[0-9;]*c");
    std::string got;
    std::smatch m;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!std::regex_search(got, m, attributes) && std::chrono::steady_clock::now() < end) got += read_some(100);
    if (m.empty()) return got;
    return query.empty() ? m.str() : got.substr(0, static_cast<std::size_t>(m.position()));
}

std::string escaped(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        if (c == 0x1b)
            out += "\\e";
        else if (c < 0x20 || c >= 0x7f) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else
            out += static_cast<char>(c);
    }
    return out;
}

bool match(const std::string& s, const char* pattern, int& a, int& b) {
    std::smatch m;
    if (!std::regex_search(s, m, std::regex(pattern))) return false;
    a = std::stoi(m[1]);
    b = std::stoi(m[2]);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: sixel_show REPORT [--black drawn] [--registers rgb] PICTURE...\n");
        return 2;
    }
    std::ofstream report(argv[1]);
    screen::pixels::SixelOptions options;
    std::vector<std::string> names;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--black" && i + 1 < argc) {
            options.black = std::string(argv[++i]) == "drawn" ? screen::pixels::SixelBlack::drawn
                                                              : screen::pixels::SixelBlack::background;
        } else if (arg == "--registers" && i + 1 < argc) {
            options.registers = std::string(argv[++i]) == "rgb" ? screen::pixels::SixelRegisters::rgb_8bit
                                                                : screen::pixels::SixelRegisters::percent;
        } else {
            names.push_back(arg);
        }
    }

    termios saved{};
    if (::tcgetattr(0, &saved) != 0) return 3;
    termios raw = saved;
    ::cfmakeraw(&raw);
    ::tcsetattr(0, TCSANOW, &raw);

    winsize ws{};
    ::ioctl(1, TIOCGWINSZ, &ws);
    report << "TIOCGWINSZ " << ws.ws_row << " rows " << ws.ws_col << " columns " << ws.ws_xpixel << "x" << ws.ws_ypixel
           << "\n";
    const std::string da1 = ask("");
    const std::string geometry = ask("\x1b[?2;1;0S");
    const std::string registers = ask("\x1b[?1;1;0S");
    const std::string window_px = ask("\x1b[14t"), cell_px = ask("\x1b[16t"), cells = ask("\x1b[18t");
    const std::string sgr = ask("\x1b[38;2;170;85;0m\x1bP$qm\x1b\\");
    write_all("\x1b[0m");
    const std::string tcap = ask("\x1bP+q524742\x1b\\") + ask("\x1bP+q5463\x1b\\") + ask("\x1bP+q636f6c6f7273\x1b\\");
    report << "DA1 " << escaped(da1) << "\nXTSMGRAPHICS geometry " << escaped(geometry) << "\nXTSMGRAPHICS registers "
           << escaped(registers) << "\nCSI 14 t " << escaped(window_px) << "\nCSI 16 t " << escaped(cell_px)
           << "\nCSI 18 t " << escaped(cells) << "\nDECRQSS m " << escaped(sgr) << "\nXTGETTCAP " << escaped(tcap) << "\n";

    int cw = 0, ch = 0, w = 0, h = 0;
    if (match(cell_px, "\\x1b\\[6;(\\d+);(\\d+)t", ch, cw)) {
    } else if (match(geometry, "\\x1b\\[\\?2;0;(\\d+);(\\d+)S", w, h) && ws.ws_col > 0 && ws.ws_row > 0) {
        cw = w / ws.ws_col;
        ch = h / ws.ws_row;
    } else if (ws.ws_col > 0 && ws.ws_row > 0) {
        cw = ws.ws_xpixel / ws.ws_col;
        ch = ws.ws_ypixel / ws.ws_row;
    }
    const int room_width = cw * ws.ws_col, room_height = ch * (ws.ws_row - 1);
    const screen::pixels::Size size = screen::pixels::fit_size(640, 480, room_width, room_height);
    report << "cell " << cw << "x" << ch << "\nroom " << room_width << "x" << room_height << "\npicture " << size.width << "x"
           << size.height << std::endl;

    int status = 0;
    for (std::size_t i = 0; i < names.size() && size.width > 0; ++i) {
        const std::optional<screen::Framebuffer> fb = emulators::survey_picture(names[i]);
        if (!fb) {
            report << "no picture " << names[i] << std::endl;
            status = 2;
            break;
        }
        const std::string sixel = screen::pixels::encode_sixel(
            screen::pixels::scale_picture(screen::pixels::picture_of(*fb), size.width, size.height), options);
        write_all("\x1b[?25l\x1b[H\x1b[2J" + sixel + "\x1b[" + std::to_string(ws.ws_row) + ";1H");
        report << "shown " << i + 1 << " " << sixel.size() << std::endl;
        // Keys: 'n' the next picture, 'q' the end; other bytes (late answers) are passed over.
        std::string key;
        for (;;) {
            key = read_some(60'000);
            if (key.empty() || key.find_first_of("nq") != std::string::npos) break;
        }
        if (key.empty() || key.find('q') != std::string::npos) break;
    }
    write_all("\x1b[?25h");
    ::tcsetattr(0, TCSANOW, &saved);
    report << "end" << std::endl;
    return report ? status : 1;
}
