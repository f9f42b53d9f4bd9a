// The console backend on a pseudo-terminal, read back through a terminal
// emulator: what it sends must make the terminal show exactly the cell grid,
// with either writer and on terminals of 16, 8 and no colours.
#include "platform/console_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <array>
#include <csignal>
#include <random>
#include <sstream>

#include "platform/cp437.h"
#include "platform/signals.h"
#include "vterm_screen.h"
#include "xterm_keys.h"

// ncurses keeps an index of the colour pairs (a tsearch tree) of which
// delscreen leaves a node or two behind; it does not grow within a run, but
// this program opens many screens.
extern "C" const char* __lsan_default_suppressions() {
  // LeakSanitizer looks this function up by name and leaves out leaks whose call stack matches the
  // pattern.
  return "leak:tsearch\n";
}

namespace {

using platform::Cell;
using platform::CellGrid;
using platform::ConsoleOutput;
using platform::CursorShape;
using platform::InputEvent;

// PC colour order to ANSI colour order.
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// How much of a cell's attribute the terminal can show, and so how strictly Differences compares:
// all 16 colours, 8 colours with bold for bright text, or only bold and reverse.
enum class Depth { Sixteen, Eight, Mono };

// One setup to test: the terminal type the backend is told, the writer it uses and the colours
// expected from that pair.
struct Terminal {
  const char* term;
  ConsoleOutput output;
  Depth depth;
};

std::string Name(const Terminal& s) {
  std::string n = s.term;
  n += s.output == ConsoleOutput::Direct ? "/direct" : "/ncurses";
  return n;
}

// A pseudo-terminal with the backend on its terminal side and the emulator
// reading its controller side.
class Rig {
 public:
  // The emulator and the pseudo-terminal get the same size, since the backend lays out its output
  // by the one and the test reads it from the other. The backend reads and writes on the slave
  // side; the test holds the master side.
  Rig(const Terminal& setup, int rows = 25, int columns = 80) : vt(rows, columns) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(columns);
    EXPECT_EQ(::openpty(&master, &slave, nullptr, nullptr, &ws), 0);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    ::tcgetattr(slave, &before);
    platform::ClearSignals();
    platform::ConsoleOptions options;
    options.inputFd = slave;
    options.outputFd = slave;
    options.termName = setup.term;
    options.output = setup.output;
    terminal = platform::OpenConsoleTerminal(options);
    EXPECT_NE(terminal, nullptr);
    // Feeds the opening sequences to the emulator. They also stay in sent until the first Present,
    // which is where tests look for what was sent at the start.
    Pump();
  }
  ~Rig() {
    // The backend must go first: while ending it still writes to the slave side and restores its
    // settings.
    terminal.reset();
    ::close(master);
    ::close(slave);
  }

  // Reads what the backend sent; returns the byte count.
  std::size_t Pump() {
    // Reads until nothing has come for 2 ms. The master side is non-blocking, so an empty read
    // returns at once and poll does the waiting; with a blocking descriptor the loop would hang
    // after the last byte.
    std::size_t total = 0;
    // (sent keeps what came since the last Present or clear)
    char buf[65536];
    for (;;) {
      ssize_t n = ::read(master, buf, sizeof buf);
      if (n > 0) {
        total += std::size_t(n);
        sent.append(buf, std::size_t(n));
        vt.Feed(std::string_view(buf, std::size_t(n)));
        continue;
      }
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, 2) <= 0) return total;
    }
  }

  std::size_t Present(CellGrid& g) {
    // Emptied first, so that sent and the returned count cover this one frame.
    sent.clear();
    terminal->Present(g);
    return Pump();
  }

  // What is written to the master side reaches the backend as keyboard input.
  void Type(std::string_view bytes) {
    ASSERT_EQ(::write(master, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  }

  // Waits for the first input only and then takes whatever is ready, so one call may return fewer
  // events than were typed. Tests that expect several call it in a loop. An empty result means
  // that the time ran out or that no event was complete.
  std::vector<InputEvent> Events(int timeoutMs = 2000) {
    std::vector<InputEvent> out;
    if (!terminal->WaitForInput(timeoutMs)) return out;
    while (auto e = terminal->NextEvent()) out.push_back(*e);
    return out;
  }

  // The new size is set on both sides before the signal is raised, so that the backend finds it
  // when it reacts.
  void Resize(int rows, int columns) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(columns);
    ::ioctl(master, TIOCSWINSZ, &ws);
    vt.Resize(rows, columns);
    platform::SimulateSignal(SIGWINCH);  // the pty is not our controlling terminal
  }

  int master = -1, slave = -1;
  // The line settings before the backend opened; the tests compare them with those after its end.
  termios before{};
  std::string sent;  // by the last Present
  e2e::VtScreen vt;
  std::unique_ptr<platform::Terminal> terminal;
};

