#include "platform/console_terminal.h"

#include <curses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <bitset>
#include <clocale>
#include <csignal>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/cp437.h"
#include "platform/key_decoder.h"
#include "platform/signals.h"

namespace platform {

namespace {

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) to the
// terminal's ANSI order (black, red, green, yellow, blue, magenta, cyan, white).
constexpr std::array<int, 8> kPcToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr const char* kMouseOn = "\x1b[?1003h\x1b[?1006h";
constexpr const char* kMouseOff = "\x1b[?1003l\x1b[?1006l";
constexpr const char* kCursorDefault = "\x1b[0 q";

// What the fatal-signal path needs to give the terminal back: the modes found
// at start. Written once when the terminal opens.
struct termios savedModes;
volatile std::sig_atomic_t consoleOpen = 0;

void WriteAll(const char* s) {
  std::size_t n = std::strlen(s);
  while (n > 0) {
    ssize_t w = ::write(STDOUT_FILENO, s, n);
    if (w <= 0) return;
    s += w;
    n -= std::size_t(w);
  }
}

class ConsoleTerminal : public Terminal {
 public:
  ConsoleTerminal() {
    ::tcgetattr(STDIN_FILENO, &savedModes);
    std::setlocale(LC_ALL, "");
    screen_ = newterm(nullptr, stdout, stdin);
    set_term(screen_);
    raw();
    noecho();
    nonl();
    keypad(stdscr, FALSE);
    intrflush(stdscr, FALSE);
    leaveok(stdscr, FALSE);
    curs_set(0);
    colours_ = has_colors();
    if (colours_) {
      start_color();
      sixteen_ = COLORS >= 16 && COLOR_PAIRS > 256;
    }
    consoleOpen = 1;
    fflush(stdout);
    WriteAll(kMouseOn);
    last_.fill(Cell{0, 0});  // nothing sent yet
  }

  ~ConsoleTerminal() override {
    WriteAll(kMouseOff);
    WriteAll(kCursorDefault);
    curs_set(1);
    endwin();
    delscreen(screen_);
    consoleOpen = 0;
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedModes);
    WriteAll("\x1b[?25h");
  }

  int Rows() const override { return LINES; }
  int Columns() const override { return COLS; }
  bool HasColours() const override { return colours_; }
  bool HasMouse() const override { return true; }

  void Present(CellGrid& grid) override {
    const int rows = grid.Rows();
    if (LINES < rows || COLS < CellGrid::kColumns) {
      ShowTooSmall(rows);
      grid.ClearDamage();
      return;
    }
    if (tooSmallShown_) {
      tooSmallShown_ = false;
      erase();
      last_.fill(Cell{0, 0});
      grid.DamageAll();
    }
    if (rows != lastRows_) {
      // Rows below the program screen stay blank.
      for (int r = rows; r < LINES; ++r) {
        move(r, 0);
        clrtoeol();
      }
      lastRows_ = rows;
    }
    for (int r = 0; r < rows; ++r) {
      const auto& d = grid.RowDamage(r);
      for (int c = d.first; c <= d.last; ++c) {
        int i = r * CellGrid::kColumns + c;
        Cell cell = grid.Get(i);
        if (cell == last_[std::size_t(i)]) continue;
        last_[std::size_t(i)] = cell;
        Put(r, c, cell);
      }
    }
    grid.ClearDamage();
    if (grid.cursorShape == CursorShape::Hidden) {
      curs_set(0);
    } else {
      curs_set(1);
      move(grid.cursorRow, grid.cursorColumn);
    }
    refresh();
    if (grid.cursorShape != lastShape_) {
      lastShape_ = grid.cursorShape;
      if (grid.cursorShape == CursorShape::Block)
        WriteAll("\x1b[2 q");
      else if (grid.cursorShape == CursorShape::Underline)
        WriteAll("\x1b[4 q");
    }
  }

