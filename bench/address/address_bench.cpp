// The address module on a card file of N cards (100 000 unless given),
// made by "kittwerk import" from a CSV file of random access codes, run
// through its own keys on the headless terminal:
//   open     AddressModule up to its menu bar (the files opened, the marks
//            counted, the first card shown)
//   browse   F10, then PgDn until the end of the list
//   quick    a typed character of the quick search in the browser (the
//            lookup and the 16 rows filled again), averaged
//   rebuild  opening after the index file was deleted (the repair)
// Wall-clock time; the keys come one at a time after a moment of (virtual)
// idle time, so each screen is presented as a person would see it.
//
//   address_bench [N] [DIRECTORY]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "address/module.h"
#include "address/module_files.h"
#include "address/module_menus.h"
#include "commands.h"
#include "db/database.h"
#include "platform/headless_terminal.h"
#include "ui/keys.h"
#include "ui/ui.h"

namespace {

namespace k = ui::key;
using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// The CSV of the kittwerk benchmark: codes K<7 random digits>-<number>,
// every fifth card marked.
std::string MakeCsv(int n) {
  std::ostringstream csv;
  csv << "Markiert,Zugriffscode,Name,Vorname,Firma,Zusatz,Straße,Ort,Telefon,Telefax,"
         "Bemerkung1,Bemerkung2,Bemerkung3\r\n";
  std::mt19937 random(1);
  char code[32];
  for (int i = 0; i < n; ++i) {
    std::snprintf(code, sizeof code, "K%07u-%05d", unsigned(random() % 10000000), i);
    csv << (i % 5 == 0 ? "*" : "") << "," << code << ",Name " << i << ",Vorname,Firma " << i
        << ",,Straße " << i << "," << (i % 99999) << " Ort,0711 " << i << ",,Bemerkung,,\r\n";
  }
  return csv.str();
}

struct Run {
  platform::HeadlessTerminal terminal{25, 80};
  platform::MemoryBudget budget{platform::MemoryBudget::kDefaultLimit};
  ui::Ui ui{terminal, budget};
  db::Database db{budget};
  print::Printing printing{ui};
  address::Module m{ui, db, printing};
  Run() {
    db::StartDatabase(db);
    address::InstallAddressHook(m);
  }
  void Key(int code, bool literal = false) {
    terminal.PushIdle(1);
    terminal.PushKey(uint8_t(code), literal);
  }
  // Runs f when every key before it has been taken.
  void At(std::function<void()> f) {
    terminal.PushIdle(1);
    terminal.PushAction(std::move(f));
  }
  void Go() {
    try {
      address::AddressModule(m);
    } catch (const platform::InputExhausted&) {
      std::fprintf(stderr, "the script ended early\n");
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
  const std::filesystem::path dir =
      argc > 2 ? std::filesystem::path(argv[2])
               : std::filesystem::temp_directory_path() / "ra-zodo-address-bench";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  std::ofstream("cards.csv") << MakeCsv(n);
  std::ostringstream out, err;
  auto t = Clock::now();
  if (kittwerk::Import("VU-ZEV", "cards.csv", out, err) != kittwerk::kExitSound) {
    std::fprintf(stderr, "kittwerk import: %s%s", out.str().c_str(), err.str().c_str());
    return 1;
  }
  std::printf("%d cards, kittwerk import   %9.1f ms\n", n, Since(t));

  {
    Run r;
    double open = 0, browse = 0, quick = 0;
    int pages = 0;
    Clock::time_point start = Clock::now(), mark;
    r.At([&] { open = Since(start); });
    r.Key(k::kF10);
    r.At([&] { mark = Clock::now(); });
    for (pages = 0; pages < n / 16 + 2; ++pages) r.Key(k::kPgDn);
    r.At([&] { browse = Since(mark); });
    const std::string typed = "K5123";
    r.At([&] { mark = Clock::now(); });
    for (char c : typed) r.Key(c, true);
    r.At([&] { quick = Since(mark) / double(typed.size()); });
    r.Key(k::kEsc);
    r.Key(k::kEsc);
    start = Clock::now();
    r.Go();
    std::printf("open the module           %9.1f ms\n", open);
    std::printf("browse to the end (%d PgDn) %7.1f ms  (%.3f ms per page)\n", pages, browse,
                browse / pages);
    std::printf("quick search, per key     %9.3f ms\n", quick);
    std::printf("the card chosen: %s\n", r.m.currentCard.accessCode.Text().c_str());
  }

  std::filesystem::remove("VU-ZEV.ZPA");
  {
    Run r;
    double open = 0;
    const Clock::time_point start = Clock::now();
    r.Key(k::kEnter);  // the box that tells of the repair
    r.Key(k::kEnter);  // the box with its result
    r.At([&] { open = Since(start); });
    r.Key(k::kEsc);
    r.Go();
    std::printf("open with the index rebuilt %7.1f ms\n", open);
  }
  std::filesystem::current_path("/");
  std::filesystem::remove_all(dir);
  return 0;
}