// Compares every cell of the program screen with what the emulator shows;
// returns a description of the first differences.
std::string Differences(const e2e::VtScreen& vt, const CellGrid& g, Depth depth) {
  std::ostringstream out;
  int count = 0;
  for (int r = 0; r < g.Rows(); ++r) {
    for (int c = 0; c < CellGrid::kColumns; ++c) {
      const Cell cell = g.Get(r * 80 + c);
      const e2e::ShownCell s = vt.At(c + 1, r + 1);
      char32_t glyph = platform::kCp437ToUnicode[cell.ch];
      const bool blank = glyph == U' ';
      // The low four bits are the text colour, the high four the background: 0x4E is colour 14 on
      // colour 4. In a blank the text colour cannot be seen, so the checks below ignore it.
      const int fg = cell.attr & 15, bg = cell.attr >> 4;
      bool ok = s.ch == glyph;
      switch (depth) {
        case Depth::Sixteen:
          // Bit 3 marks the bright half and keeps its place while the lower three bits are
          // translated: 0x4E must be shown as text 3 + 8 = 11 on background 1.
          ok =
              ok && s.bg == kAnsi[bg & 7] + (bg & 8) && (blank || s.fg == kAnsi[fg & 7] + (fg & 8));
          break;
        case Depth::Eight:
          // Bright text is shown as the dark colour in bold, so 0x4E becomes a bold 3 on 1. The
          // background's bright bit is not compared.
          ok = ok && s.bg == kAnsi[bg & 7] &&
               (blank || (s.fg == kAnsi[fg & 7] && s.bold == (fg >= 8)));
          break;
        case Depth::Mono:
          // Reverse is expected just for black or dark grey text on a background that is not
          // black: 0x70 is reversed, 0x17 is plain and 0x1F is bold.
          ok =
              ok && s.reverse == ((bg & 7) != 0 && (fg & 7) == 0) && (blank || s.bold == (fg >= 8));
          break;
      }
      // Every wrong cell is counted, but only the first five are described, to keep a failure
      // readable. An empty result means that the screens agree.
      if (!ok && ++count <= 5) {
        out << "row " << r + 1 << " col " << c + 1 << ": want U+" << std::hex << uint32_t(glyph)
            << " attr " << int(cell.attr) << ", shown U+" << uint32_t(s.ch) << std::dec << " fg "
            << s.fg << " bg " << s.bg << (s.bold ? " bold" : "") << (s.reverse ? " reverse" : "")
            << "\n";
      }
    }
  }
  if (count > 5) out << "... " << count << " cells differ\n";
  return out.str();
}

// The grid counts rows and columns from 0, the emulator from 1. A hidden cursor may be anywhere,
// so its position is not compared; the shape is left to CursorShapesAndVisibility.
std::string CursorDifference(const e2e::VtScreen& vt, const CellGrid& g) {
  std::ostringstream out;
  if (g.cursorShape == CursorShape::Hidden) {
    if (vt.CursorVisible()) out << "cursor shown, want hidden";
    return out.str();
  }
  if (!vt.CursorVisible()) out << "cursor hidden; ";
  if (vt.CursorRow() != g.cursorRow + 1 || vt.CursorColumn() != g.cursorColumn + 1)
    out << "cursor at " << vt.CursorColumn() << "," << vt.CursorRow() << " want "
        << g.cursorColumn + 1 << "," << g.cursorRow + 1 << "; ";
  return out.str();
}

// Rows lie one after the other in the grid, so a text that passes column 80 continues on the next
// row.
void Write(CellGrid& g, int index, uint8_t attr, std::string_view text) {
  for (unsigned char ch : text) g.Set(index++, Cell{ch, attr});
}

class EveryTerminal : public ::testing::TestWithParam<Terminal> {};

