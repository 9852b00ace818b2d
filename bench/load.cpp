// A load for the pacing measurements: as many busy processes as asked, each
// spinning on a core without a pause, for a number of seconds (or until the
// load is stopped with a signal, which ends them all).
//
//   load PROCESSES SECONDS
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: load PROCESSES SECONDS\n");
        return 2;
    }
    // A group of its own, which the stop ends whole (and nothing beyond it).
    setpgid(0, 0);
    const int processes = std::atoi(argv[1]);
    const auto seconds = std::chrono::seconds(std::atoi(argv[2]));
    std::vector<pid_t> children;
    for (int i = 0; i < processes; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            const auto until = std::chrono::steady_clock::now() + seconds;
            volatile unsigned long spin = 0;
            while (std::chrono::steady_clock::now() < until)
                for (int k = 0; k < 100000; ++k) spin = spin + 1;
            _exit(0);
        }
        if (pid > 0) children.push_back(pid);
    }
    // A stop of the load ends every busy process with it.
    signal(SIGTERM, [](int) { kill(0, SIGTERM); _exit(0); });
    for (pid_t pid : children) waitpid(pid, nullptr, 0);
    return 0;
}
