#pragma once
// The real terminal: ncursesw sets it up (raw mode, alternate screen, colours)
// and draws; input bytes are read from standard input and decoded by
// KeyDecoder; the user's terminal is given back in the destructor.
#include <memory>

#include "platform/terminal.h"

namespace platform {

// Fails (nullptr) when standard input or output is not a terminal.
std::unique_ptr<Terminal> OpenConsoleTerminal();

// Gives the terminal back without touching ncurses state: usable from a
// fatal-signal handler. Does nothing when no console terminal is open.
void EmergencyRestoreTerminal();

}  // namespace platform
