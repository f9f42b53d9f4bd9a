/*
 * The handler does nothing but set flags; ordinary code polls them through the query functions,
 * where reading clears a reset or resize while a termination request stays visible until
 * ClearSignals.
 */
#include "platform/signals.h"

#include <csignal>
#include <initializer_list>

namespace platform {

namespace {
volatile std::sig_atomic_t resetFlag = 0;
volatile std::sig_atomic_t terminateFlag = 0;
volatile std::sig_atomic_t resizeFlag = 0;

extern "C" void OnSignal(int signo) {
  switch (signo) {
    case SIGINT:
    case SIGQUIT: resetFlag = 1; break;
    case SIGTERM:
    // Keeps the number itself, so TerminateSignal can tell SIGTERM from SIGHUP; the later of the
    // two wins.
    case SIGHUP: terminateFlag = signo; break;
    case SIGWINCH: resizeFlag = 1; break;
    default: break;
  }
}
}  // namespace

void InstallSignalHandlers() {
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a wait in poll() wakes up at once
  for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGWINCH}) sigaction(s, &sa, nullptr);
  // With SIGPIPE ignored, writing to a closed pipe fails with EPIPE instead of ending the process.
  signal(SIGPIPE, SIG_IGN);
}

bool TakeResetSignal() {
  if (!resetFlag) return false;
  resetFlag = 0;
  return true;
}

int TerminateSignal() { return terminateFlag; }

bool TakeResizeSignal() {
  if (!resizeFlag) return false;
  resizeFlag = 0;
  return true;
}

void SimulateSignal(int signo) { OnSignal(signo); }

void ClearSignals() {
  resetFlag = 0;
  terminateFlag = 0;
  resizeFlag = 0;
}

}  // namespace platform
