#include "platform/console_terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/tiocl.h>
#endif

#include <algorithm>
#include <array>
#include <bitset>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/key_decoder.h"
#include "platform/signals.h"

namespace platform {

namespace {

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) to the
// terminal's ANSI order (black, red, green, yellow, blue, magenta, cyan, white).
constexpr std::array<int, 8> kPcToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};
int AnsiColour(int pc) {
  return kPcToAnsi[std::size_t(pc & 7)] + (pc & 8);
}

// Any-motion mouse reporting in the SGR encoding (1000 and 1002 first for
// terminals that lack 1003).
constexpr std::string_view kMouseOn = "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";
constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";
// Bracketed paste: pasted text comes between "CSI 200~" and "CSI 201~".
constexpr std::string_view kPasteOn = "\x1b[?2004h";
constexpr std::string_view kPasteOff = "\x1b[?2004l";

// xterm's metaSendsEscape: with its default (off) xterm sends Alt-x as the
// 8-bit character "ø", not as ESC x. The user's own setting is saved first
// (XTSAVE) and restored at the end (XTRESTORE; where that is unknown the
// mode is switched off, xterm's default).
constexpr std::string_view kMetaEscapeOn = "\x1b[?1036s\x1b[?1036h";
constexpr std::string_view kMetaEscapeOff = "\x1b[?1036l\x1b[?1036r";

// A TERM as it may be shown in a message: printable ASCII only.
std::string Printable(std::string_view s) {
  std::string out;
  for (char c : s.substr(0, 64)) out += c >= 0x20 && c < 0x7F ? c : '?';
  return out;
}

// What the fatal-signal path needs to give the terminal back, prepared when
// the terminal opens: the only state a signal handler reads.
struct EmergencyState {
  volatile std::sig_atomic_t open = 0;
  int inputFd = 0;
  int outputFd = 1;
  struct termios modes {};
  char restore[512] = {};
  std::size_t restoreLength = 0;
};
EmergencyState emergency;

void WriteFd(int fd, const char* s, std::size_t n) {
  int stalls = 0;
  while (n > 0) {
    ssize_t w = ::write(fd, s, n);
    if (w > 0) {
      s += w;
      n -= std::size_t(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno == EAGAIN && ++stalls < 1000) {
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, 10);
      continue;
    }
    return;  // the terminal is gone
  }
}

