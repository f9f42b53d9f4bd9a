// mkdriver: builds a printer driver file (*.PRN, 1004 bytes) from a readable
// definition, and prints the table of codes of several definitions.
//
//   mkdriver DEFINITION.txt OUTPUT.PRN
//   mkdriver --table DEFINITION.txt...     (a Markdown table on stdout)
//
// A definition starts from the default driver and sets what it names, one
// setting a line, "#" to the end of the line is a comment:
//
//   name epson9            the driver's name (at most 8 characters)
//   port 1                 1..6
//   paper 72               paper length in lines
//   margin 0               left margin
//   perforation 6          blank lines over the perforation
//   charset PC8            PC8, 7BIT, ROMAN8 or WINDOWS (bytes 0..254)
//   char 255 32            one byte of the character table
//   .BF ESC "E"            the codes of the entry whose command is .BF
//
// Codes are decimal numbers, control names (NUL, BEL, BS, HT, LF, VT, FF,
// CR, SO, SI, DC1..DC4, CAN, ESC) and quoted characters ("(s3B").
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "print/character_tables.h"
#include "print/driver.h"

namespace {

using print::PrinterDriver;

struct Failure {
  std::string text;
};

const std::map<std::string, int> kControlNames = {
    {"NUL", 0},  {"BEL", 7},  {"BS", 8},   {"HT", 9},   {"LF", 10},  {"VT", 11},
    {"FF", 12},  {"CR", 13},  {"SO", 14},  {"SI", 15},  {"DC1", 17}, {"DC2", 18},
    {"DC3", 19}, {"DC4", 20}, {"CAN", 24}, {"ESC", 27},
};

int Number(const std::string& word, int low, int high) {
  std::size_t used = 0;
  int n = -1;
  try {
    n = std::stoi(word, &used);
  } catch (...) {
  }
  if (used != word.size() || n < low || n > high)
    throw Failure{"'" + word + "' is not a number from " + std::to_string(low) + " to " +
                  std::to_string(high)};
  return n;
}

// The words of a line: blanks separate them, "..." is one word (quotes kept).
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
    } else if (line[i] == '#') {
      break;
    } else if (line[i] == '"') {
      std::size_t end = line.find('"', i + 1);
      if (end == std::string::npos) throw Failure{"unterminated quote"};
      words.push_back(line.substr(i, end - i + 1));
      i = end + 1;
    } else {
      std::size_t end = line.find_first_of(" \t\r#", i);
      if (end == std::string::npos) end = line.size();
      words.push_back(line.substr(i, end - i));
      i = end;
    }
  }
  return words;
}

std::string Codes(const std::vector<std::string>& words) {
  std::string codes;
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (w.front() == '"')
      codes += w.substr(1, w.size() - 2);
    else if (auto c = kControlNames.find(w); c != kControlNames.end())
      codes += char(c->second);
    else
      codes += char(Number(w, 0, 255));
  }
  if (codes.size() > std::size_t(print::kMaxCodes))
    throw Failure{words[0] + " has more than 9 codes"};
  return codes;
}

int EntryOf(const PrinterDriver& d, const std::string& command) {
  for (int k = 1; k <= print::kEntries; ++k)
    if (d.command(k) == command) return k;
  throw Failure{"no entry " + command};
}