TEST_P(EveryTerminal, AllGlyphsAndColoursAreShown) {
  Rig rig(GetParam());
  CellGrid g;
  // 37 is odd, so b * 37 % 256 takes each value once: 256 glyphs, each with an attribute of its
  // own.
  for (int b = 0; b < 256; ++b) g.Set(b, Cell{uint8_t(b), uint8_t(b * 37 % 256)});
  for (int a = 0; a < 256; ++a) g.Set(400 + a, Cell{uint8_t('A' + a % 26), uint8_t(a)});
  // Blanks get a block of their own, again with every attribute, because a writer may produce them
  // by erasing instead of sending characters, and the background must be right then too.
  for (int a = 0; a < 256; ++a) g.Set(800 + a, Cell{' ', uint8_t(a)});
  g.cursorShape = CursorShape::Hidden;
  rig.Present(g);
  EXPECT_EQ(Differences(rig.vt, g, GetParam().depth), "");
  EXPECT_EQ(CursorDifference(rig.vt, g), "");
}

TEST_P(EveryTerminal, RandomChangesKeepTheTerminalInStep) {
  Rig rig(GetParam());
  CellGrid g;
  // A fixed seed, so that a failing step can be repeated.
  std::mt19937 rnd(4711);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rnd); };
  auto text = [&](int n) {
    std::string s;
    // Seven of ten characters are plain letters; the others are any byte, including those below
    // 32, which CP437 shows as glyphs.
    for (int k = 0; k < n; ++k) s += char(pick(0, 9) < 7 ? pick('a', 'z') : pick(0, 255));
    return s;
  };
  for (int step = 0; step < 150; ++step) {
    switch (pick(0, 5)) {
      case 0:
      case 1:  // typing
        Write(g, pick(0, 25 * 80 - 1), uint8_t(pick(0, 255)), text(pick(1, 12)));
        break;
      case 2: {  // a box in one colour, often blank
        int top = pick(0, 20), left = pick(0, 60), h = pick(1, 5), w = pick(1, 80 - left);
        uint8_t ch = pick(0, 2) ? ' ' : uint8_t(pick(0, 255)), attr = uint8_t(pick(0, 255));
        for (int r = top; r < top + h; ++r)
          for (int c = left; c < left + w; ++c) g.Set(r * 80 + c, Cell{ch, attr});
        break;
      }
      case 3: {  // the text area scrolls
        int top = pick(1, 10), bottom = pick(top + 4, 23), n = pick(1, 3);
        // The rows are overwritten while they are being moved, so the old contents are read from a
        // copy.
        auto snap = g.Snapshot();
        bool up = pick(0, 1);
        for (int r = top; r <= bottom; ++r) {
          // With top 3, bottom 10, n 2 and scrolling up, row 3 takes row 5, while rows 9 and 10
          // would come from outside the area and turn blank. The loop below then writes texts into
          // those new rows.
          int from = up ? r + n : r - n;
          for (int c = 0; c < 80; ++c)
            g.Set(r * 80 + c, from >= top && from <= bottom ? snap[std::size_t(from * 80 + c)]
                                                            : Cell{' ', 0x17});
        }
        for (int k = 0; k < n; ++k)
          Write(g, (up ? bottom - k : top + k) * 80, 0x17, text(pick(0, 60)));
        break;
      }
      case 4: {  // cursor
        static constexpr CursorShape shapes[] = {CursorShape::Hidden, CursorShape::Underline,
                                                 CursorShape::Block};
        g.cursorShape = shapes[pick(0, 2)];
        g.cursorRow = pick(0, 24);
        g.cursorColumn = pick(0, 79);
        break;
      }
      case 5:  // a full repaint
        // Repaints in one of five cases. In the others the grid is unchanged, so presenting the
        // same picture again is covered as well.
        if (pick(0, 4) == 0) {
          uint8_t attr = uint8_t(pick(0, 255));
          for (int i = 0; i < 2000; ++i) g.Set(i, Cell{' ', attr});
        }
        break;
    }
    rig.Present(g);
    SCOPED_TRACE("step " + std::to_string(step));
    // Stops at the first wrong step, as the steps after it start from a screen that is already
    // wrong.
    ASSERT_EQ(Differences(rig.vt, g, GetParam().depth), "");
    ASSERT_EQ(CursorDifference(rig.vt, g), "");
  }
}