// A terminfo string without its padding ("$<5>"); empty when absent.
std::string TermString(const char* name) {
  char* s = tigetstr(const_cast<char*>(name));
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return {};
  std::string out;
  for (const char* p = s; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end) {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

// The UTF-8 bytes of every CP437 glyph.
struct GlyphTable {
  std::array<std::string, 256> utf8;
  GlyphTable() {
    for (int b = 0; b < 256; ++b) AppendUtf8(utf8[std::size_t(b)], kCp437ToUnicode[std::size_t(b)]);
  }
};

// The look of an attribute byte on a terminal with 16, 8 or no colours.
struct Pen {
  int fg = -1, bg = -1;  // ANSI 0..15 (8-colour: 0..7)
  bool bold = false, reverse = false, underline = false;
  bool operator==(const Pen&) const = default;
};

enum class ColourDepth { Mono, Eight, Sixteen };

Pen PenFor(uint8_t attr, ColourDepth depth) {
  const int fg = attr & 15, bg = (attr >> 4) & 15;
  Pen p;
  switch (depth) {
    case ColourDepth::Sixteen:
      p.fg = AnsiColour(fg);
      p.bg = AnsiColour(bg);
      break;
    case ColourDepth::Eight:
      // Bright text as bold; a bright background shows as its dark colour.
      p.fg = AnsiColour(fg & 7);
      p.bg = AnsiColour(bg & 7);
      p.bold = fg >= 8;
      break;
    case ColourDepth::Mono:
      // As on the monochrome adapter: dark on light is reversed, bright is
      // bold, foreground 1 on black underlined.
      p.reverse = (bg & 7) != 0 && (fg & 7) == 0;
      p.bold = fg >= 8;
      p.underline = (fg & 7) == 1 && (bg & 7) == 0;
      break;
  }
  return p;
}

// The Linux console's modifier state (shift, ctrl, alt held), for the keys it
// sends without them; -1 when the terminal is no Linux virtual console.
int LinuxConsoleModifiers(int fd) {
#ifdef __linux__
  char arg = TIOCL_GETSHIFTSTATE;
  if (::ioctl(fd, TIOCLINUX, &arg) != 0) return -1;
  const int state = static_cast<unsigned char>(arg);
  int mods = 0;
  if (state & (1 << 0)) mods |= KeyDecoder::kShift;  // KG_SHIFT
  if (state & (1 << 2)) mods |= KeyDecoder::kCtrl;   // KG_CTRL
  if (state & (1 << 3)) mods |= KeyDecoder::kAlt;    // KG_ALT
  return mods;
#else
  (void)fd;
  return -1;
#endif
}

class ConsoleTerminal : public Terminal {
 public:
  explicit ConsoleTerminal(const ConsoleOptions& options)
      : inFd_(options.inputFd), outFd_(options.outputFd) {
    ::tcgetattr(inFd_, &emergency.modes);
    // Only the character type: numbers and texts are formatted by the
    // program itself and must not follow the user's locale.
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
      // The glyphs are sent as UTF-8 whatever the locale says; ncurses needs
      // a UTF-8 character type to do the same.
      std::setlocale(LC_CTYPE, "C.UTF-8");
    }
    outFile_ = ::fdopen(::dup(outFd_), "w");
    // ncurses flushes at the end of every update: its setup (the alternate
    // screen, cleared row by row) goes out in one write, not one per row.
    if (outFile_) std::setvbuf(outFile_, nullptr, _IOFBF, 16 * 1024);
    inFile_ = ::fdopen(::dup(inFd_), "r");
    std::string term = options.termName;
    if (term.empty()) {
      const char* env = std::getenv("TERM");
      term = env && *env ? env : "xterm-256color";
    }
    screen_ = newterm(term.c_str(), outFile_, inFile_);
    if (screen_ == nullptr) {
      screen_ = newterm("xterm-256color", outFile_, inFile_);
      if (screen_ != nullptr) {
        const std::string note = "RA-ZODO: TERM=" + Printable(term) +
                                 " ist unbekannt, das Terminal wird als xterm-256color "
                                 "angesprochen.\n";
        WriteFd(STDERR_FILENO, note.data(), note.size());
        term = "xterm-256color";
      }
    }
    if (screen_ == nullptr) {  // no terminal description at all
      usable_ = false;
      return;
    }
    set_term(screen_);
    // A terminal that cannot place its cursor (TERM=dumb) is refused before
    // anything is sent to it.
    const std::string cup = TermString("cup");
    if (cup.empty()) {
      delscreen(screen_);
      screen_ = nullptr;
      ::tcsetattr(inFd_, TCSANOW, &emergency.modes);
      usable_ = false;
      return;
    }
    raw();
    noecho();
    nonl();
    keypad(stdscr, FALSE);
    intrflush(stdscr, FALSE);
    leaveok(stdscr, FALSE);
    curs_set(0);
    if (has_colors()) {
      start_color();
      depth_ = COLORS >= 16 && COLOR_PAIRS >= 256 ? ColourDepth::Sixteen : ColourDepth::Eight;
      // Pair 0 is grey on black, the PC's normal colours, so that the 64
      // pairs of an 8-colour terminal suffice.
      assume_default_colors(7, 0);
    }
    linuxConsole_ = term.rfind("linux", 0) == 0;
    decoder_.SetF11F12AreShiftF1F2(term.rfind("rxvt", 0) == 0);
    noCursorCapability_ = TermString("civis").empty();
    erasesWithColour_ = depth_ != ColourDepth::Mono && tigetflag(const_cast<char*>("bce")) > 0;
    const bool ansi = cup.rfind("\x1b[", 0) == 0 && cup.find("%p1%d;%p2%dH") != std::string::npos;
    insertsAndDeletes_ = TermString("ich") == "\x1b[%p1%d@" && TermString("dch") == "\x1b[%p1%dP";
    direct_ = options.output == ConsoleOutput::Direct ||
              (options.output == ConsoleOutput::Automatic && ansi);
    refresh();  // ncurses enters the alternate screen and clears it
    std::fflush(outFile_);

    if (LinuxConsoleModifiers(inFd_) >= 0) {
      const int fd = inFd_;
      decoder_.SetModifierProbe([fd] { return std::max(0, LinuxConsoleModifiers(fd)); });
    }
    escapeDelayMs_ = KeyDecoder::kEscapeDelayMs;
    if (options.escapeDelayMs >= 0) {
      escapeDelayMs_ = options.escapeDelayMs;
    } else if (const char* env = std::getenv("ESCDELAY")) {
      escapeDelayMs_ = std::clamp(std::atoi(env), 5, 1000);
    }
    winsize ws{};
    if (::ioctl(outFd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
      rows_ = ws.ws_row;
      columns_ = ws.ws_col;
    } else {
      rows_ = LINES;
      columns_ = COLS;
    }

    // How to give the terminal back, also from a signal handler.
    std::string restore(kMouseOff);
    restore += kPasteOff;
    restore += "\x1b[0m";
    restore += CursorStyleDefault();
    restore += "\x1b[?25h";
    if (!linuxConsole_) restore += kMetaEscapeOff;
    restore += TermString("rmcup");
    // Without an alternate screen (the Linux console) the program's picture
    // would stay: the screen is cleared and the cursor put on the last row.
    if (TermString("smcup").empty()) {
      leaveClean_ = TermString("clear");
      leaveClean_ +=
          ansi ? std::string("\x1b[999;1H") : std::string(tiparm(cup.c_str(), rows_ - 1, 0));
      restore += leaveClean_;
    }
    emergency.inputFd = inFd_;
    emergency.outputFd = outFd_;
    emergency.restoreLength = std::min(restore.size(), sizeof emergency.restore);
    std::memcpy(emergency.restore, restore.data(), emergency.restoreLength);
    emergency.open = 1;

    Send(kMouseOn);
    Send(kPasteOn);
    if (!linuxConsole_) Send(kMetaEscapeOn);
    ForgetShown();  // nothing sent yet
  }

  ~ConsoleTerminal() override {
    if (screen_ == nullptr) {
      std::fclose(outFile_);
      std::fclose(inFile_);
      return;
    }
    std::string out(kMouseOff);
    out += kPasteOff;
    if (!linuxConsole_) out += kMetaEscapeOff;
    if (paletteChanged_) out += "\x1b]104\x07";
    out += "\x1b[0m";
    out += CursorStyleDefault();
    if (direct_) out += "\x1b[?25h";
    Send(out);
    curs_set(1);
    endwin();
    delscreen(screen_);
    std::fclose(outFile_);
    std::fclose(inFile_);
    emergency.open = 0;
    ::tcsetattr(inFd_, TCSAFLUSH, &emergency.modes);
    Send("\x1b[?25h");
    Send(leaveClean_);
  }

  // A terminal that cannot place its cursor (TERM=dumb) cannot show the program.
  bool Usable() const { return usable_; }

  int Rows() const override { return rows_; }
  int Columns() const override { return columns_; }
  bool HasColours() const override { return depth_ != ColourDepth::Mono; }
  bool HasMouse() const override { return true; }

  void Present(CellGrid& grid) override {
    const int rows = grid.Rows();
    if (rows_ < rows || columns_ < CellGrid::kColumns) {
      ShowTooSmall(rows);
      grid.ClearDamage();
      return;
    }
    if (tooSmallShown_ || rows != lastRows_) {
      // A new picture: the terminal is cleared (the rows below the program
      // screen stay blank) and every cell is sent.
      tooSmallShown_ = false;
      lastRows_ = rows;
      ClearAll();
      grid.DamageAll();
    }
    if (direct_)
      PresentDirect(grid);
    else
      PresentNcurses(grid);
    grid.ClearDamage();
  }

  bool WaitForInput(int timeoutMs) override {
    const int64_t deadline = clock_.MonotonicMs() + std::max(0, timeoutMs);
    for (;;) {
      if (TakeResizeSignal()) Resize();
      if (!events_.empty()) return true;
      int64_t now = clock_.MonotonicMs();
      const bool pending = decoder_.Pending();
      if (pending && now - lastByteMs_ >= escapeDelayMs_) {
        Decoded([&](std::vector<InputEvent>& out) { decoder_.Timeout(out); });
        continue;
      }
      const bool pasting = decoder_.Pasting();
      if (pasting && now - lastByteMs_ >= kPasteSilenceMs) {
        Decoded([&](std::vector<InputEvent>& out) { decoder_.EndPaste(out); });
        continue;
      }
      int64_t wait = deadline - now;
      if (pending) wait = std::min<int64_t>(wait, lastByteMs_ + escapeDelayMs_ - now);
      if (pasting) wait = std::min<int64_t>(wait, lastByteMs_ + kPasteSilenceMs - now);
      pollfd pfd{inFd_, POLLIN, 0};
      int r = ::poll(&pfd, 1, int(std::max<int64_t>(wait, 0)));
      if (r > 0) {
        char buf[512];
        ssize_t n = ::read(inFd_, buf, sizeof buf);
        if (n > 0) {
          lastByteMs_ = clock_.MonotonicMs();
          Decoded([&](std::vector<InputEvent>& out) {
            decoder_.Feed(std::string_view(buf, std::size_t(n)), out);
          });
          continue;
        }
        if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
          // The terminal is gone: as if hung up.
          SimulateSignal(SIGHUP);
          return false;
        }
      } else if (r < 0) {
        if (TakeResizeSignal()) Resize();
        return !events_.empty();  // a signal: the caller looks at it
      }
      now = clock_.MonotonicMs();
      if (now >= deadline && !(decoder_.Pending() && now - lastByteMs_ >= escapeDelayMs_))
        return !events_.empty();
    }
  }

  std::optional<InputEvent> NextEvent() override {
    if (events_.empty()) return std::nullopt;
    InputEvent e = events_.front();
    events_.pop_front();
    return e;
  }

  void Bell() override { Send("\x07"); }

  bool ScreenBlanked() override {
#ifdef __linux__
    if (!linuxConsole_) return false;
    char arg = TIOCL_BLANKEDSCREEN;
    return ::ioctl(outFd_, TIOCLINUX, &arg) > 0;  // the blanked console's number, or 0
#else
    return false;
#endif
  }

  Clock& GetClock() override { return clock_; }

  bool SetPalette(const std::array<std::array<uint8_t, 3>, 16>& rgb) override {
    if (depth_ != ColourDepth::Sixteen || linuxConsole_ || !can_change_color()) return false;
    std::string out;
    for (int c = 1; c <= 14; ++c) {
      char buf[64];
      auto v = [&](int k) { return rgb[std::size_t(c)][std::size_t(k)] * 255 / 63; };
      std::snprintf(buf, sizeof buf, "\x1b]4;%d;rgb:%02x/%02x/%02x\x07", AnsiColour(c), v(0), v(1),
                    v(2));
      out += buf;
    }
    Send(out);
    if (!paletteChanged_) {
      // The fatal-signal path gives the palette back too.
      constexpr std::string_view kResetPalette = "\x1b]104\x07";
      emergency.open = 0;
      if (emergency.restoreLength + kResetPalette.size() <= sizeof emergency.restore) {
        std::memmove(emergency.restore + kResetPalette.size(), emergency.restore,
                     emergency.restoreLength);
        std::memcpy(emergency.restore, kResetPalette.data(), kResetPalette.size());
        emergency.restoreLength += kResetPalette.size();
      }
      emergency.open = 1;
    }
    paletteChanged_ = true;
    return true;
  }

 private:
  template <class F>
  void Decoded(F&& f) {
    std::vector<InputEvent> out;
    f(out);
    events_.insert(events_.end(), out.begin(), out.end());
  }

  void Send(std::string_view s) { WriteFd(outFd_, s.data(), s.size()); }

  std::string CursorStyleDefault() const { return linuxConsole_ ? "\x1b[?0c" : "\x1b[0 q"; }
  // The PC cursor blinks: blinking block and underline.
  std::string CursorStyle(CursorShape shape) const {
    if (linuxConsole_) return shape == CursorShape::Block ? "\x1b[?6c" : "\x1b[?2c";
    return shape == CursorShape::Block ? "\x1b[1 q" : "\x1b[3 q";
  }

  void ClearAll() {
    ForgetShown();
    if (direct_) {
      Send("\x1b[0m\x1b[H\x1b[2J");
      pen_ = Pen{};
      penKnown_ = false;
      posKnown_ = false;
    } else {
      clearok(curscr, TRUE);
      erase();
    }
  }

  // --- Direct writer -------------------------------------------------------

  void PresentDirect(CellGrid& grid) {
    out_.clear();
    const auto [scrollTop, scrollBottom] = Scroll(grid);
    for (int r = 0; r < grid.Rows(); ++r) {
      CellGrid::Damage d = grid.RowDamage(r);
      if (r >= scrollTop && r <= scrollBottom)
        d = CellGrid::Damage{0, CellGrid::kColumns - 1};
      else if (d.first <= d.last)
        ShiftRow(grid, r, d);
      for (int c = d.first; c <= d.last; ++c) {
        const int i = r * CellGrid::kColumns + c;
        const Cell cell = grid.Get(i);
        if (shown_[std::size_t(i)].Is(cell)) continue;
        MoveTo(r, c);
        SetPen(PenFor(cell.attr, depth_));
        if (const int run = BlankRun(grid, r, c, d.last); run > 0) {
          // A run of blanks is erased in the pen's background (ECH); the
          // cursor stays where it is.
          if (c + run == CellGrid::kColumns && columns_ == CellGrid::kColumns) {
            out_ += "\x1b[K";  // to the end of the row
          } else {
            out_ += "\x1b[";
            out_ += std::to_string(run);
            out_ += 'X';
          }
          for (int k = 0; k < run; ++k) shown_[std::size_t(i + k)] = Shown{cell, true};
          if (c + run == CellGrid::kColumns) break;
          c += run - 1;
          continue;
        }
        out_ += glyphs_.utf8[cell.ch];
        shown_[std::size_t(i)] = Shown{cell, true};
        ++column_;
        if (column_ >= columns_) posKnown_ = false;  // the terminal may wait to wrap
      }
    }
    if (grid.cursorShape == CursorShape::Hidden) {
      if (cursorShown_ != 0) out_ += "\x1b[?25l";
      cursorShown_ = 0;
    } else {
      MoveTo(grid.cursorRow, grid.cursorColumn);
      if (cursorShown_ != 1) out_ += "\x1b[?25h";
      cursorShown_ = 1;
    }
    if (grid.cursorShape != CursorShape::Hidden && grid.cursorShape != lastShape_) {
      lastShape_ = grid.cursorShape;
      out_ += CursorStyle(grid.cursorShape);
    }
    Send(out_);
  }

  // Typing in insert mode moves the rest of a row right, deleting moves it
  // left. Where the terminal inserts and deletes characters, it moves the
  // cells itself and only the cells that came new are sent: when that is
  // cheaper, the row's cells from the first change are moved and the damage
  // widened to the row's end (the cells moved in at its end are unknown).
  void ShiftRow(const CellGrid& grid, int r, CellGrid::Damage& d) {
    if (!insertsAndDeletes_ || columns_ != CellGrid::kColumns) return;
    constexpr int kLast = CellGrid::kColumns - 1;
    const Cell* now = grid.Data() + r * CellGrid::kColumns;
    Shown* shown = shown_.data() + r * CellGrid::kColumns;
    int first = d.first;
    while (first <= d.last && shown[first].Is(now[first])) ++first;
    if (first > d.last) return;
    // Cells to send: as the row stands, and after a move by `shift` (right
    // when positive); the cells a move brings in count as sent.
    auto toSend = [&](int shift) {
      int n = std::abs(shift);
      for (int c = first; c <= kLast; ++c) {
        const int from = c - shift;
        if (from < first || from > kLast) continue;
        n += !shown[from].Is(now[c]);
      }
      return n;
    };
    const int asItStands = toSend(0);
    if (asItStands <= kMinShiftGain) return;
    int best = 0, bestCost = asItStands - kMinShiftGain;
    for (int k = 1; k <= kMaxShift; ++k)
      for (int shift : {k, -k})
        if (const int cost = toSend(shift); cost < bestCost) bestCost = cost, best = shift;
    if (best == 0) return;
    MoveTo(r, first);
    const int n = std::abs(best);
    AppendCsi(out_, n, best > 0 ? '@' : 'P');
    if (best > 0) {
      std::copy_backward(shown + first, shown + kLast + 1 - n, shown + kLast + 1);
      std::fill(shown + first, shown + first + n, Shown{});
    } else {
      std::copy(shown + first + n, shown + kLast + 1, shown + first);
      std::fill(shown + kLast + 1 - n, shown + kLast + 1, Shown{});
    }
    d.first = int16_t(first);
    d.last = int16_t(kLast);
  }
  // A move costs its sequence: it must save more cells than that.
  static constexpr int kMinShiftGain = 4;
  static constexpr int kMaxShift = 16;

  bool RowShows(const CellGrid& grid, int newRow, int oldRow) const {
    const Cell* now = grid.Data() + newRow * CellGrid::kColumns;
    const Shown* shown = shown_.data() + oldRow * CellGrid::kColumns;
    for (int c = 0; c < CellGrid::kColumns; ++c)
      if (!shown[c].Is(now[c])) return false;
    return true;
  }

  // When rows of the picture moved up or down (the editor scrolls), the
  // terminal moves them in a scrolling region and only the rows that came new
  // are sent. Returns the region's rows (first > last when nothing scrolled).
  std::pair<int, int> Scroll(const CellGrid& grid) {
    const int rows = grid.Rows();
    int damaged = 0;
    for (int r = 0; r < rows; ++r) damaged += grid.RowDamage(r).first <= grid.RowDamage(r).last;
    if (damaged < kMinScrollGain) return {1, 0};
    int bestGain = 0, bestShift = 0, bestStart = 0, bestEnd = 0;
    for (int shift : {1, -1, 2, -2, 3, -3}) {
      int start = -1, gain = 0;
      for (int r = 0; r <= rows; ++r) {
        const int from = r + shift;
        const bool moved = r < rows && from >= 0 && from < rows && RowShows(grid, r, from);
        if (moved) {
          if (start < 0) start = r, gain = 0;
          if (!RowShows(grid, r, r)) ++gain;
          continue;
        }
        if (start >= 0 && gain > bestGain) {
          bestGain = gain, bestShift = shift, bestStart = start, bestEnd = r - 1;
        }
        start = -1;
      }
    }
    if (bestGain < kMinScrollGain) return {1, 0};
    // Rows top..bottom move by the shift: up (the bottom rows come new) or down.
    const int n = std::abs(bestShift);
    const int top = bestShift > 0 ? bestStart : bestStart - n;
    const int bottom = bestShift > 0 ? bestEnd + n : bestEnd;
    out_ += "\x1b[0m\x1b[";
    out_ += std::to_string(top + 1) + ";" + std::to_string(bottom + 1) + "r";
    if (bestShift > 0) {
      out_ += "\x1b[" + std::to_string(bottom + 1) + "H";
      out_.append(std::size_t(n), '\n');
    } else {
      out_ += "\x1b[" + std::to_string(top + 1) + "H";
      for (int k = 0; k < n; ++k) out_ += "\x1bM";
    }
    out_ += "\x1b[r";
    pen_ = Pen{};
    penKnown_ = true;
    posKnown_ = false;
    auto row = [&](int r) { return shown_.begin() + r * CellGrid::kColumns; };
    if (bestShift > 0) {
      for (int r = top; r <= bottom - n; ++r) std::copy(row(r + n), row(r + n + 1), row(r));
      for (int r = bottom - n + 1; r <= bottom; ++r) std::fill(row(r), row(r + 1), Shown{});
    } else {
      for (int r = bottom; r >= top + n; --r) std::copy(row(r - n), row(r - n + 1), row(r));
      for (int r = top; r < top + n; ++r) std::fill(row(r), row(r + 1), Shown{});
    }
    return {top, bottom};
  }
  static constexpr int kMinScrollGain = 3;

  // The length of the run of equal blank cells from (r, c) to column last
  // when erasing it is cheaper than writing it; 0 otherwise.
  int BlankRun(const CellGrid& grid, int r, int c, int last) const {
    if (!erasesWithColour_) return 0;
    const int i = r * CellGrid::kColumns + c;
    const Cell cell = grid.Get(i);
    if (cell.ch != ' ') return 0;
    // Past the damaged range the run goes on over cells already showing the
    // same blank, so that a row's blank end becomes one erase to its end.
    int run = 1;
    while (c + run < CellGrid::kColumns && grid.Get(i + run) == cell &&
           (c + run <= last || shown_[std::size_t(i + run)].Is(cell)))
      ++run;
    if (c + run < CellGrid::kColumns) {
      while (run > 1 && c + run - 1 > last) --run;  // an erase in the middle ends in the damage
    }
    return run >= kMinBlankRun ? run : 0;
  }
  static constexpr int kMinBlankRun = 12;

  static void AppendCsi(std::string& s, int n, char final) {
    s += "\x1b[";
    if (n != 1) s += std::to_string(n);
    s += final;
  }

  // The cheapest way from where the cursor is to (r, c): absolute, relative,
  // or writing again the few cells in between when they show in the current
  // pen.
  void MoveTo(int r, int c) {
    if (posKnown_ && r == row_ && c == column_) return;
    std::string best = "\x1b[";
    if (r != 0 || c != 0) {
      best += std::to_string(r + 1);
      if (c != 0) best += ";" + std::to_string(c + 1);
    }
    best += 'H';
    if (posKnown_) {
      std::string rel;
      if (r < row_) AppendCsi(rel, row_ - r, 'A');
      if (r > row_) AppendCsi(rel, r - row_, 'B');
      if (c == 0 && column_ != 0) {
        rel += '\r';
      } else if (c > column_) {
        AppendCsi(rel, c - column_, 'C');
      } else if (c < column_) {
        std::string back;
        if (column_ - c == 1)
          back = "\b";
        else
          AppendCsi(back, column_ - c, 'D');
        std::string fromLeft = "\r";
        AppendCsi(fromLeft, c, 'C');
        rel += back.size() <= fromLeft.size() ? back : fromLeft;
      }
      if (r == row_ + 1 && c == 0 && r < rows_ - 1) rel = "\r\n";
      if (rel.size() < best.size()) best = rel;
      if (r == row_ && c > column_ && c - column_ <= 8 && penKnown_) {
        std::string again;
        for (int k = column_; k < c; ++k) {
          const Shown& shown = shown_[std::size_t(r * CellGrid::kColumns + k)];
          if (!shown.known || !(PenFor(shown.cell.attr, depth_) == pen_)) break;
          again += glyphs_.utf8[shown.cell.ch];
          if (k == c - 1 && again.size() < best.size()) best = again;
        }
      }
    }
    out_ += best;
    row_ = r;
    column_ = c;
    posKnown_ = true;
  }

  void SetPen(const Pen& p) {
    if (penKnown_ && p == pen_) return;
    std::string params;
    auto add = [&](int v) {
      if (!params.empty()) params += ';';
      params += std::to_string(v);
    };
    Pen from = pen_;
    if (!penKnown_ || (from.bold && !p.bold) || (from.reverse && !p.reverse) ||
        (from.underline && !p.underline)) {
      add(0);  // from the terminal's default look
      from = Pen{};
    }
    if (p.bold && !from.bold) add(1);
    if (p.underline && !from.underline) add(4);
    if (p.reverse && !from.reverse) add(7);
    if (p.fg >= 0 && p.fg != from.fg) add(p.fg < 8 ? 30 + p.fg : 90 + p.fg - 8);
    if (p.bg >= 0 && p.bg != from.bg) add(p.bg < 8 ? 40 + p.bg : 100 + p.bg - 8);
    out_ += "\x1b[" + params + "m";
    pen_ = p;
    penKnown_ = true;
  }

  // --- ncurses writer --------------------------------------------------------

  void PresentNcurses(CellGrid& grid) {
    for (int r = 0; r < grid.Rows(); ++r) {
      const auto& d = grid.RowDamage(r);
      for (int c = d.first; c <= d.last; ++c) {
        const int i = r * CellGrid::kColumns + c;
        const Cell cell = grid.Get(i);
        if (shown_[std::size_t(i)].Is(cell)) continue;
        shown_[std::size_t(i)] = Shown{cell, true};
        PutNcurses(r, c, cell);
      }
    }
    if (grid.cursorShape == CursorShape::Hidden) {
      CursesCursor(false);
    } else {
      CursesCursor(true);
      move(grid.cursorRow, grid.cursorColumn);
    }
    refresh();
    if (grid.cursorShape != CursorShape::Hidden && grid.cursorShape != lastShape_) {
      lastShape_ = grid.cursorShape;
      Send(CursorStyle(grid.cursorShape));
    }
  }

  void PutNcurses(int r, int c, Cell cell) {
    cchar_t cc;
    wchar_t wc[2] = {wchar_t(kCp437ToUnicode[cell.ch]), 0};
    const Pen p = PenFor(cell.attr, depth_);
    attr_t attrs = A_NORMAL;
    if (p.bold) attrs |= A_BOLD;
    if (p.reverse) attrs |= A_REVERSE;
    if (p.underline) attrs |= A_UNDERLINE;
    short pair = 0;
    if (depth_ != ColourDepth::Mono) {
      const int n = depth_ == ColourDepth::Sixteen ? 16 : 8;
      const int index = p.fg * n + p.bg, normal = 7 * n;
      pair = short(index == normal ? 0 : index < normal ? index + 1 : index);
      if (pair != 0 && !pairMade_[std::size_t(pair)]) {
        init_pair(pair, short(p.fg), short(p.bg));
        pairMade_[std::size_t(pair)] = true;
      }
    }
    setcchar(&cc, wc, attrs, pair, nullptr);
    mvadd_wch(r, c, &cc);
  }

  // Terminals without the capability get the private mode sequence.
  void CursesCursor(bool visible) {
    curs_set(visible ? 1 : 0);
    if (noCursorCapability_ && cursorShown_ != int(visible))
      Send(visible ? "\x1b[?25h" : "\x1b[?25l");
    cursorShown_ = visible;
  }

  // --- Window too small, resize ----------------------------------------------

  // A short notice, wrapped to the window, until it is large enough again.
  void ShowTooSmall(int rows) {
    if (tooSmallShown_ && noticeRows_ == rows_ && noticeColumns_ == columns_) return;
    tooSmallShown_ = true;
    noticeRows_ = rows_;
    noticeColumns_ = columns_;
    const std::string text = Cp437ToUtf8("Bitte das Fenster auf mindestens 80 x "_cp) +
                             std::to_string(rows) + Cp437ToUtf8(" Zeichen vergrößern (jetzt "_cp) +
                             std::to_string(columns_) + " x " + std::to_string(rows_) + ").";
    std::vector<std::string> noticeLines;
    std::string line, word;
    int lineWidth = 0;
    auto flushWord = [&](std::string_view w, int width) {
      if (lineWidth > 0 && lineWidth + 1 + width > columns_) {
        noticeLines.push_back(line);
        line.clear();
        lineWidth = 0;
      }
      if (lineWidth > 0) {
        line += ' ';
        ++lineWidth;
      }
      line += w;
      lineWidth += width;
    };
    int wordWidth = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
      if (i == text.size() || text[i] == ' ') {
        if (!word.empty()) flushWord(word, std::min(wordWidth, columns_));
        word.clear();
        wordWidth = 0;
      } else {
        word += text[i];
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++wordWidth;
      }
    }
    if (!line.empty()) noticeLines.push_back(line);
    if (direct_) {
      std::string out = "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
      for (std::size_t k = 0; k < noticeLines.size() && int(k) < rows_; ++k)
        out += "\x1b[" + std::to_string(k + 1) + "H" + noticeLines[k];
      Send(out);
      pen_ = Pen{};
      penKnown_ = true;
      posKnown_ = false;
      cursorShown_ = 0;
    } else {
      erase();
      for (std::size_t k = 0; k < noticeLines.size() && int(k) < rows_; ++k)
        mvaddnstr(int(k), 0, noticeLines[k].c_str(), -1);
      CursesCursor(false);
      refresh();
    }
    ForgetShown();
  }

  void Resize() {
    winsize ws{};
    if (::ioctl(outFd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
      rows_ = ws.ws_row;
      columns_ = ws.ws_col;
      resizeterm(rows_, columns_);
    }
    // Whatever the terminal did with the old picture, everything is sent anew.
    tooSmallShown_ = false;
    noticeRows_ = -1;
    lastRows_ = -1;
    InputEvent e;
    e.kind = InputEvent::Kind::Resize;
    e.row = rows_;
    e.column = columns_;
    events_.push_back(e);
  }

  int inFd_, outFd_;
  FILE* outFile_ = nullptr;
  FILE* inFile_ = nullptr;
  SCREEN* screen_ = nullptr;
  ColourDepth depth_ = ColourDepth::Mono;
  bool direct_ = true;
  bool erasesWithColour_ = false;   // erased cells take the background colour (bce)
  bool insertsAndDeletes_ = false;  // ANSI insert and delete character (ich, dch)
  bool linuxConsole_ = false;
  bool usable_ = true;
  bool noCursorCapability_ = false;
  bool paletteChanged_ = false;
  std::string leaveClean_;  // sent last on a terminal without alternate screen
  int rows_ = 25, columns_ = 80;
  int escapeDelayMs_ = KeyDecoder::kEscapeDelayMs;
  // A paste whose end mark does not come within this time is taken as it is.
  static constexpr int kPasteSilenceMs = 1000;
  int64_t lastByteMs_ = 0;

  // What the terminal shows.
  struct Shown {
    Cell cell;
    bool known = false;
    bool Is(const Cell& c) const { return known && cell == c; }
  };
  void ForgetShown() { shown_.fill(Shown{}); }
  std::array<Shown, CellGrid::kColumns * CellGrid::kMaxRows> shown_{};
  int lastRows_ = -1;
  bool tooSmallShown_ = false;
  int noticeRows_ = -1, noticeColumns_ = -1;
  CursorShape lastShape_ = CursorShape::Hidden;
  int cursorShown_ = -1;  // -1 not known
  // The direct writer's idea of the terminal's cursor and pen.
  std::string out_;
  bool posKnown_ = false;
  int row_ = 0, column_ = 0;
  Pen pen_;
  bool penKnown_ = false;
  GlyphTable glyphs_;

  std::bitset<16 * 16 + 1> pairMade_;
  KeyDecoder decoder_;
  std::deque<InputEvent> events_;
  SystemClock clock_;
};

}  // namespace

std::unique_ptr<Terminal> OpenConsoleTerminal(const ConsoleOptions& options) {
  if (!::isatty(options.inputFd) || !::isatty(options.outputFd)) return nullptr;
  auto terminal = std::make_unique<ConsoleTerminal>(options);
  if (!terminal->Usable()) return nullptr;
  return terminal;
}

std::unique_ptr<Terminal> OpenConsoleTerminal() {
  ConsoleOptions options;
  if (const char* env = std::getenv("RAZODO_OUTPUT")) {
    if (std::strcmp(env, "ncurses") == 0) options.output = ConsoleOutput::Ncurses;
    if (std::strcmp(env, "direct") == 0) options.output = ConsoleOutput::Direct;
  }
  return OpenConsoleTerminal(options);
}

void EmergencyRestoreTerminal() {
  if (!emergency.open) return;
  emergency.open = 0;
  WriteFd(emergency.outputFd, emergency.restore, emergency.restoreLength);
  ::tcsetattr(emergency.inputFd, TCSAFLUSH, &emergency.modes);
}

}  // namespace platform
