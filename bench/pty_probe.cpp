// pty_probe: one program run as it runs in a real terminal, for the
// whole-process figures of scripts/measure. The program is started on a new
// pseudo-terminal; the probe reads everything it writes, types keys into it
// and notes, at each mark of its plan, the time, the bytes and presents
// written so far and the CPU time the program has used.
//
//   pty_probe [-r ROWS] [-c COLUMNS] [-e NAME=VALUE]... [-s | -x] PLAN PROGRAM [ARGS...]
//
// PLAN is steps separated by ';':
//   presents N   read until N presents have ended (each ends with the
//                synchronized-output end, ESC [ ? 2026 l)
//   text T       read until the output holds T (UTF-8, as written)
//   count N T    read until the output holds T N times (a present of a few
//                cells is not wrapped, so a line of star_wave is its star)
//   idle MS      read for MS milliseconds
//   key K        type K (\r, \n, \e and \xHH are understood)
//   signal S     send signal number S
//   mark NAME    print: mark NAME <ms> <bytes> <presents> <cpu ms> <wake-ups>,
//                where ms is the time of the last output read, counted from
//                the start of the program, and wake-ups are the times any of
//                its threads went to sleep and was woken (voluntary context
//                switches)
//   end          read until the program ends, then print:
//                end <status> <peak resident KiB> <cpu ms> <ms from the last output to the end>
// The peak is the program's own high-water mark (VmHWM), looked at while it
// runs; a program that ended before the first look gets the rusage figure,
// which also counts the probe's memory the child had before its exec.
// A step that waits gives up after 60 seconds with status 2.
// As every terminal does, the probe answers the primary device attributes
// question (ESC [ c), as a VT100 would; it answers no other question, so a
// program that asks more goes on without knowing. With -s it answers
// nothing at all, as a terminal that answers no question; with -x it also
// reads colours back as xterm does (the two DECRQSS questions of SGR, a
// 24-bit colour and a 256-colour one, in this order).
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view present_end = "\x1b[?2026l";
constexpr int give_up_ms = 60'000;

struct Probe {
    int master = -1;
    pid_t pid = -1;
    Clock::time_point start;
    Clock::time_point last_output;
    std::string output;
    long long presents = 0;
    std::size_t scanned = 0; // output searched for present ends so far
    std::size_t asked = 0;   // output searched for the device attributes question so far
    std::size_t asked_sgr = 0; // ... and for the questions of SGR
    int sgr_answers = 0;
    enum class Answers { vt100, none, xterm } answers = Answers::vt100;
    Clock::time_point ended_at;
    bool ended = false;
    int status = 0;
    rusage usage{};
    long peak_kib = 0; // the program's VmHWM as last looked at
    Clock::time_point last_look{};

    // The program's high-water mark of resident memory, looked at most every 10 ms.
    void look_at_memory() {
        const auto now = Clock::now();
        if (ended || now - last_look < std::chrono::milliseconds(10)) return;
        last_look = now;
        std::ifstream f("/proc/" + std::to_string(pid) + "/status");
        for (std::string line; std::getline(f, line);) {
            // Before its exec the child is still the probe: not the program's memory.
            if (line.starts_with("Name:") && line.find("pty_probe") != std::string::npos) return;
            if (line.starts_with("VmHWM:")) peak_kib = std::max(peak_kib, std::atol(line.c_str() + 6));
        }
    }

    double ms(Clock::time_point t) const { return std::chrono::duration<double, std::milli>(t - start).count(); }

    // Reads what is there within wait_ms; false once the program is gone.
    bool pump(int wait_ms) {
        look_at_memory();
        pollfd p{master, POLLIN, 0};
        int r = poll(&p, 1, wait_ms);
        if (r <= 0) return true;
        char buf[65536];
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) return errno == EINTR || errno == EAGAIN;
        last_output = Clock::now();
        output.append(buf, static_cast<std::size_t>(n));
        if (answers == Answers::xterm) {
            static constexpr std::string_view read_backs[] = {"\x1bP1$r0;38:2::1:2:3m\x1b\\", "\x1bP1$r0;38:5:123m\x1b\\"};
            for (std::size_t at; (at = output.find("\x1bP$qm\x1b\\", asked_sgr)) != std::string::npos; asked_sgr = at + 7) {
                const std::string_view back = read_backs[std::min(sgr_answers++, 1)];
                (void)!write(master, back.data(), back.size());
            }
            if (output.size() >= 7) asked_sgr = std::max(asked_sgr, output.size() - 6);
        }
        for (std::size_t at; (at = output.find("\x1b[c", asked)) != std::string::npos; asked = at + 3)
            if (answers != Answers::none) (void)!write(master, "\x1b[?1;2c", 7);
        if (output.size() >= 3) asked = std::max(asked, output.size() - 2);
        for (std::size_t at; (at = output.find(present_end, scanned)) != std::string::npos;) {
            ++presents;
            scanned = at + present_end.size();
        }
        if (output.size() >= present_end.size()) scanned = std::max(scanned, output.size() - present_end.size() + 1);
        return true;
    }

    // CPU time of every thread of the running program, from the scheduler's
    // own count (nanoseconds), or from the rusage once it has ended.
    double cpu_ms() const {
        if (ended) return tv_ms(usage.ru_utime) + tv_ms(usage.ru_stime);
        double total = 0;
        std::error_code ec;
        for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
            std::ifstream f(task.path() / "schedstat");
            long long ns = 0;
            if (f >> ns) total += static_cast<double>(ns) / 1e6;
        }
        return total;
    }

    // How often `text` stands in the output so far.
    long long occurrences(const std::string& text) const {
        long long n = 0;
        for (std::size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + text.size())) ++n;
        return n;
    }

    // The voluntary context switches of every thread of the running program.
    long long wakeups() const {
        long long total = 0;
        std::error_code ec;
        for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
            std::ifstream f(task.path() / "status");
            for (std::string line; std::getline(f, line);)
                if (line.starts_with("voluntary_ctxt_switches:")) total += std::atoll(line.c_str() + 24);
        }
        return total;
    }

    static double tv_ms(const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; }

    bool reap(int options) {
        int st = 0;
        pid_t r = wait4(pid, &st, options, &usage);
        if (r != pid) return false;
        ended = true;
        ended_at = Clock::now();
        status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        return true;
    }
};

