#pragma once
// Paired interface state — a wait window and its removal, a message pushed on
// the message line and popped, a setting changed for a while — undone when
// the scope ends, also when platform::ProgramExit passes through. `Now` undoes
// early where the order on screen matters (the wait window goes before the
// message that follows it). An undo that fails while an exception is already
// on its way is dropped: the end under way keeps its exit code.
#include <exception>
#include <utility>

namespace ui {

template <class Undo>
class [[nodiscard]] ScopeExit {
 public:
  explicit ScopeExit(Undo undo) : undo_(std::move(undo)), exceptions_(std::uncaught_exceptions()) {}
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

  ~ScopeExit() noexcept(false) {
    if (!armed_) return;
    armed_ = false;
    if (std::uncaught_exceptions() == exceptions_) {
      undo_();
      return;
    }
    try {
      undo_();
    } catch (...) {
    }
  }

  // Undoes now, and not again when the scope ends.
  void Now() {
    if (!armed_) return;
    armed_ = false;
    undo_();
  }

 private:
  Undo undo_;
  int exceptions_;
  bool armed_ = true;
};

}  // namespace ui
