#pragma once
// A terminal without a screen, for tests: input comes from a script of events,
// time is a virtual clock that moves only while the program waits, and the
// presented picture is the grid itself.
#include <deque>
#include <functional>
#include <string_view>

#include "platform/terminal.h"

namespace platform {

// Thrown by WaitForInput when the program waits for input and the script has
// no events left: the test ends the run there.
struct InputExhausted {};

class HeadlessTerminal : public Terminal {
 public:
  explicit HeadlessTerminal(int rows = 25, int columns = 80, bool colours = true,
                            bool mouse = true);

  int Rows() const override { return rows_; }
  int Columns() const override { return columns_; }
  bool HasColours() const override { return colours_; }
  bool HasMouse() const override { return mouse_; }
  void Present(CellGrid& grid) override;
  bool WaitForInput(int timeoutMs) override;
  std::optional<InputEvent> NextEvent() override;
  void Bell() override { ++bells_; }
  Clock& GetClock() override { return clock_; }
  bool ScreenBlanked() override { return blanked; }
  bool blanked = false;  // as a console whose screen its saver blanked

  // Script.
  void PushEvent(InputEvent e, int delayMs = 0);
  void PushKey(uint8_t code, bool literal = false, int delayMs = 0);
  // Each byte of a CP437 text as a typed key (bytes below 32 as control keys).
  void PushText(std::string_view cp437);
  // The next event becomes ready only after ms of idle time.
  void PushIdle(int ms);
  void PushMouseButton(uint8_t button, bool pressed, int column = 39, int row = 12);
  void PushMouseMove(int column, int row);
  void PushResize(int rows, int columns);
  // Runs f when the script reaches this point (to raise a signal mid-wait).
  void PushAction(std::function<void()> f);
  std::size_t PendingEvents() const { return script_.size(); }

  // Called with every presented picture: what the user would have seen.
  std::function<void(const CellGrid&)> onPresent;
  // Called whenever the program looks for input (to raise a signal at the
  // n-th look).
  std::function<void()> onWait;

  int Bells() const { return bells_; }
  int Presents() const { return presents_; }
  VirtualClock& Virtual() { return clock_; }

 private:
  struct Scripted {
    InputEvent event;
    int delayMs = 0;
    int64_t readyAt = -1;
    bool idleOnly = false;
    std::function<void()> action;
  };
  Scripted* Front();

  int rows_, columns_;
  bool colours_, mouse_;
  VirtualClock clock_;
  std::deque<Scripted> script_;
  int bells_ = 0;
  int presents_ = 0;
  int emptyPolls_ = 0;
};

}  // namespace platform
