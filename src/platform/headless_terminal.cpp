/*
 * Plays a scripted queue back as terminal input. The Push methods append entries, WaitForInput
 * moves the virtual clock towards the front entry, and NextEvent removes it once it is due. Both
 * look through Front, which runs actions and drops elapsed pauses on the way, so even a wait that
 * returns false can change the queue.
 */
#include "platform/headless_terminal.h"

namespace platform {

HeadlessTerminal::HeadlessTerminal(int rows, int columns, bool colours, bool mouse)
    : rows_(rows), columns_(columns), colours_(colours), mouse_(mouse) {}

void HeadlessTerminal::Present(CellGrid& grid) {
  ++presents_;
  if (onPresent) onPresent(grid);
  // Cleared only after the callback, which can thus still see what changed.
  grid.ClearDamage();
}

HeadlessTerminal::Scripted* HeadlessTerminal::Front() {
  while (!script_.empty()) {
    Scripted& s = script_.front();
    if (s.action) {
      // Moved out and popped before the call, so an action that itself looks for input does not
      // meet its own entry again.
      auto action = std::move(s.action);
      script_.pop_front();
      action();
      continue;
    }
    // The delay counts from when the entry is first seen at the front, not from the push: two keys
    // of 30 ms, each taken when due, arrive at 30 and 60.
    if (s.readyAt < 0) s.readyAt = clock_.MonotonicMs() + s.delayMs;
    if (s.idleOnly && clock_.MonotonicMs() >= s.readyAt) {
      // A pure pause: once it has passed, the events behind it count from now.
      script_.pop_front();
      continue;
    }
    return &s;
  }
  return nullptr;
}

bool HeadlessTerminal::WaitForInput(int timeoutMs) {
  if (onWait) onWait();
  Scripted* s = Front();
  if (!s) {
    // A look without waiting is answered; waiting for what can never come ends
    // the run, and so does polling an empty script without end.
    if (timeoutMs > 0 || ++emptyPolls_ > 100000) throw InputExhausted{};
    return false;
  }
  emptyPolls_ = 0;
  int64_t now = clock_.MonotonicMs();
  if (!s->idleOnly && s->readyAt <= now) return true;
  int64_t wait = s->readyAt - now;
  // An entry due in 50 ms with a timeout of 20 moves the clock by 20; readyAt stays, so 30 remain
  // for the next wait.
  if (wait > timeoutMs) {
    clock_.Advance(timeoutMs < 0 ? 0 : timeoutMs);
    return false;
  }
  clock_.Advance(wait);
  // The end of a pause ends this wait too: an event behind it with a delay of its own is left to a
  // later call, even if part of timeoutMs remains.
  if (s->idleOnly) {
    script_.pop_front();
    s = Front();
    if (!s) return false;  // the next wait reports the end of the script
    return s->delayMs == 0 && s->readyAt <= clock_.MonotonicMs();
  }
  return true;
}

std::optional<InputEvent> HeadlessTerminal::NextEvent() {
  Scripted* s = Front();
  if (!s || s->idleOnly || s->readyAt > clock_.MonotonicMs()) return std::nullopt;
  InputEvent e = s->event;
  script_.pop_front();
  // The size changes when the event is taken, not when it is pushed.
  if (e.kind == InputEvent::Kind::Resize) {
    rows_ = e.row;
    columns_ = e.column;
  }
  return e;
}

void HeadlessTerminal::PushEvent(InputEvent e, int delayMs) {
  Scripted s;
  s.event = e;
  s.delayMs = delayMs;
  script_.push_back(s);
}

void HeadlessTerminal::PushKey(uint8_t code, bool literal, int delayMs) {
  PushEvent(InputEvent::Key(code, literal), delayMs);
}

void HeadlessTerminal::PushText(std::string_view cp437) {
  for (unsigned char c : cp437) PushKey(c, c >= 32);
}

void HeadlessTerminal::PushIdle(int ms) {
  Scripted s;
  s.delayMs = ms;
  s.idleOnly = true;
  script_.push_back(s);
}

void HeadlessTerminal::PushMouseButton(uint8_t button, bool pressed, int column, int row) {
  InputEvent e;
  e.kind = InputEvent::Kind::MouseButton;
  e.button = button;
  e.pressed = pressed;
  e.column = column;
  e.row = row;
  PushEvent(e);
}

void HeadlessTerminal::PushMouseMove(int column, int row) {
  InputEvent e;
  e.kind = InputEvent::Kind::MouseMove;
  e.column = column;
  e.row = row;
  PushEvent(e);
}

void HeadlessTerminal::PushAction(std::function<void()> f) {
  Scripted s;
  s.action = std::move(f);
  script_.push_back(std::move(s));
}

void HeadlessTerminal::PushResize(int rows, int columns) {
  InputEvent e;
  e.kind = InputEvent::Kind::Resize;
  e.row = rows;
  e.column = columns;
  PushEvent(e);
}

}  // namespace platform
