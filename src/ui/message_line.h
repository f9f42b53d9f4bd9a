#pragma once
// The message line at the bottom of the screen: a centred hint, with a small
// stack so that a hint can be shown over another and taken away again.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal.h"

namespace ui {

struct Ui;

class MessageLine {
 public:
  static constexpr int kMaxSaved = 5;
  static constexpr int kMaxDefault = 80;

  explicit MessageLine(Ui& ui) : ui_(ui) {}

  void Init(int row, int column, int width, int f, int b);
  // A monochrome screen shows the line black on grey.
  void SetColours(int f, int b);
  void SetPosition(int column, int width);
  void SetRow(int r) { row = r; }

  // Saves the whole screen row and writes the text centred over it. With
  // kMaxSaved rows saved the text is not shown; the matching Pop then
  // leaves the row alone, so that pairs of Push and Pop still match.
  void Push(std::string_view text);
  void Pop();
  // Writes the text (the default text when empty) without saving the row.
  void Show(std::string_view text = {});
  // "Mit einer [Taste] bestätigen" until a key or a click.
  void Confirm();
  int SavedRows() const { return int(saved_.size()); }

  int row = 25, column = 1, width = 80;
  uint8_t foreground = 15, background = 1;
  std::string defaultText;

 private:
  void Write(std::string_view text);

  Ui& ui_;
  struct SavedRow {
    int row;
    std::vector<platform::Cell> cells;
  };
  std::vector<SavedRow> saved_;
  int ignoredPushes_ = 0;
};

}  // namespace ui
