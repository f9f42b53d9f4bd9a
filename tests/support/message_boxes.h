#pragma once
// Stands in for the user at the message boxes: from its creation on, every
// message box the interface shows is recorded with its lines and answered at
// once, so that a command runs on to its end and the test asserts on what
// the user was told (and on what the command did afterwards).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/ui.h"

namespace test {

class MessageBoxes {
 public:
  explicit MessageBoxes(ui::Ui& ui);  // answers from now on
  ~MessageBoxes();                    // the boxes wait for a key again
  MessageBoxes(const MessageBoxes&) = delete;
  MessageBoxes& operator=(const MessageBoxes&) = delete;

  // Every box shown, in order: its shown lines (UTF-8) joined by " | ".
  const std::vector<std::string>& Texts() const { return texts_; }
  // Whether some box held the text (UTF-8).
  bool Told(std::string_view utf8) const;

  // Runs while each box is on the screen, before it is answered (to look at
  // the screen behind it).
  std::function<void(const ui::MessageBox&)> whileShown;

 private:
  ui::Ui& ui_;
  std::vector<std::string> texts_;
};

}  // namespace test