TEST_P(EveryTerminal, OnlyChangedCellsAreSent) {
  Rig rig(GetParam());
  CellGrid g;
  for (int i = 0; i < 2000; ++i) g.Set(i, Cell{uint8_t('a' + i % 26), 0x17});
  g.cursorShape = CursorShape::Underline;
  rig.Present(g);
  // Present returns the bytes received, so 0 means that not even a cursor movement was sent.
  EXPECT_EQ(rig.Present(g), 0u) << "nothing changed";
  g.Set(10 * 80 + 40, Cell{'X', 0x4E});
  // Cell 841 is set to the content it already has: 841 % 26 is 9, which is 'j'. Setting a cell
  // must not count as changing it.
  g.Set(10 * 80 + 41, Cell{uint8_t('a' + (10 * 80 + 41) % 26), 0x17});  // 'j' as shown
  rig.Present(g);
  EXPECT_NE(rig.sent.find('X'), std::string::npos);
  EXPECT_EQ(rig.sent.find('j'), std::string::npos) << "the unchanged neighbour is not sent";
  EXPECT_LT(rig.sent.size(), 100u);
  EXPECT_EQ(Differences(rig.vt, g, GetParam().depth), "");
}

TEST_P(EveryTerminal, TypingAndDeletingInsideARowKeepTheTerminalInStep) {
  Rig rig(GetParam());
  CellGrid g;
  std::mt19937 rnd(815);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rnd); };
  // The letters repeat only after 26 cells, so in a fresh row a shift by up to 12 cells changes
  // every cell it moves.
  for (int i = 0; i < 2000; ++i) g.Set(i, Cell{uint8_t('a' + i * 7 % 26), 0x17});
  g.cursorShape = CursorShape::Underline;
  rig.Present(g);
  // Insert mode: the rest of the row moves right (its end falls off) or left
  // (blanks come in), by one or by a word, in the row's colour or another.
  for (int step = 0; step < 60; ++step) {
    // Three of four steps shift by one cell, the others by 2 to 12.
    const int row = pick(0, 24), at = pick(0, 78), n = pick(0, 3) ? 1 : pick(2, 12);
    const uint8_t attr = pick(0, 3) ? 0x17 : 0x4E;
    const std::vector<Cell> line(g.Data() + row * 80, g.Data() + row * 80 + 80);
    for (int c = at; c < 80; ++c) {
      // Odd steps delete, even steps insert. With at 10 and n 3, deleting puts the old column 13
      // into column 10 and blanks columns 77 to 79; inserting puts new letters into columns 10 to
      // 12 and the old column 10 into column 13.
      const int from = step % 2 ? c + n : c - n;
      const Cell moved = from < 0 || from >= 80 ? Cell{' ', 0x17} : line[std::size_t(from)];
      g.Set(row * 80 + c, step % 2 || c >= at + n ? moved : Cell{uint8_t('A' + pick(0, 25)), attr});
    }
    g.cursorRow = row;
    // at + n can be as large as 90, so the cursor is held in the last column.
    g.cursorColumn = std::min(79, at + n);
    rig.Present(g);
    SCOPED_TRACE("step " + std::to_string(step));
    ASSERT_EQ(Differences(rig.vt, g, GetParam().depth), "");
    ASSERT_EQ(CursorDifference(rig.vt, g), "");
  }
  // The rest limits the number of bytes, which is asked of the direct writer only. The vt100 is
  // left out because it has no function to insert a character.
  if (GetParam().output != ConsoleOutput::Direct || std::string(GetParam().term) == "vt100") return;
  // A character typed at the start of a full row: the terminal moves the row.
  std::vector<Cell> line(g.Data() + 5 * 80, g.Data() + 6 * 80);
  g.Set(5 * 80, Cell{'Q', 0x17});
  for (int c = 1; c < 80; ++c) g.Set(5 * 80 + c, line[std::size_t(c - 1)]);
  // Sending the row anew would take at least 80 bytes; fewer than 20 leave room only for moving it
  // and writing the Q.
  EXPECT_LT(rig.Present(g), 20u) << rig.sent;
  EXPECT_EQ(Differences(rig.vt, g, GetParam().depth), "");
}

