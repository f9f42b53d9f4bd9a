#pragma once
// Keyboard, mouse and system hooks: GetKey turns every key, mouse button and
// mouse movement into one KeyCode, keeps the clock in the top row running
// while it waits, runs the idle screen saver and lets the character pickers
// answer Ctrl-A and Ctrl-S.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <random>
#include <string>

#include "platform/terminal.h"
#include "ui/keys.h"

namespace ui {

class Screen;

struct MouseStatus {
  int buttons = 0;  // 0 none, 1 left, 2 right, 3 both
  int column = 0;   // 0-based cells
  int row = 0;
};

class Keyboard {
 public:
  // pickerChar is the ASCII table's current character, kept by its owner.
  Keyboard(Screen& screen, char& pickerChar);

  // Waits for and returns one KeyCode; sets LastKeyLiteral.
  KeyCode GetKey();
  bool LastKeyLiteral() const { return lastKeyLiteral_; }
  bool ShiftHeld() const { return shiftHeld_; }

  // True when a key or a mouse press is waiting (looks without waiting).
  bool KeyWaiting();
  // Until a key or a click: a key is read through GetKey, a click is taken
  // (it never comes back as a code).
  void WaitForKeyOrClick();
  // While exactly one button is held.
  void WaitForRelease();
  // Forgets typed-ahead keys, clicks and mouse movement.
  void FlushKeyboard();

  bool MousePresent() const { return mousePresent_; }
  bool MouseShown() const { return mouseShown_; }
  MouseStatus MouseState() const { return mouse_; }
  void ShowMouse() { mouseShown_ = mousePresent_; }
  void HideMouse() { mouseShown_ = false; }
  // The terminal draws its own pointer; these only keep the program's view.
  // Movement codes are measured from the last reported cell (a click or the
  // place of the last movement code); MoveMouse sets that cell.
  void MoveMouse(int col, int row);
  void SetMouseRows() {}

  // Idle timers 1..3 (timer 3 is the keyboard idle time of the screen saver).
  void IdleCheck();
  void ResetIdleTimer();
  bool ElapsedAtLeast(int timer, int seconds);

  // Blanks the screen until a key or a click, which is swallowed. Left out
  // when the memory budget cannot hold the page that keeps the picture.
  void RunScreenSaver();
  void ClickSound();
  std::string TimeText();
  void InstallClock();
  void RemoveClock();
  bool ClockInstalled() const { return clockInstalled_; }
  // Writes the clock now (the program calls it after redrawing row 1).
  void DrawClock();

  // Settings and hooks.
  int mouseSensitivity = 7;
  bool screenSaverEnabled = false;
  int screenSaverDelay = 60;
  bool screenSaverKey = true;
  int screenSaverEffect = 0;
  bool pickerHookEnabled = false;
  char& pickerChar;  // given to the picker of Ctrl-A, set to its choice
  std::function<bool(uint8_t&)> asciiPickerHook;
  std::function<KeyCode()> specialCharHook;
  // Text pasted in the terminal (UTF-8, bracketed paste): given to the hook
  // where one is set (the editor inserts it as a block; GetKey then returns
  // 0), otherwise its first line is typed (an input field).
  std::function<void(const std::string&)> pasteHook;
  bool clickEnabled = true;
  // Run by the key wait (before it waits and on every pass) when resetPending
  // is set, also by SIGINT/SIGQUIT; the dialog layer installs the message box.
  std::function<void()> resetReaction;
  bool resetPending = false;
  // Work put off until the screen is shown and the program waits for input
  // (the editor writes the start-up document's pick list then, so that the
  // first screen does not wait for the disk): run once, then dropped.
  std::function<void()> whenWaiting;
  // SIGTERM and SIGHUP end the program at the next key wait with
  // platform::ProgramExit(ExitCodeForSignal(signal)); the keyboard keeps no
  // hook for it (app::App owns the cleanups of every end).

  static constexpr uint8_t kClockAttribute = 79;

 private:
  // Moves terminal events into the queue; waits up to timeoutMs for the first.
  void Pump(int timeoutMs);
  void CheckSignals();
  int SecondsSinceMidnight();
  // The next queued event turned into a key code, or nothing.
  bool TakeCode(KeyCode& code, bool& literal);
  void HandleResize();
  // The first line of a paste as typed keys, at the front of the queue.
  void TypePasted(const std::string& utf8);

  Screen& screen_;
  platform::Terminal& terminal_;
  std::deque<platform::InputEvent> queue_;
  bool lastKeyLiteral_ = true;
  bool shiftHeld_ = false;
  bool mousePresent_ = false;
  bool mouseShown_ = false;
  MouseStatus mouse_;
  int restColumn_ = -1, restRow_ = -1;
  struct Timer {
    bool started = false;
    int start = 0;
  };
  std::array<Timer, 4> timers_{};
  bool clockInstalled_ = false;
  int lastClockSecond_ = -1;
  std::minstd_rand random_;
};

}  // namespace ui