PrinterDriver Build(std::istream& in) {
  PrinterDriver d;
  print::ResetDriver(d);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    try {
      std::vector<std::string> w = Words(line);
      if (w.empty()) continue;
      const std::string& key = w[0];
      auto value = [&](int low, int high) {
        if (w.size() != 2) throw Failure{key + " takes one value"};
        return Number(w[1], low, high);
      };
      if (key == "name") {
        if (w.size() != 2 || w[1].size() > std::size_t(print::kMaxDriverName))
          throw Failure{"name takes one word of at most 8 characters"};
        d.setName(w[1]);
      } else if (key == "port") {
        d.port() = uint8_t(value(1, 6));
      } else if (key == "paper") {
        d.paperLength() = uint8_t(value(1, 255));
      } else if (key == "margin") {
        d.leftMargin() = uint8_t(value(0, 255));
      } else if (key == "perforation") {
        d.perforation() = uint8_t(value(0, 255));
      } else if (key == "charset") {
        static const std::map<std::string, print::CharacterSet> kSets = {
            {"PC8", print::CharacterSet::Pc8},
            {"7BIT", print::CharacterSet::German7Bit},
            {"ROMAN8", print::CharacterSet::Roman8},
            {"WINDOWS", print::CharacterSet::Windows}};
        auto set = w.size() == 2 ? kSets.find(w[1]) : kSets.end();
        if (set == kSets.end()) throw Failure{"charset is PC8, 7BIT, ROMAN8 or WINDOWS"};
        print::ApplyCharacterSet(d, set->second);
      } else if (key == "char") {
        if (w.size() != 3) throw Failure{"char takes a byte and its value"};
        d.charTable()[Number(w[1], 0, 255)] = uint8_t(Number(w[2], 0, 255));
      } else if (key[0] == '.') {
        int k = EntryOf(d, key);
        std::string codes = Codes(w);
        for (int q = 1; q <= print::kMaxCodes; ++q)
          d.code(k, q) = q <= int(codes.size()) ? uint8_t(codes[std::size_t(q - 1)]) : 0;
        d.codeCount(k) = uint8_t(codes.size());
      } else {
        throw Failure{"unknown setting " + key};
      }
    } catch (const Failure& f) {
      throw Failure{"line " + std::to_string(number) + ": " + f.text};
    }
  }
  if (d.name().empty()) throw Failure{"the definition has no name"};
  return d;
}

PrinterDriver BuildFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw Failure{"cannot read " + path};
  try {
    return Build(in);
  } catch (const Failure& f) {
    throw Failure{path + ": " + f.text};
  }
}

// How a code sequence reads: control names and printable runs in quotes.
std::string Readable(std::string_view codes) {
  std::string out;
  std::string run;
  auto flushRun = [&] {
    if (run.empty()) return;
    out += (out.empty() ? "" : " ") + std::string("\"") + run + "\"";
    run.clear();
  };
  for (char c : codes) {
    uint8_t b = uint8_t(c);
    if (b > 32 && b < 127 && b != '"' && b != '|') {
      run += c;
      continue;
    }
    flushRun();
    std::string name = std::to_string(b);
    for (const auto& [n, v] : kControlNames)
      if (v == b) name = n;
    out += (out.empty() ? "" : " ") + name;
  }
  flushRun();
  return out.empty() ? "–" : out;
}

void PrintTable(const std::vector<std::string>& paths) {
  std::vector<PrinterDriver> drivers;
  for (const std::string& p : paths) drivers.push_back(BuildFile(p));
  std::cout << "| Command |";
  for (const auto& d : drivers) std::cout << " " << d.name() << " |";
  std::cout << "\n|---|";
  for (std::size_t i = 0; i < drivers.size(); ++i) std::cout << "---|";
  std::cout << "\n";
  for (int k = 1; k <= 17; ++k) {
    std::cout << "| `" << drivers[0].command(k) << "` " << drivers[0].label(k) << " |";
    for (const auto& d : drivers) std::cout << " " << Readable(d.Codes(k)) << " |";
    std::cout << "\n";
  }
  std::cout << "| Paper (lines / perforation) |";
  for (const auto& d : drivers)
    std::cout << " " << int(d.paperLength()) << " / " << int(d.perforation()) << " |";
  std::cout << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (!args.empty() && args[0] == "--table") {
      args.erase(args.begin());
      if (args.empty()) throw Failure{"--table needs definitions"};
      PrintTable(args);
      return 0;
    }
    if (args.size() != 2) {
      std::cerr << "usage: mkdriver DEFINITION OUTPUT.PRN | mkdriver --table DEFINITION...\n";
      return 2;
    }
    PrinterDriver d = BuildFile(args[0]);
    std::ofstream out(args[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(d.record.data()), print::kDriverSize);
    out.close();
    if (!out) throw Failure{"cannot write " + args[1]};
    return 0;
  } catch (const Failure& f) {
    std::cerr << "mkdriver: " << f.text << "\n";
    return 1;
  }
}