// Terminal type and writer together form the test's name, so a pair may appear only once here.
const Terminal kSetups[] = {
    {"xterm-256color", ConsoleOutput::Direct, Depth::Sixteen},
    {"xterm-256color", ConsoleOutput::Ncurses, Depth::Sixteen},
    {"xterm", ConsoleOutput::Direct, Depth::Eight},
    {"xterm", ConsoleOutput::Ncurses, Depth::Eight},
    {"linux", ConsoleOutput::Direct, Depth::Eight},
    {"vt100", ConsoleOutput::Direct, Depth::Mono},
    {"vt100", ConsoleOutput::Ncurses, Depth::Mono},
};
INSTANTIATE_TEST_SUITE_P(Terminals, EveryTerminal, ::testing::ValuesIn(kSetups),
                         [](const auto& testInfo) {
                           // Test names may hold only letters, digits and underscores:
                           // "xterm-256color/direct" becomes "xterm_256color_direct".
                           std::string n = Name(testInfo.param);
                           for (char& c : n)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

class BothWriters : public ::testing::TestWithParam<ConsoleOutput> {
 protected:
  Terminal Xterm() const { return {"xterm-256color", GetParam(), Depth::Sixteen}; }
};

TEST_P(BothWriters, CursorShapesAndVisibility) {
  Rig rig(Xterm());
  CellGrid g;
  g.cursorRow = 4;
  g.cursorColumn = 9;
  g.cursorShape = CursorShape::Block;
  rig.Present(g);
  EXPECT_TRUE(rig.vt.CursorVisible());
  EXPECT_EQ(rig.vt.CursorShape(), VTERM_PROP_CURSORSHAPE_BLOCK);
  EXPECT_EQ(CursorDifference(rig.vt, g), "");
  g.cursorShape = CursorShape::Underline;
  // The bottom right corner, where a terminal could wrap or scroll; the emulator must report
  // column 80, row 25.
  g.cursorRow = 24;
  g.cursorColumn = 79;
  rig.Present(g);
  EXPECT_EQ(rig.vt.CursorShape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
  EXPECT_EQ(CursorDifference(rig.vt, g), "");
  g.cursorShape = CursorShape::Hidden;
  rig.Present(g);
  EXPECT_FALSE(rig.vt.CursorVisible());
}

TEST_P(BothWriters, TheTerminalIsGivenBack) {
  Rig rig(Xterm());
  // xterm sends Alt-letters as ESC + letter while the program runs; the
  // user's setting is saved first and restored at the end.
  const std::size_t save = rig.sent.find("\x1b[?1036s"), on = rig.sent.find("\x1b[?1036h");
  EXPECT_NE(on, std::string::npos);
  // find returns npos, the largest value, when the save sequence is absent, so this also fails if
  // nothing was saved.
  EXPECT_LT(save, on);
  CellGrid g;
  g.cursorShape = CursorShape::Hidden;
  rig.Present(g);
  EXPECT_TRUE(rig.vt.AltScreen());
  EXPECT_EQ(rig.vt.MouseMode(), VTERM_PROP_MOUSE_MOVE);
  termios during{};
  ::tcgetattr(rig.slave, &during);
  // Keys must arrive one by one, not by the line, and must not be echoed into the picture.
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u);

  // From here on sent holds only what the backend writes while ending.
  rig.sent.clear();
  rig.terminal.reset();
  rig.Pump();
  EXPECT_NE(rig.sent.find("\x1b[?1036r"), std::string::npos);
  EXPECT_FALSE(rig.vt.AltScreen());
  EXPECT_TRUE(rig.vt.CursorVisible());
  EXPECT_EQ(rig.vt.MouseMode(), VTERM_PROP_MOUSE_NONE);
  termios after{};
  ::tcgetattr(rig.slave, &after);
  EXPECT_EQ(after.c_lflag, rig.before.c_lflag);
  EXPECT_EQ(after.c_iflag, rig.before.c_iflag);
  EXPECT_EQ(after.c_oflag, rig.before.c_oflag);
}

TEST_P(BothWriters, TheFatalSignalPathGivesTheTerminalBack) {
  Rig rig(Xterm());
  CellGrid g;
  g.cursorShape = CursorShape::Hidden;
  rig.Present(g);
  // The terminal object stays alive here, so the restoring has to work without its destructor.
  platform::EmergencyRestoreTerminal();
  rig.Pump();
  EXPECT_FALSE(rig.vt.AltScreen());
  EXPECT_TRUE(rig.vt.CursorVisible());
  EXPECT_EQ(rig.vt.MouseMode(), VTERM_PROP_MOUSE_NONE);
  termios after{};
  ::tcgetattr(rig.slave, &after);
  EXPECT_EQ(after.c_lflag, rig.before.c_lflag);
}

TEST_P(BothWriters, SmallWindowShowsTheNoticeUntilItGrows) {
  Rig rig(Xterm(), 20, 60);
  CellGrid g;
  for (int i = 0; i < 2000; ++i) g.Set(i, Cell{'x', 0x1F});
  rig.Present(g);
  EXPECT_TRUE(rig.vt.Contains("Bitte das Fenster auf mindestens 80 x 25")) << rig.vt.Dump();
  EXPECT_TRUE(rig.vt.Contains("(jetzt 60 x 20)")) << rig.vt.Dump();
  EXPECT_FALSE(rig.vt.CursorVisible());

  rig.Resize(25, 80);
  auto events = rig.Events(1000);
  ASSERT_FALSE(events.empty());
  // A resize event carries the new number of rows in row and of columns in column.
  EXPECT_EQ(events[0].kind, InputEvent::Kind::Resize);
  EXPECT_EQ(events[0].row, 25);
  EXPECT_EQ(events[0].column, 80);
  EXPECT_EQ(rig.terminal->Rows(), 25);
  // The grid is the same as before, yet all of it must be sent now, because the window showed the
  // notice instead.
  rig.Present(g);
  EXPECT_EQ(Differences(rig.vt, g, Depth::Sixteen), "");
  EXPECT_FALSE(rig.vt.Contains("Bitte"));
}

TEST_P(BothWriters, TallModeAndALargerWindow) {
  Rig rig(Xterm(), 52, 100);
  EXPECT_EQ(rig.terminal->Rows(), 52);
  EXPECT_EQ(rig.terminal->Columns(), 100);
  CellGrid g;
  g.SetRows(50);
  for (int i = 0; i < 4000; ++i) g.Set(i, Cell{uint8_t('0' + i % 10), 0x2E});
  rig.Present(g);
  EXPECT_EQ(Differences(rig.vt, g, Depth::Sixteen), "");
  // Going from 50 rows to 25 must clear what the tall picture left in rows 26 to 50. The window is
  // larger than either picture, so the rows below and the columns to the right are checked for
  // blanks too.
  g.SetRows(25);
  rig.Present(g);
  EXPECT_EQ(Differences(rig.vt, g, Depth::Sixteen), "");
  for (int r = 26; r <= 52; ++r) EXPECT_EQ(rig.vt.Row(r), "") << "row " << r;
  for (int r = 1; r <= 25; ++r)
    EXPECT_EQ(rig.vt.Text(81, r, 20), std::string(20, ' ')) << "row " << r;
}

TEST_P(BothWriters, KeysArriveThroughTheTerminal) {
  Rig rig(Xterm());
  // Three inputs in one write: Ctrl-Left, an ä as two UTF-8 bytes and a mouse press at column 5,
  // row 3.
  rig.Type("\x1b[1;5D\xc3\xa4\x1b[<0;5;3M");
  std::vector<InputEvent> events;
  for (int k = 0; k < 5 && events.size() < 3; ++k) {
    auto more = rig.Events();
    events.insert(events.end(), more.begin(), more.end());
  }
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].code, 243);
  // The two bytes make one event with the CP437 code of ä, marked literal because it is text and
  // not a command key.
  EXPECT_EQ(events[1].code, 132);
  EXPECT_TRUE(events[1].literal);
  EXPECT_EQ(events[2].kind, InputEvent::Kind::MouseButton);
  // The mouse report counts from 1, the event from 0.
  EXPECT_EQ(events[2].column, 4);
  EXPECT_EQ(events[2].row, 2);

  // A lone ESC becomes the Esc key once the escape delay has passed.
  rig.Type("\x1b");
  events = rig.Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].code, 27);

  // A sequence that arrives in two pieces within the delay is one key.
  rig.Type("\x1b[");
  ::usleep(5000);
  rig.Type("15~");
  events.clear();
  // A round may end without an event while the sequence is still incomplete, so it is tried up to
  // three times.
  for (int k = 0; k < 3 && events.empty(); ++k) events = rig.Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].code, 191);
}