std::string unescape(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        char c = s[++i];
        if (c == 'r') out += '\r';
        else if (c == 'n') out += '\n';
        else if (c == 'e') out += '\x1b';
        else if (c == 'x' && i + 2 < s.size()) {
            out += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else out += c;
    }
    return out;
}

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "pty_probe: %s\n", why.c_str());
    std::exit(2);
}

template <class Done> void read_until(Probe& p, Done done, const std::string& what) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(give_up_ms);
    while (!done()) {
        if (p.ended || Clock::now() > deadline) fail("gave up waiting for " + what);
        p.pump(50);
        if (!p.ended) p.reap(WNOHANG);
    }
}

void run_step(Probe& p, const std::string& step) {
    std::string verb = step.substr(0, step.find(' '));
    std::string arg = step.size() > verb.size() ? step.substr(verb.size() + 1) : "";
    if (verb == "presents") {
        long long n = std::stoll(arg);
        read_until(p, [&] { return p.presents >= n; }, step);
    } else if (verb == "count") {
        const std::size_t space = arg.find(' ');
        const long long n = std::stoll(arg.substr(0, space));
        const std::string t = unescape(arg.substr(space + 1));
        read_until(p, [&] { return p.occurrences(t) >= n; }, step);
    } else if (verb == "text") {
        std::string t = unescape(arg);
        read_until(p, [&] { return p.output.find(t) != std::string::npos; }, step);
    } else if (verb == "idle") {
        const auto until = Clock::now() + std::chrono::milliseconds(std::stoll(arg));
        for (auto now = Clock::now(); now < until && !p.ended; now = Clock::now()) {
            p.pump(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count()) + 1);
            p.reap(WNOHANG);
        }
    } else if (verb == "key") {
        std::string k = unescape(arg);
        if (write(p.master, k.data(), k.size()) != static_cast<ssize_t>(k.size())) fail("cannot type " + arg);
    } else if (verb == "signal") {
        p.last_look = {};
        p.look_at_memory();
        if (!p.ended) kill(p.pid, std::stoi(arg));
    } else if (verb == "mark") {
        std::printf("mark %s %.3f %zu %lld %.3f %lld\n", arg.c_str(), p.ms(p.last_output), p.output.size(), p.presents,
                    p.cpu_ms(), p.wakeups());
    } else if (verb == "end") {
        const auto deadline = Clock::now() + std::chrono::milliseconds(give_up_ms);
        while (!p.ended) {
            if (Clock::now() > deadline) fail("the program did not end");
            p.pump(1); // looked at every millisecond: the end's time is a figure
            p.reap(WNOHANG);
        }
        for (pollfd f{p.master, POLLIN, 0}; poll(&f, 1, 0) > 0 && (f.revents & POLLIN);) // what is left
            if (!p.pump(0)) break;
        // Output read after the end was written before it: the last output is no later than the end.
        const Clock::time_point last = std::min(p.last_output, p.ended_at);
        std::printf("end %d %ld %.3f %.3f\n", p.status, p.peak_kib > 0 ? p.peak_kib : p.usage.ru_maxrss, p.cpu_ms(),
                    std::chrono::duration<double, std::milli>(p.ended_at - last).count());
    } else if (!verb.empty()) {
        fail("unknown step: " + step);
    }
}

} // namespace

int main(int argc, char** argv) {
    int rows = 25, columns = 80;
    std::vector<std::string> env;
    Probe p;
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; ++i) {
        std::string_view o = argv[i];
        if (o == "-s" || o == "-x") {
            p.answers = o == "-s" ? Probe::Answers::none : Probe::Answers::xterm;
            continue;
        }
        if (i + 1 >= argc) fail("missing value after " + std::string(argv[i]));
        if (o == "-r") rows = std::atoi(argv[i + 1]);
        else if (o == "-c") columns = std::atoi(argv[i + 1]);
        else if (o == "-e") env.emplace_back(argv[i + 1]);
        else fail("unknown option " + std::string(o));
        ++i;
    }
    if (argc - i < 2) fail("usage: pty_probe [-r ROWS] [-c COLUMNS] [-e NAME=VALUE]... [-s | -x] PLAN PROGRAM [ARGS...]");
    const std::string plan = argv[i];
    char** program = argv + i + 1;

    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    p.start = p.last_output = Clock::now();
    p.pid = forkpty(&p.master, nullptr, nullptr, &size);
    if (p.pid < 0) fail(std::string("forkpty: ") + std::strerror(errno));
    if (p.pid == 0) {
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        execvp(program[0], program);
        std::fprintf(stderr, "pty_probe: cannot run %s\n", program[0]);
        _exit(127);
    }

    std::stringstream steps(plan);
    for (std::string step; std::getline(steps, step, ';');) {
        const std::size_t first = step.find_first_not_of(" \t\n");
        step = first == std::string::npos ? "" : step.substr(first, step.find_last_not_of(" \t\n") - first + 1);
        run_step(p, step);
    }
    if (!p.ended) {
        kill(p.pid, SIGKILL);
        p.reap(0);
    }
    close(p.master);
    return std::fflush(stdout) == 0 ? 0 : 2;
}
