// SPDX-License-Identifier: MIT
// The most that every core can make of one, counted as a whole process: the
// machine's loop (run_scaling's "machine") in a process of its own, started
// and ended each time, beside memory that its threads touch first and keep
// to the end, as a search keeps its stores. Starting threads, fresh pages
// and handing them back at the end cost a process more on many threads than
// on one; a search's whole-process ratio reads against this one, taken with
// its own memory in the same hour. Each memory is given in MiB, for one
// thread and for all ("70:130"), or one for both; the runs go in turns.
//
//   process_ceiling [--rounds R] [--threads K] [MIB[:MIB]...]

#include "bench/bench_support.hpp"
#include "bench/machine_loop.hpp"
#include "search/parallel/thread_limit.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using morvane::bench::Clock;
using morvane::bench::Median;
using morvane::bench::Option;
using morvane::bench::SecondsSince;

constexpr std::size_t kPage = 4096;

// The process that is timed: `threads` threads, started at once by the
// first, touch `mib` MiB in equal shares, then take the loop's pieces in
// turn; it prints what they summed. The scheduler's pool starts its threads
// one from another, which here took a fresh process up to 16 ms: this is
// what the machine allows, not what the pool makes of it.
int RunChild(unsigned threads, std::size_t mib) {
  const std::size_t pages = (mib << 20) / kPage;
  char* memory = nullptr;
  if (pages != 0) {
    void* const mapped =
        mmap(nullptr, pages * kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return 2;
    memory = static_cast<char*>(mapped);
  }
  std::vector<std::uint64_t> sums(morvane::bench::kMachinePieces);
  std::atomic<std::uint32_t> next{0};
  const auto work = [&](unsigned t) {
    for (std::size_t page = pages * t / threads; page < pages * (t + 1) / threads; ++page)
      memory[page * kPage] = 1;
    for (std::uint32_t piece; (piece = next.fetch_add(1)) < morvane::bench::kMachinePieces;)
      sums[piece] = morvane::bench::MachinePiece(piece);
  };
  std::vector<std::thread> others;
  for (unsigned t = 1; t < threads; ++t) others.emplace_back(work, t);
  work(0);
  for (std::thread& other : others) other.join();
  std::printf("%llu\n", static_cast<unsigned long long>(morvane::bench::MachineSum(sums)));
  return 0;  // the memory goes with the process
}

// The wall time of one child process, from its start to its end.
double TimedChild(const char* self, unsigned threads, std::size_t mib) {
  const std::string threadsText = std::to_string(threads);
  const std::string mibText = std::to_string(mib);
  char child[] = "--child";
  char* const args[] = {const_cast<char*>(self), child, const_cast<char*>(threadsText.c_str()),
                        const_cast<char*>(mibText.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const Clock::time_point start = Clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, self, &actions, nullptr, args, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return SecondsSince(start);
}

struct Memory {
  std::size_t one = 0;  // MiB for the run on one thread
  std::size_t all = 0;  // and on all
};

Memory ReadMemory(const char* text) {
  char* end = nullptr;
  Memory memory;
  memory.one = std::strtoul(text, &end, 10);
  memory.all = *end == ':' ? std::strtoul(end + 1, nullptr, 10) : memory.one;
  return memory;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--child") == 0) {
    return RunChild(static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)),
                    std::strtoul(argv[3], nullptr, 10));
  }
  const int rounds = static_cast<int>(std::max(1L, Option(argc, argv, "--rounds", 5)));
  const auto threads = static_cast<unsigned>(
      std::max(1L, Option(argc, argv, "--threads", static_cast<long>(morvane::UsableThreads()))));
  std::vector<Memory> memories;
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '-') {
      ++i;  // an option's value
      continue;
    }
    memories.push_back(ReadMemory(argv[i]));
  }
  if (memories.empty()) memories = {{0, 0}, {70, 70}, {70, 130}, {130, 130}, {160, 160}};
  // The program itself, as the children run it.
  const char* const self = "/proc/self/exe";
  std::string path(4096, '\0');
  const ssize_t length = readlink(self, path.data(), path.size() - 1);
  if (length <= 0) return 1;
  path.resize(static_cast<std::size_t>(length));
  for (const Memory& memory : memories) {
    std::printf("the machine's loop as a process, %zu MiB on one thread against %zu MiB on %u\n",
                memory.one, memory.all, threads);
    std::vector<double> ones, alls, ratios;
    for (int round = 0; round < rounds; ++round) {
      const double one = TimedChild(path.c_str(), 1, memory.one);
      const double all = TimedChild(path.c_str(), threads, memory.all);
      if (one < 0 || all < 0) {
        std::fprintf(stderr, "process_ceiling: a child process failed\n");
        return 1;
      }
      ones.push_back(one);
      alls.push_back(all);
      ratios.push_back(one / all);
      std::printf("  round %d: %.3f s against %.3f s, %.1f times\n", round + 1, one, all,
                  one / all);
    }
    std::printf("  median: %.3f s against %.3f s, %.1f times\n", Median(ones), Median(alls),
                Median(ratios));
  }
  return 0;
}
