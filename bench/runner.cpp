// Starts programs again and again and measures each start: the time from
// the start of the process to the line "painted" on its standard output
// (and the "built_ms=N" it may carry: its own time for building windows), the
// time to its end, its peak resident memory and its processor time. The
// programs take turns, one run of each a round, the order rotated every round
// (A B C, B C A, C A B, ...), after one run of each that is not counted, so
// that a slow moment of the machine falls on all alike. Prints the median of
// each figure per program and, for every program after the first, the median
// of its per-round ratios to the first one's figure, with their spread (the
// middle half of the rounds, 25th to 75th percentile):
//
//   bench_runner ROUNDS NAME=COMMAND... -- NAME=COMMAND...
//   -> NAME paint_ms=... exit_ms=... rss_kb=... cpu_ms=... built_ms=... runs=N
//   -> ratio NAME paint=R:LOW:HIGH exit=R:LOW:HIGH rss=R:LOW:HIGH cpu=R:LOW:HIGH
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Program {
    std::string name;
    std::vector<std::string> command;
    std::vector<double> paint, exit, rss, cpu, built;
};

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The p-th fraction of the sorted values, interpolated.
double quantile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const double at = p * double(v.size() - 1);
    const std::size_t below = std::size_t(at);
    const std::size_t above = std::min(below + 1, v.size() - 1);
    return v[below] + (v[above] - v[below]) * (at - double(below));
}

// Per-round ratios of `figure` of `program` to that of `base`.
std::vector<double> ratios(const std::vector<double> &program, const std::vector<double> &base)
{
    std::vector<double> r;
    for (std::size_t i = 0; i < program.size() && i < base.size(); ++i)
        if (base[i] > 0)
            r.push_back(program[i] / base[i]);
    return r;
}

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

bool runOnce(Program &program)
{
    int out[2];
    if (pipe(out) != 0)
        return false;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        std::vector<char *> argv;
        for (std::string &arg : program.command)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        std::perror("exec");
        _exit(127);
    }
    close(out[1]);
    double paintMs = -1;
    std::string seen;
    char buffer[4096];
    ssize_t got;
    while ((got = read(out[0], buffer, sizeof buffer)) > 0) {
        seen.append(buffer, static_cast<std::size_t>(got));
        if (paintMs < 0 && seen.find("painted") != std::string::npos && seen.find('\n') != std::string::npos)
            paintMs = msSince(start);
    }
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double exitMs = msSince(start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || paintMs < 0) {
        std::fprintf(stderr, "%s: status %d, %s\n", program.name.c_str(), status,
                     paintMs < 0 ? "never painted" : "painted");
        return false;
    }
    // "painted built_ms=N": the program's own measure of building its windows.
    const std::size_t built = seen.find("built_ms=");
    if (built != std::string::npos)
        program.built.push_back(std::atof(seen.c_str() + built + 9));
    program.paint.push_back(paintMs);
    program.exit.push_back(exitMs);
    program.rss.push_back(static_cast<double>(usage.ru_maxrss));
    program.cpu.push_back((usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                          (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s ROUNDS NAME=COMMAND [ARG...] [-- NAME=COMMAND [ARG...]]...\n", argv[0]);
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    std::vector<Program> programs;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            continue;
        if (programs.empty() || std::strcmp(argv[i - 1], "--") == 0) {
            const char *eq = std::strchr(argv[i], '=');
            if (!eq) {
                std::fprintf(stderr, "expected NAME=COMMAND, got %s\n", argv[i]);
                return 2;
            }
            programs.push_back({std::string(argv[i], static_cast<std::size_t>(eq - argv[i])), {eq + 1}, {}, {}, {}, {}, {}});
        } else {
            programs.back().command.push_back(argv[i]);
        }
    }
    // One start of each first, not counted: it brings the files into the cache.
    for (Program &program : programs) {
        Program warm = program;
        if (!runOnce(warm))
            return 1;
    }
    // One run of each a round, the order rotated every round.
    const std::size_t n = programs.size();
    for (int round = 0; round < rounds; ++round)
        for (std::size_t i = 0; i < n; ++i)
            if (!runOnce(programs[(std::size_t(round) + i) % n]))
                return 1;
    for (const Program &program : programs)
        std::printf("%s paint_ms=%.1f exit_ms=%.1f rss_kb=%.0f cpu_ms=%.1f built_ms=%.2f runs=%zu\n",
                    program.name.c_str(), median(program.paint), median(program.exit), median(program.rss),
                    median(program.cpu), median(program.built), program.paint.size());
    const auto spread = [](const std::vector<double> &r) {
        static char text[3][64];
        static int next = 0;
        char *out = text[next++ % 3];
        std::snprintf(out, 64, "%.3f:%.3f:%.3f", median(r), quantile(r, 0.25), quantile(r, 0.75));
        return out;
    };
    for (std::size_t i = 1; i < n; ++i) {
        const Program &p = programs[i];
        const Program &base = programs[0];
        std::printf("ratio %s paint=%s exit=%s", p.name.c_str(), spread(ratios(p.paint, base.paint)),
                    spread(ratios(p.exit, base.exit)));
        std::printf(" rss=%s cpu=%s\n", spread(ratios(p.rss, base.rss)), spread(ratios(p.cpu, base.cpu)));
    }
    return 0;
}
