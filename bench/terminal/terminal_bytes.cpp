// Counts the bytes the console backend sends to the terminal for the changes
// an editing session makes: the first picture, a typed character (overwrite
// and insert), cursor moves along a line and down the text, a page down and a
// dialog box opening. Both writers run the same script on a pseudo-terminal
// of 80 x 25 with TERM=xterm-256color; the program prints one table.
//
//   cmake -S . -B build-bench -DRAZODO_BENCH=ON && cmake --build build-bench --target
//   terminal_bytes build-bench/bench/terminal/terminal_bytes   (BENCH_DUMP=1: the bytes to stderr)
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../support/pty_sink.h"
#include "../support/sample_letter.h"
#include "platform/console_terminal.h"

namespace {

using platform::Cell;
using platform::CellGrid;


void Write(CellGrid& g, int col, int row, uint8_t attr, const std::string& text) {
  int i = (row - 1) * 80 + (col - 1);
  for (unsigned char c : text) g.Set(i++, Cell{c, attr});
}

// The editor's picture: status line, ruler, text, key line.
struct EditorPicture {
  int line = 1, column = 1;
  int topLine = 0;
  void Status(CellGrid& g) const {
    char buf[81];
    std::snprintf(buf, sizeof buf,
                  " BRIEF.TXT   Zeile %4d  Spalte %3d   Einf\x81gen   Einr\x81"
                  "cken      ",
                  line, column);
    Write(g, 1, 1, 0x70, std::string(buf).substr(0, 72));
  }
  void Text(CellGrid& g) const {
    for (int r = 0; r < 22; ++r) {
      // Every line differs from the others (a line number at its end), as
      // the lines of a real document mostly do.
      int n = (topLine + r) % 13;
      std::string s = n < kSampleLetterLines ? kSampleLetter[n] : "";
      if (!s.empty()) s += "  (" + std::to_string(topLine + r + 1) + ")";
      s.resize(80, ' ');
      Write(g, 1, 3 + r, 0x17, s);
    }
  }
  void Draw(CellGrid& g) const {
    Status(g);
    Write(g, 73, 1, 0x4F, "10:00:00");
    std::string ruler = "L";
    for (int c = 2; c <= 80; ++c)
      ruler += c % 10 == 0 ? char('0' + (c / 10) % 10) : c % 5 == 0 ? '+' : '-';
    Write(g, 1, 2, 0x1E, ruler);
    Text(g);
    Write(g, 1, 25, 0x70,
          "1Hilfe 2Sichern 3Laden 4Suchen 5Ersetzen 6Block 7Format 8Drucken 9Zeilen 10Men\x81 ");
  }
};

struct Result {
  std::string name;
  std::size_t steps = 0;
  std::size_t direct = 0, ncurses = 0;
};

using Script = std::function<void(CellGrid&, EditorPicture&, platform::Terminal&, Pty&,
                                  std::vector<std::pair<std::string, std::size_t>>&)>;

std::vector<std::pair<std::string, std::size_t>> Run(platform::ConsoleOutput output) {
  Pty pty;
  platform::ConsoleOptions options;
  options.inputFd = pty.slave;
  options.outputFd = pty.slave;
  options.termName = "xterm-256color";
  options.output = output;
  std::vector<std::pair<std::string, std::size_t>> counts;
  auto terminal = platform::OpenConsoleTerminal(options);
  pty.Drain();
  CellGrid g;
  EditorPicture e;
  e.line = 5;
  e.column = 1;
  auto present = [&] {
    g.cursorShape = platform::CursorShape::Underline;
    g.cursorRow = 2 + (e.line - e.topLine) - 1 + 0;
    g.cursorColumn = e.column - 1;
    terminal->Present(g);
    return pty.Drain();
  };
  e.Draw(g);
  counts.emplace_back("first picture", present());

  // Typing 40 characters over the text of line 5 (overwrite).
  std::size_t total = 0;
  const std::string typed = "Neue Zeile mit \x84nderungen im Angebot, bitte";
  for (int k = 0; k < 40; ++k) {
    Write(g, e.column, 2 + e.line, 0x17, std::string(1, typed[std::size_t(k)]));
    ++e.column;
    e.Status(g);
    total += present();
  }
  counts.emplace_back("typed character, overwrite (per key)", total / 40);

  // Typing 20 characters at the start of line 7 (insert: the rest moves right).
  total = 0;
  e.line = 7;
  e.column = 1;
  present();
  for (int k = 0; k < 20; ++k) {
    int row = 2 + e.line;
    std::string rest;
    for (int c = e.column; c <= 79; ++c) rest += char(g.Get((row - 1) * 80 + c - 1).ch);
    Write(g, e.column + 1, row, 0x17, rest);
    Write(g, e.column, row, 0x17, std::string(1, 'a' + k % 26));
    ++e.column;
    e.Status(g);
    total += present();
  }
  counts.emplace_back("typed character, insert (per key)", total / 20);

  // Cursor right along a line.
  total = 0;
  for (int k = 0; k < 30; ++k) {
    ++e.column;
    e.Status(g);
    total += present();
  }
  counts.emplace_back("cursor right (per key)", total / 30);

  // Cursor down the text.
  total = 0;
  for (int k = 0; k < 15; ++k) {
    ++e.line;
    e.Status(g);
    total += present();
  }
  counts.emplace_back("cursor down (per key)", total / 15);

  // Cursor move alone (no status change, e.g. in a field).
  total = 0;
  for (int k = 0; k < 20; ++k) {
    e.column = 10 + (k * 7) % 50;
    total += present();
  }
  counts.emplace_back("cursor jump, nothing else (per move)", total / 20);

  // Cursor down past the last text row: the text scrolls by one line.
  total = 0;
  for (int k = 0; k < 10; ++k) {
    ++e.topLine;
    ++e.line;
    e.Text(g);
    e.Status(g);
    total += present();
  }
  counts.emplace_back("text scrolls one line (per line)", total / 10);

  // Page down: the whole text area changes.
  if (std::getenv("BENCH_DUMP")) std::fputs("\n=====\n", stderr);
  total = 0;
  for (int k = 0; k < 5; ++k) {
    e.topLine += 22;
    e.line = e.topLine + 3;
    e.Text(g);
    e.Status(g);
    total += present();
  }
  counts.emplace_back("page down (per page)", total / 5);
  if (std::getenv("BENCH_DUMP")) std::fputs("\n=====\n", stderr);

  // A framed dialog box with a shadow opens and closes.
  std::vector<Cell> saved = g.Snapshot();
  for (int r = 8; r <= 16; ++r) {
    std::string row(40, ' ');
    row.front() = char(r == 8 ? 201 : r == 16 ? 200 : 186);
    row.back() = char(r == 8 ? 187 : r == 16 ? 188 : 186);
    if (r == 8 || r == 16) std::fill(row.begin() + 1, row.end() - 1, char(205));
    Write(g, 20, r, 0x4F, row);
    g.SetAttr((r - 1) * 80 + 60, 0x08);
    g.SetAttr((r - 1) * 80 + 61, 0x08);
  }
  Write(g, 28, 12, 0x4F, "Text wurde ge\x84ndert. Sichern?");
  counts.emplace_back("dialog box opens", present());
  g.CopyFrom(saved);
  counts.emplace_back("dialog box closes", present());
  terminal.reset();
  return counts;
}

}  // namespace

int main() {
  auto direct = Run(platform::ConsoleOutput::Direct);
  auto curses = Run(platform::ConsoleOutput::Ncurses);
  std::printf("%-40s %10s %10s\n", "bytes sent for", "own writer", "ncurses");
  for (std::size_t i = 0; i < direct.size(); ++i)
    std::printf("%-40s %10zu %10zu\n", direct[i].first.c_str(), direct[i].second, curses[i].second);
  return 0;
}
