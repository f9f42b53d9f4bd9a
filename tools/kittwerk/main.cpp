// kittwerk: the repair program for card files of RA-ZODO.
//
//   kittwerk check [BASIS]         check BASIS.DAT, BASIS.ZPA and BASIS.TAG
//   kittwerk rebuild [BASIS]       build BASIS.ZPA and BASIS.TAG anew
//   kittwerk export [BASIS]        all cards as CSV on standard output
//   kittwerk import BASIS DATEI    add the cards of a CSV file
//
// BASIS is "VU-ZEV" when omitted.
#include <iostream>
#include <string>
#include <vector>

#include "card_file.h"

namespace {

const char* const kUsage =
    "Aufruf: kittwerk check [BASIS]\n"
    "        kittwerk rebuild [BASIS]\n"
    "        kittwerk export [BASIS] > DATEI.csv\n"
    "        kittwerk import BASIS DATEI.csv\n"
    "BASIS ist der Name der Kartei ohne Endung im aktuellen Verzeichnis\n"
    "(VU-ZEV, wenn nicht angegeben).\n";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "-h" || args[0] == "--help" || args[0] == "hilfe")) {
    std::cout << kUsage;
    return kittwerk::kExitSound;
  }
  const std::string command = args.empty() ? "" : args[0];
  const std::string base = args.size() >= 2 ? args[1] : "VU-ZEV";
  if (base.empty()) {
    std::cerr << kUsage;
    return kittwerk::kExitCannotRun;
  }
  if ((command == "check" || command == "rebuild" || command == "export") && args.size() <= 2) {
    if (command == "check") return kittwerk::Check(base, std::cout);
    if (command == "rebuild") return kittwerk::Rebuild(base, std::cout);
    return kittwerk::Export(base, std::cout, std::cerr);
  }
  if (command == "import" && args.size() == 3) return kittwerk::Import(base, args[2], std::cout);
  std::cerr << kUsage;
  return kittwerk::kExitCannotRun;
}
