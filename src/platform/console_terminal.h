#pragma once
// The real terminal. ncursesw sets it up (terminfo, raw mode, alternate
// screen, colour count); input bytes are read from the terminal and decoded
// by KeyDecoder; the user's terminal (modes, alternate screen, cursor style,
// mouse reporting, palette) is given back in the destructor and, from a
// fatal-signal handler, by EmergencyRestoreTerminal.
//
// Output goes through one of two writers, which both send only the cells
// that differ from what the terminal shows:
// - Direct: our own writer of SGR colours, cursor moves and UTF-8 glyphs,
//   picking the cheapest move; used on every terminal whose cursor addressing
//   is ANSI (xterm, VTE, Konsole, tmux, screen, rxvt, the Linux console).
// - Ncurses: mvadd_wch + refresh; the fall-back for other terminals.
// Direct is the default because it sends fewer bytes (bench/terminal).
#include <memory>
#include <string>

#include "platform/terminal.h"

namespace platform {

enum class ConsoleOutput { Automatic, Direct, Ncurses };

struct ConsoleOptions {
  int inputFd = 0;
  int outputFd = 1;
  std::string termName;  // empty: $TERM
  ConsoleOutput output = ConsoleOutput::Automatic;
  int escapeDelayMs = -1;  // -1: $ESCDELAY, else the decoder's default
};

// On standard input and output; nullptr when they are not a terminal or the
// terminal cannot place its cursor (TERM=dumb). The
// environment variable RAZODO_OUTPUT (direct, ncurses) chooses the writer.
std::unique_ptr<Terminal> OpenConsoleTerminal();
// On the given terminal (the benchmark and the tests use a pseudo-terminal).
std::unique_ptr<Terminal> OpenConsoleTerminal(const ConsoleOptions& options);

// Gives the terminal back without touching ncurses state: usable from a
// fatal-signal handler. Does nothing when no console terminal is open.
void EmergencyRestoreTerminal();

}  // namespace platform