TEST_P(BothWriters, SoftColoursSetThePaletteUntilTheEnd) {
  Rig rig(Xterm());
  std::array<std::array<uint8_t, 3>, 16> soft{};
  soft[1] = {5, 16, 31};   // PC blue, ANSI colour 4
  soft[6] = {25, 25, 13};  // PC brown, ANSI colour 3
  ASSERT_TRUE(rig.terminal->SetPalette(soft));
  rig.Pump();
  // The expected values fit v * 255 / 63 rounded down: 5 gives 20 (14 hex), 16 gives 64 (40 hex)
  // and 31 gives 125 (7d hex).
  EXPECT_NE(rig.sent.find("\x1b]4;4;rgb:14/40/7d"), std::string::npos);
  EXPECT_NE(rig.sent.find("\x1b]4;3;rgb:65/65/34"), std::string::npos);
  rig.sent.clear();
  rig.terminal.reset();
  rig.Pump();
  EXPECT_NE(rig.sent.find("\x1b]104"), std::string::npos) << "the palette is given back";
}

// The Linux console has no alternate screen: on the way out, ordinary or
// through the fatal-signal path, the program's picture is cleared and the
// cursor left on the last row. No xterm mode is sent to it.
TEST(ConsoleTerminal, TheLinuxConsoleIsLeftClean) {
  for (bool fatal : {false, true}) {
    SCOPED_TRACE(fatal ? "fatal signal" : "ordinary end");
    Rig rig({"linux", ConsoleOutput::Direct, Depth::Eight});
    // Looked up before the first Present, which empties sent and with it the opening output.
    EXPECT_EQ(rig.sent.find("1036"), std::string::npos);
    CellGrid g;
    for (int i = 0; i < CellGrid::kColumns * 25; ++i) g.Set(i, Cell{uint8_t('A' + i % 26), 0x1F});
    g.cursorRow = 3;
    g.cursorShape = CursorShape::Block;
    rig.Present(g);
    ASSERT_FALSE(rig.vt.AltScreen());
    // Makes sure that a picture was there; otherwise the empty rows checked below would prove
    // nothing.
    ASSERT_NE(rig.vt.Row(1), "");
    if (fatal)
      platform::EmergencyRestoreTerminal();
    else
      rig.terminal.reset();
    rig.Pump();
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(rig.vt.Row(r), "") << "row " << r;
    EXPECT_EQ(rig.vt.CursorRow(), 25);
    EXPECT_EQ(rig.vt.CursorColumn(), 1);
    EXPECT_TRUE(rig.vt.CursorVisible());
  }
}

