/*
 * Turns terminal input into key codes and does the background work while the program waits for a
 * key. Pump moves events from the terminal into one queue, and GetKey takes them from the front
 * through TakeCode, which may use up an event without producing a code. The waiting loops also
 * handle signals and keep the clock running, and GetKey starts the screen saver after idle time.
 * CheckSignals can throw ProgramExit, so a caller of GetKey, KeyWaiting or the other waits must be
 * ready to be unwound.
 */
#include "ui/keyboard.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/cp437.h"
#include "platform/program_exit.h"
#include "platform/signals.h"
#include "platform/utf8.h"
#include "ui/scope_exit.h"
#include "ui/screen.h"

namespace ui {

using platform::InputEvent;

Keyboard::Keyboard(Screen& screen, char& pickerCharacter)
    : pickerChar(pickerCharacter), screen_(screen), terminal_(screen.Term()) {
  mousePresent_ = terminal_.HasMouse();
  // Masking to 31 bits and adding 1 keeps the seed between 1 and 2^31.
  random_.seed(uint32_t(screen_.GetClock().MonotonicMs() & 0x7FFFFFFF) + 1);
  // Until the dialog layer and the pickers install their own: a tone for the
  // reset chord, and Ctrl-S stays Ctrl-S.
  resetReaction = [this] { terminal_.Bell(); };
  specialCharHook = [] { return KeyCode(19); };
}

// --- Events --------------------------------------------------------------

void Keyboard::Pump(int timeoutMs) {
  // Output is flushed before a real wait, so the user sees the current picture while nothing
  // happens. A poll with timeout 0 skips both this and the hook.
  if (timeoutMs > 0) {
    screen_.Flush();
    // The hook is cleared before it runs, so it fires once, even if it waits for input itself, and
    // it may install a successor.
    if (whenWaiting) std::exchange(whenWaiting, nullptr)();
  }
  if (!terminal_.WaitForInput(timeoutMs)) return;
  do {
    auto e = terminal_.NextEvent();
    if (!e) break;
    if (e->kind == InputEvent::Kind::MouseButton) {
      int bit = e->button == 2 ? 2 : 1;
      mouse_.buttons = e->pressed ? (mouse_.buttons | bit) : (mouse_.buttons & ~bit);
      mouse_.column = e->column;
      mouse_.row = e->row;
      // In a do loop `continue` goes on to the condition, so reading still stops when no more
      // input is ready.
      if (!e->pressed) continue;  // releases only change the state
    }
    queue_.push_back(*e);
  } while (terminal_.WaitForInput(0));
}

void Keyboard::CheckSignals() {
  if (platform::TakeResetSignal()) resetPending = true;
  if (resetPending) {
    // Cleared before the reaction runs; otherwise a reaction that waits for a key would set itself
    // off again through CheckSignals.
    resetPending = false;
    if (resetReaction) resetReaction();
  }
  // SIGTERM/SIGHUP end the program here, in its own flow. The cleanups of
  // that way out (the recovery copy, ...) are not the keyboard's: app::App
  // runs them once as the exit passes, as for every other end.
  if (int signo = platform::TerminateSignal())
    throw platform::ProgramExit(platform::ExitCodeForSignal(signo));
}

// Types the text up to its first line break. Other control characters are dropped, while invalid
// UTF-8 and characters without a CP437 code become Refused events, which click when their turn
// comes.
void Keyboard::TypePasted(const std::string& utf8) {
  std::vector<InputEvent> keys;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::optional<char32_t> c = platform::NextUtf8(utf8, i);
    if (c && (*c == '\r' || *c == '\n')) break;
    if (c && *c < 32) continue;
    const std::optional<uint8_t> b = c ? platform::UnicodeToCp437(*c) : std::nullopt;
    if (b) {
      keys.push_back(InputEvent::Key(*b, true));
    } else {
      InputEvent refused;
      refused.kind = InputEvent::Kind::Refused;
      keys.push_back(refused);
    }
  }
  // The paste event has already left the queue, so putting the characters at the front gives them
  // its place, ahead of keys typed after the paste.
  queue_.insert(queue_.begin(), keys.begin(), keys.end());
}

void Keyboard::HandleResize() {
  screen_.Grid().DamageAll();
  screen_.Flush();
}

