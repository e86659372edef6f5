// RunWithHeartbeat as the program's --summary calls it, in a process of one
// thread before anything of Qt runs: `heartbeat_driver LIMIT-MS STEP,...`
// runs the steps as the child's work and prints the status ("given up" when
// the wait was given up). Steps: beat (half the limit, then a beat), done,
// slow (twice the limit), stuck (a read that never returns).
#include "reports/heartbeat.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    const int limitMs = std::atoi(argv[1]);
    const std::string steps = argv[2];
    const std::optional<int> got = RunWithHeartbeat(limitMs, [&] {
        std::size_t at = 0;
        while (at <= steps.size()) {
            const std::size_t end = std::min(steps.find(',', at), steps.size());
            const std::string step = steps.substr(at, end - at);
            at = end + 1;
            if (step == "beat") {
                usleep(useconds_t(limitMs) * 1000 / 2);
                Heartbeat();
            } else if (step == "done") {
                HeartbeatDone();
            } else if (step == "slow") {
                usleep(useconds_t(limitMs) * 1000 * 2);
            } else if (step == "stuck") {
                int never[2];
                if (pipe(never) == 0) {
                    char c;
                    [[maybe_unused]] const ssize_t n = read(never[0], &c, 1);
                }
            }
        }
        return 3;
    });
    if (got)
        std::printf("%d\n", *got);
    else
        std::printf("given up\n");
    return 0;
}