TEST(ConsoleTerminal, EightColourTerminalsKeepTheirPalette) {
  Rig rig({"xterm", ConsoleOutput::Direct, Depth::Eight});
  // The caller learns from false that the palette was not set; with xterm-256color the test above
  // expects true.
  EXPECT_FALSE(rig.terminal->SetPalette({}));
}

TEST(ConsoleTerminal, EveryKeyOfTheKeyboardTableArrivesAsItsCode) {
  Rig rig({"xterm-256color", ConsoleOutput::Direct, Depth::Sixteen});
  const auto keys = e2e::xterm::KeyboardTable();
  std::string typed;
  for (const auto& k : keys) typed += k.bytes;
  // All sequences arrive without pauses, so the backend has to find the end of each key from the
  // bytes alone.
  rig.Type(typed);  // as fast as a paste
  std::vector<InputEvent> events;
  for (int k = 0; k < 20 && events.size() < keys.size(); ++k) {
    auto more = rig.Events(200);
    events.insert(events.end(), more.begin(), more.end());
  }
  // An assertion, because the loop below uses the same index for both lists.
  ASSERT_EQ(events.size(), keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(events[i].kind, InputEvent::Kind::Key) << keys[i].name;
    EXPECT_EQ(int(events[i].code), keys[i].code) << keys[i].name;
  }
  // Esc is typed alone and last: followed by other bytes, it would be read as the start of a
  // sequence.
  rig.Type(e2e::xterm::kEsc);
  events = rig.Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].code, 27) << "Esc";
}

INSTANTIATE_TEST_SUITE_P(Writers, BothWriters,
                         ::testing::Values(ConsoleOutput::Direct, ConsoleOutput::Ncurses),
                         [](const auto& testInfo) {
                           return std::string(testInfo.param == ConsoleOutput::Direct ? "Direct"
                                                                                      : "Ncurses");
                         });

}  // namespace