// Takes the front event, so the queue must not be empty. False means the event was dealt with but
// gave no code, and `code` and `literal` then keep their values.
bool Keyboard::TakeCode(KeyCode& code, bool& literal) {
  InputEvent e = queue_.front();
  queue_.pop_front();
  switch (e.kind) {
    case InputEvent::Kind::Key:
      code = e.code;
      literal = e.literal;
      shiftHeld_ = e.shift;
      return true;
    case InputEvent::Kind::MouseButton:
      code = e.button == 2 ? key::kMouseRightButton : key::kMouseLeftButton;
      literal = false;
      restColumn_ = e.column;
      restRow_ = e.row;
      return true;
    case InputEvent::Kind::MouseMove: {
      mouse_.column = e.column;
      mouse_.row = e.row;
      // A negative column means there is no rest point yet; the first movement sets one and gives
      // no code.
      if (restColumn_ < 0) {
        restColumn_ = e.column;
        restRow_ = e.row;
        return false;
      }
      int dy = e.row - restRow_;
      int dx = e.column - restColumn_;
      // Distances count from the rest point, which stays put until a code is made, so small
      // movements add up. From row 10, row 11 gives nothing and row 12 gives kMouseDown. Rows are
      // tested before columns, so a diagonal move counts as vertical.
      if (dy >= 2)
        code = key::kMouseDown;
      else if (dy <= -2)
        code = key::kMouseUp;
      else if (dx > mouseSensitivity)
        code = key::kMouseRight;
      else if (dx < -mouseSensitivity)
        code = key::kMouseLeft;
      else
        return false;
      restColumn_ = e.column;
      restRow_ = e.row;
      literal = false;
      return true;
    }
    case InputEvent::Kind::Resize:
      HandleResize();
      return false;
    case InputEvent::Kind::Refused:
      ClickSound();
      return false;
    case InputEvent::Kind::Paste:
      // With a hook installed GetKey returns kNone, which hands control back to the caller after
      // the hook has taken the text.
      if (pasteHook) {
        pasteHook(e.text);
        code = key::kNone;
        literal = false;
        return true;
      }
      TypePasted(e.text);
      return false;
  }
  return false;
}

KeyCode Keyboard::GetKey() {
  lastKeyLiteral_ = true;
  KeyCode code = 0;
  bool literal = true;
  for (;;) {
    CheckSignals();
    if (!queue_.empty()) {
      // Must be read before TakeCode, which removes the event.
      bool mouseButton = queue_.front().kind == InputEvent::Kind::MouseButton;
      if (TakeCode(code, literal)) {
        ResetIdleTimer();
        if (!literal) lastKeyLiteral_ = false;
        if (mouseButton) screen_.Delay(150);
        break;
      }
      // Events without a code leave the idle timer alone, so slight mouse movement does not put
      // off the screen saver.
      continue;
    }
    DrawClock();
    // Sleeps until the next full second so that the clock ticks on time: at 250 ms into a second
    // the wait is at most 750 ms.
    int untilNextSecond = 1000 - screen_.GetClock().Now().millisecond;
    Pump(std::clamp(untilNextSecond, 1, 1000));
    if (queue_.empty()) {
      DrawClock();
      IdleCheck();
    }
  }
  // Has to precede the hooks below: they start from the codes 1 and 19 and set the flag back to
  // true for the character they deliver.
  if (code < 32) lastKeyLiteral_ = false;
  if (code == 24 && screenSaverKey) {
    RunScreenSaver();
  } else if (code == 1 && pickerHookEnabled && asciiPickerHook) {
    // The picker starts on the character chosen last time. Cancelling keeps that character and
    // makes GetKey return 0.
    uint8_t ch = uint8_t(pickerChar);
    const bool picked = asciiPickerHook(ch);
    if (picked) pickerChar = char(ch);
    code = picked ? ch : 0;
    lastKeyLiteral_ = true;
  } else if (code == 19) {
    code = specialCharHook ? specialCharHook() : 19;
    lastKeyLiteral_ = true;
  }
  // KeyWaiting reports a held button as input, so returning before the release would let one click
  // count twice.
  WaitForRelease();
  return code;
}

// Takes nothing from the queue; the key or press found here is still there for GetKey.
bool Keyboard::KeyWaiting() {
  CheckSignals();
  Pump(0);
  if (mouse_.buttons != 0) return true;
  return std::any_of(queue_.begin(), queue_.end(), [](const InputEvent& e) {
    return e.kind == InputEvent::Kind::Key || e.kind == InputEvent::Kind::MouseButton;
  });
}

