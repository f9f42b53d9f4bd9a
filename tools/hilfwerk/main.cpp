// hilfwerk: builds the help file RA-ZODO.HLP from the help texts and shows a
// help file as text again.
//
//   hilfwerk build DATEI.HLP QUELLE...   compile the sources, in this order
//   hilfwerk dump DATEI.HLP              the help file as source text
//
// Exit codes: 0 done, 1 a source has faults (each named with file and line;
// no help file is left behind) or the help file is damaged, 2 cannot run.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "help_source.h"

namespace {

constexpr int kExitDone = 0;
constexpr int kExitFaults = 1;
constexpr int kExitCannotRun = 2;

const char* const kUsage =
    "Aufruf: hilfwerk build DATEI.HLP QUELLE...\n"
    "        hilfwerk dump DATEI.HLP\n"
    "build übersetzt die Hilfetexte (UTF-8) in die Hilfedatei, dump zeigt eine\n"
    "Hilfedatei wieder als Text.\n";

bool ReadWhole(const std::string& name, std::string& bytes) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  bytes = s.str();
  return !in.bad();
}

// Written beside the target and renamed over it when complete, so that a
// failed run never leaves a half-written help file.
bool WriteWhole(const std::string& name, const std::string& bytes) {
  const std::string work = name + ".neu";
  {
    std::ofstream out(work, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    if (!out) {
      std::remove(work.c_str());
      return false;
    }
  }
  if (std::rename(work.c_str(), name.c_str()) != 0) {
    std::remove(work.c_str());
    return false;
  }
  return true;
}

int Build(const std::string& output, const std::vector<std::string>& sources) {
  hilfwerk::Compiler compiler;
  for (const std::string& source : sources) {
    std::string text;
    if (!ReadWhole(source, text)) {
      std::cerr << source << ": kann nicht gelesen werden\n";
      return kExitCannotRun;
    }
    compiler.Add(source, text);
  }
  if (!compiler.Problems().empty()) {
    for (const hilfwerk::Problem& p : compiler.Problems())
      std::cerr << p.file << ":" << p.line << ": " << p.message << "\n";
    std::cerr << compiler.Problems().size() << " Fehler, " << output << " nicht erstellt\n";
    std::remove(output.c_str());
    return kExitFaults;
  }
  if (!WriteWhole(output, compiler.Output())) {
    std::cerr << output << ": kann nicht geschrieben werden\n";
    return kExitCannotRun;
  }
  return kExitDone;
}

int DumpFile(const std::string& name) {
  std::string bytes;
  if (!ReadWhole(name, bytes)) {
    std::cerr << name << ": kann nicht gelesen werden\n";
    return kExitCannotRun;
  }
  std::string problem;
  std::cout << hilfwerk::Dump(bytes, problem);
  if (!problem.empty()) {
    std::cerr << name << ": " << problem << "\n";
    return kExitFaults;
  }
  return kExitDone;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() >= 3 && args[0] == "build")
    return Build(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
  if (args.size() == 2 && args[0] == "dump") return DumpFile(args[1]);
  if (args.size() == 1 && (args[0] == "-h" || args[0] == "--help" || args[0] == "hilfe")) {
    std::cout << kUsage;
    return kExitDone;
  }
  std::cerr << kUsage;
  return kExitCannotRun;
}
