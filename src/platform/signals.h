#pragma once
// Signals from outside. SIGINT and SIGQUIT (the reset chord's stand-in) only
// raise a flag that the key wait turns into the "Reset nicht zulässig!" box;
// SIGTERM and SIGHUP ask the program to end cleanly; SIGWINCH reports a resize.
// The flags are the only state a signal handler may touch, so they live in
// this file alone.
namespace platform {

void InstallSignalHandlers();
// True once per SIGINT/SIGQUIT received.
bool TakeResetSignal();
// The number of a SIGTERM/SIGHUP received, 0 when none.
int TerminateSignal();
// True once per SIGWINCH received.
bool TakeResizeSignal();

// For tests: act as if the signal had arrived.
void SimulateSignal(int signo);
void ClearSignals();

}  // namespace platform