void Keyboard::WaitForKeyOrClick() {
  for (;;) {
    CheckSignals();
    Pump(0);
    // The first key or press in the queue decides; movement is left alone.
    auto first = std::find_if(queue_.begin(), queue_.end(), [](const InputEvent& e) {
      return e.kind == InputEvent::Kind::Key || e.kind == InputEvent::Kind::MouseButton;
    });
    if (first != queue_.end() && first->kind == InputEvent::Kind::Key) {
      GetKey();
      return;
    }
    if (first != queue_.end() || mouse_.buttons != 0) {
      // A click answers the wait; it must not come back as a key code later.
      if (first != queue_.end()) {
        restColumn_ = first->column;
        restRow_ = first->row;
        queue_.erase(first);
      }
      screen_.Delay(50);
      return;
    }
    DrawClock();
    Pump(std::clamp(1000 - screen_.GetClock().Now().millisecond, 1, 1000));
  }
}

void Keyboard::WaitForRelease() {
  // Ends when no button is down, and also when both are, since the state is then 3. The short
  // pumps let signals through while a button is held.
  while (mouse_.buttons == 1 || mouse_.buttons == 2) {
    CheckSignals();
    Pump(50);
  }
}

void Keyboard::FlushKeyboard() {
  Pump(0);
  // Movement made meanwhile is forgotten too: the next wait measures from
  // where the pointer is now.
  for (const InputEvent& e : queue_)
    if (e.kind == InputEvent::Kind::MouseMove || e.kind == InputEvent::Kind::MouseButton) {
      restColumn_ = e.column;
      restRow_ = e.row;
    }
  // Paste, resize and refused events stay in the queue.
  std::erase_if(queue_, [](const InputEvent& e) {
    return e.kind == InputEvent::Kind::Key || e.kind == InputEvent::Kind::MouseButton ||
           e.kind == InputEvent::Kind::MouseMove;
  });
}

// Converts a 1-based position to the 0-based one that events carry; only the rest point for
// measuring movement changes.
void Keyboard::MoveMouse(int col, int row) {
  restColumn_ = col - 1;
  restRow_ = row - 1;
}

// --- Timers, clock, sounds ----------------------------------------------

int Keyboard::SecondsSinceMidnight() {
  return screen_.GetClock().Now().SecondsSinceMidnight();
}

void Keyboard::ResetIdleTimer() {
  timers_[3] = Timer{true, SecondsSinceMidnight()};
}

bool Keyboard::ElapsedAtLeast(int timer, int seconds) {
  if (timer < 1 || timer > 3) return false;
  Timer& t = timers_[std::size_t(timer)];
  int now = SecondsSinceMidnight();
  // The first query starts the timer, so it measures from here and not from program start.
  if (!t.started) t = Timer{true, now};
  int elapsed = now - t.start;
  return elapsed >= 0 && elapsed >= seconds;
}

void Keyboard::IdleCheck() {
  if (screenSaverEnabled && ElapsedAtLeast(3, screenSaverDelay)) RunScreenSaver();
}

void Keyboard::ClickSound() {
  if (clickEnabled) terminal_.Bell();
}

std::string Keyboard::TimeText() {
  auto t = screen_.GetClock().Now();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour % 100, t.minute % 100, t.second % 100);
  return buf;
}

void Keyboard::InstallClock() {
  clockInstalled_ = true;
  DrawClock();
}

void Keyboard::RemoveClock() {
  clockInstalled_ = false;
}

// The eight characters of the time fill columns 73 to 80 of the first row.
void Keyboard::DrawClock() {
  // Behind the terminal's own screen saver nothing is sent for it; the first
  // wait after a key shows the time again.
  if (clockInstalled_ && !terminal_.ScreenBlanked())
    screen_.WriteAttrAt(73, 1, kClockAttribute, TimeText());
}

// --- Screen saver ---------------------------------------------------------