  bool WaitForInput(int timeoutMs) override {
    if (!events_.empty()) return true;
    int64_t start = clock_.MonotonicMs();
    for (;;) {
      if (TakeResizeSignal()) Resize();
      if (!events_.empty()) return true;
      int64_t left = timeoutMs - (clock_.MonotonicMs() - start);
      int wait = int(left < 0 ? 0 : left);
      if (decoder_.Pending() && wait > KeyDecoder::kEscapeDelayMs) wait = KeyDecoder::kEscapeDelayMs;
      pollfd pfd{STDIN_FILENO, POLLIN, 0};
      int r = ::poll(&pfd, 1, wait);
      if (r > 0) {
        char buf[256];
        ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n > 0) {
          std::vector<InputEvent> out;
          decoder_.Feed(std::string_view(buf, std::size_t(n)), out);
          events_.insert(events_.end(), out.begin(), out.end());
        } else if (n == 0) {
          // The terminal is gone: act as if hung up.
          SimulateSignal(SIGHUP);
          return false;
        }
      } else if (r == 0 && decoder_.Pending()) {
        std::vector<InputEvent> out;
        decoder_.Timeout(out);
        events_.insert(events_.end(), out.begin(), out.end());
      } else if (r < 0) {
        return !events_.empty();  // a signal: let the caller look at it
      }
      if (!events_.empty()) return true;
      if (clock_.MonotonicMs() - start >= timeoutMs && !decoder_.Pending()) return false;
    }
  }

  std::optional<InputEvent> NextEvent() override {
    if (events_.empty()) return std::nullopt;
    InputEvent e = events_.front();
    events_.pop_front();
    return e;
  }

  void Bell() override {
    beep();
  }

  Clock& GetClock() override { return clock_; }

  bool SetPalette(const std::array<std::array<uint8_t, 3>, 16>& rgb) override {
    if (!colours_ || !can_change_color() || COLORS < 16) return false;
    for (int c = 1; c <= 14; ++c) {
      int ansi = kPcToAnsi[std::size_t(c & 7)] + (c & 8);
      init_color(short(ansi), short(rgb[std::size_t(c)][0] * 1000 / 63),
                 short(rgb[std::size_t(c)][1] * 1000 / 63), short(rgb[std::size_t(c)][2] * 1000 / 63));
    }
    return true;
  }

 private:
  void Put(int r, int c, Cell cell) {
    cchar_t cc;
    wchar_t wc[2] = {wchar_t(kCp437ToUnicode[cell.ch]), 0};
    attr_t attrs = A_NORMAL;
    short pair = 0;
    if (colours_) {
      int fg = cell.attr & 15, bg = (cell.attr >> 4) & 15;
      pair = Pair(fg, bg, attrs);
    } else {
      // Monochrome: light text normal, dark on light reversed, bright bold.
      int fg = cell.attr & 15, bg = (cell.attr >> 4) & 7;
      if (bg != 0 && fg == 0) attrs |= A_REVERSE;
      if (fg >= 8) attrs |= A_BOLD;
    }
    setcchar(&cc, wc, attrs, pair, nullptr);
    mvadd_wch(r, c, &cc);
  }

  short Pair(int fg, int bg, attr_t& attrs) {
    int tf, tb;
    short index;
    if (sixteen_) {
      tf = kPcToAnsi[std::size_t(fg & 7)] + (fg & 8);
      tb = kPcToAnsi[std::size_t(bg & 7)] + (bg & 8);
      index = short(1 + fg * 16 + bg);
    } else {
      tf = kPcToAnsi[std::size_t(fg & 7)];
      tb = kPcToAnsi[std::size_t(bg & 7)];
      if (fg & 8) attrs |= A_BOLD;
      index = short(1 + (fg & 7) * 8 + (bg & 7));
    }
    if (!pairMade_[std::size_t(index)]) {
      init_pair(index, short(tf), short(tb));
      pairMade_[std::size_t(index)] = true;
    }
    return index;
  }

  void ShowTooSmall(int rows) {
    if (!tooSmallShown_) {
      tooSmallShown_ = true;
      erase();
      std::string note = Cp437ToUtf8("Bitte das Fenster auf mindestens 80 x "_cp) +
                         std::to_string(rows) + Cp437ToUtf8(" Zeichen vergrößern."_cp);
      mvaddnstr(0, 0, note.c_str(), -1);
      curs_set(0);
      refresh();
    }
  }

  void Resize() {
    winsize ws{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
      resizeterm(ws.ws_row, ws.ws_col);
    clearok(curscr, TRUE);
    erase();
    last_.fill(Cell{0, 0});
    lastRows_ = -1;
    tooSmallShown_ = false;
    InputEvent e;
    e.kind = InputEvent::Kind::Resize;
    e.row = LINES;
    e.column = COLS;
    events_.push_back(e);
  }

  SCREEN* screen_ = nullptr;
  bool colours_ = false;
  bool sixteen_ = false;
  std::bitset<258> pairMade_;
  std::array<Cell, CellGrid::kColumns * CellGrid::kMaxRows> last_{};
  int lastRows_ = -1;
  bool tooSmallShown_ = false;
  CursorShape lastShape_ = CursorShape::Hidden;
  KeyDecoder decoder_;
  std::deque<InputEvent> events_;
  SystemClock clock_;
};

}  // namespace

std::unique_ptr<Terminal> OpenConsoleTerminal() {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) return nullptr;
  return std::make_unique<ConsoleTerminal>();
}

void EmergencyRestoreTerminal() {
  if (!consoleOpen) return;
  consoleOpen = 0;
  WriteAll(kMouseOff);
  WriteAll(kCursorDefault);
  WriteAll("\x1b[0m\x1b[?25h\x1b[?1049l");
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedModes);
}

}  // namespace platform
