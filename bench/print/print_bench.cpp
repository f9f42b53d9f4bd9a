// MB/s through PrintLine into an ASC print file, for a 9999-line document of
// 140-character lines with dot commands every few words, beside
// "iconv -f CP437 -t UTF-8" on the same bytes, and the ratio of the two.
//   make bench && build-bench/bench/print/bench_print
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/headless_terminal.h"
#include "platform/memory_budget.h"
#include "print/printing.h"
#include "ui/ui.h"

// Builds one synthetic document in memory, writes it to a scratch directory and times two
// consumers of it in turn: the in-process printing path and a spawned converter that reads the
// file. Five rounds run both, and the fastest time of each counts. Both rates divide the same
// input size, so they compare directly. The scratch directory is the working directory during the
// rounds and is deleted at the end.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Lines of 140 CP437 characters: words, umlauts, a dot command every few words.
std::vector<std::string> Document() {
  static const char* const kWords[] = {"Sehr", "geehrte", "Damen", "und", "Herren,",
                                       "wir", "best\x84tigen", "Ihren", "Auftrag", "\x81" "ber"};
  static const char* const kCommands[] = {".BF", ".EF", ".BU", ".EU", ".BI", ".EI"};
  std::vector<std::string> lines;
  for (int n = 0; n < 9999; ++n) {
    std::string line;
    for (int w = 0; line.size() < 140; ++w) {
      // w is odd wherever a command goes in, so even n gives only .E commands and odd n only .B
      // ones: n = 0 starts with .EU at w = 3, n = 1 with .BI.
      if (w % 4 == 3) line += kCommands[(n + w) % 6];
      line += kWords[(n * 7 + w) % 10];
      line += ' ';
    }
    // The loop may overshoot 140, so the excess is cut off, even in mid-word.
    line.resize(140);
    lines.push_back(line);
  }
  return lines;
}

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// Wall time of one iconv process, its start included; -1 if it cannot be spawned or does not exit
// with 0.
double IconvSeconds(const std::string& input) {
  char* args[] = {const_cast<char*>("iconv"), const_cast<char*>("-f"),
                  const_cast<char*>("CP437"), const_cast<char*>("-t"),
                  const_cast<char*>("UTF-8"), const_cast<char*>(input.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto start = Clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, "iconv", &actions, nullptr, args, environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  const auto end = Clock::now();
  posix_spawn_file_actions_destroy(&actions);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Seconds(start, end) : -1;
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("rz-print-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::current_path(dir);

  const std::vector<std::string> lines = Document();
  std::string bytes;
  for (const std::string& l : lines) bytes += l + "\r\n";
  // The temporary stream closes at the end of this statement, so the file is complete before iconv
  // reads it.
  std::ofstream("document.txt", std::ios::binary) << bytes;

  platform::HeadlessTerminal terminal;
  platform::MemoryBudget budget;
  ui::Ui ui(terminal, budget);
  print::Printing p(ui);
  p.driver.setName("BENCH");
  p.driver.port() = print::kPortAsc;
  // The literals are split after \x1b because E, F, 4 and 5 are hex digits and would join the
  // escape.
  const char* codes[][2] = {{"\x1b" "E", "\x1b" "F"}, {"\x1b-\x01", "\x1b-0"}, {"\x1b" "4", "\x1b" "5"}};
  for (int i = 0; i < 3; ++i)
    for (int on = 0; on < 2; ++on) {
      // Each pair fills two neighbouring slots: i = 1, on = 1 gives slot 15 with three bytes, at
      // positions 1 to 3.
      const int k = (i == 0 ? 8 : i == 1 ? 14 : 12) + on;
      const std::string c = codes[i][on];
      for (std::size_t q = 0; q < c.size(); ++q) p.driver.code(k, int(q) + 1) = uint8_t(c[q]);
      p.driver.codeCount(k) = uint8_t(c.size());
    }

  double best = 1e9, bestIconv = 1e9;
  for (int round = 0; round < 5; ++round) {
    p.channel.Open();
    const auto start = Clock::now();
    {
      // The inner block ends the job before the channel closes; both fall within the measured
      // time.
      print::PrintJob job(p.channel);
      for (const std::string& l : lines) p.PrintLine(l);
    }
    p.channel.Close();
    best = std::min(best, Seconds(start, Clock::now()));
    const double s = IconvSeconds((dir / "document.txt").string());
    if (s > 0) bestIconv = std::min(bestIconv, s);
  }
  const double mb = double(bytes.size()) / 1e6;
  std::printf("document: %zu lines, %.2f MB, output %.2f MB\n", lines.size(), mb,
              double(fs::file_size("BENCH.ASC")) / 1e6);
  std::printf("PrintLine to a print file: %8.1f MB/s\n", mb / best);
  if (bestIconv < 1e9) {
    std::printf("iconv -f CP437 -t UTF-8:   %8.1f MB/s (the whole process)\n", mb / bestIconv);
    // Times are inverse to rates, so a value above 1 means PrintLine was faster.
    std::printf("ratio PrintLine / iconv:   %8.2f\n", bestIconv / best);
  } else {
    std::printf("iconv could not be run\n");
  }
  fs::current_path("/");
  fs::remove_all(dir);
  return 0;
}