void Keyboard::RunScreenSaver() {
  // The saver keeps the picture in screen page 10. When the memory budget
  // cannot hold it, the saver is left out: ending the program with a toolkit
  // error here would lose the unsaved document.
  if (!screen_.PageSaved(10) &&
      screen_.Budget().LargestFreeBlock() < std::size_t(Screen::kPageBytes)) {
    // Without this the idle time would stay exceeded and GetKey would come back here after each
    // wait; now the next try follows a full delay.
    ResetIdleTimer();
    return;
  }
  const bool pointerWasShown = mouseShown_;
  HideMouse();
  const CursorLines shape = screen_.CursorShapeLines();
  screen_.CursorOff();
  const bool clockWasInstalled = clockInstalled_;
  if (clockWasInstalled) RemoveClock();

  const int lines = screen_.ScreenLines();
  screen_.SaveScreenPage(10);
  // The picture, the cursor, the clock and the pointer come back however the
  // saver ends (a signal ends the program from inside KeyWaiting).
  ScopeExit restore([&] {
    // The saved page still holds the old time, so it goes back first and InstallClock then writes
    // the current time over it.
    screen_.RestoreScreenPage(10);
    screen_.DisposeScreenPage(10);
    screen_.SetCursorShape(shape);
    if (clockWasInstalled) InstallClock();
    if (pointerWasShown) ShowMouse();
  });
  screen_.DrawFilledBox(1, 1, 80, lines, 7, 0, 0);

  // A 12 by 5 patch through which the saved picture shows, with x and y as its top left corner.
  // Direction 1 runs right and down, 2 right and up, 3 left and down, 4 left and up; dx and dy are
  // the step sizes.
  struct Lens {
    int x, y, dir, dx, dy;
  };
  std::uniform_int_distribution<int> xs(1, 65), ys(1, lines - 4), dirs(1, 4);
  std::array<Lens, 3> lenses = {{{xs(random_), ys(random_), dirs(random_), 1, 1},
                                 {xs(random_), ys(random_), dirs(random_), 2, 1},
                                 {xs(random_), ys(random_), dirs(random_), 2, 2}}};
  const int bottomLimit = lines - 4;
  do {
    for (Lens& l : lenses) {
      l.x += (l.dir <= 2) ? l.dx : -l.dx;
      l.y += (l.dir == 1 || l.dir == 3) ? l.dy : -l.dy;
      // At an edge only the part of the direction that points outwards turns round: a lens running
      // left and down (3) meets the left edge and goes on right and down (1).
      if (l.x < 2) l.dir = l.dir == 3 ? 1 : l.dir == 4 ? 2 : l.dir;
      if (l.x > 69) l.dir = l.dir == 1 ? 3 : l.dir == 2 ? 4 : l.dir;
      if (l.y < 2) l.dir = l.dir == 2 ? 1 : l.dir == 4 ? 3 : l.dir;
      if (l.y > bottomLimit) l.dir = l.dir == 1 ? 2 : l.dir == 3 ? 4 : l.dir;
      if (l.x < 1) l.x = 1;
      if (l.y < 1) l.y = 1;
      // 69 is the last column where the patch fits, as 69 + 11 = 80. A lens at 68 with dx 2
      // reaches 70, turns round and is set to 67.
      if (l.x > 69) l.x = 67;
      if (l.y > bottomLimit) l.y = bottomLimit;
    }
    // Three overlapping pieces, 6 by 5, 10 by 3 and 12 by 1, give the patch its rounded outline.
    for (const Lens& l : lenses) {
      screen_.RestoreScreenPart(10, l.x + 3, l.y, l.x + 8, l.y + 4, l.x + 3, l.y);
      screen_.RestoreScreenPart(10, l.x + 1, l.y + 1, l.x + 10, l.y + 3, l.x + 1, l.y + 1);
      screen_.RestoreScreenPart(10, l.x, l.y + 2, l.x + 11, l.y + 2, l.x, l.y + 2);
    }
    screen_.Delay(100);
    // Blanks the patches at their old places before the next move, otherwise the lenses would
    // leave a trail of the picture behind them.
    for (const Lens& l : lenses)
      screen_.DrawFilledBox(l.x, l.y, std::min(80, l.x + 11 + l.dy),
                            std::min(lines, l.y + 4 + l.dy), 7, 0, 0);
  } while (!KeyWaiting());
  // Drops the key or click that ended the saver, so it does not reach the document.
  FlushKeyboard();
  ResetIdleTimer();

  // Steps through the effects 1 to 6 and back to 1, a different one at each run: 1 to 4 slide, 5
  // opens from the middle columns, 6 from the middle rows.
  screenSaverEffect = screenSaverEffect % 6 + 1;
  if (screenSaverEffect <= 4) {
    screen_.SlideRestoreScreenPage(10, screenSaverEffect);
  } else if (screenSaverEffect == 5) {
    // Grows by a column on both sides: 40 to 41 at k = 1, the full 1 to 80 at k = 40.
    for (int k = 1; k <= 40; ++k) {
      screen_.RestoreScreenPart(10, 41 - k, 1, 40 + k, lines, 41 - k, 1);
      screen_.Delay(10);
    }
  } else {
    // With 25 lines the middle is 13: k = 1 shows rows 13 and 14, and k = 13 reaches row 1. Later
    // steps are cut to the screen and repeat the full picture.
    const int middle = (lines + 1) / 2;
    for (int k = 1; k <= 40; ++k) {
      int top = std::max(1, middle - k + 1), bottom = std::min(lines, middle + k);
      screen_.RestoreScreenPart(10, 1, top, 80, bottom, 1, top);
      screen_.Delay(15);
    }
  }
  // Runs the cleanup here and not at the end of the scope, so the flush below already includes the
  // cursor, clock and pointer.
  restore.Now();
  screen_.Flush();
}

}  // namespace ui
