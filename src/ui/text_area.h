#pragma once
// The text-area editor: edits up to 25 lines of up to 100 characters in place
// on the screen, with insert and overwrite mode, word wrap, tab stops, line
// split and join and word-wise movement. Every free-text field, the card
// form's blocks, the label editor and the memo commands run through it.
//
// The state is one struct owned by ui::Ui. An area can be suspended while
// another one is edited: SaveEditorState/RestoreEditorState and
// SaveSource/RestoreSource bracket the inner edit.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "ui/keys.h"

namespace ui {

struct Ui;

// A caller's array of length-prefixed strings. Element i (1-based) starts at
// byte (i-1)*(capacity+1): one length byte, then `capacity` characters.
struct EditSource {
  std::span<const uint8_t> bytes;
  int capacity = 0;
  // min(bytes / (capacity + 1), 25)
  int Lines() const;
};

// Left column and top row relative to the current text window.
struct EditArea {
  int left = 2, top = 2, width = 60, height = 10;
  uint8_t foreground = 15, background = 1;
};

// Codes the editor hands to the block hook.
namespace block_code {
constexpr KeyCode kEditEnds = 0;
constexpr KeyCode kUnmark = 163;     // Alt-H
constexpr KeyCode kMarkBegin = 176;  // Alt-B
constexpr KeyCode kMarkEnd = 146;    // Alt-E
constexpr KeyCode kCopy = 165;       // Alt-K
constexpr KeyCode kHelp = 255;       // F1
}  // namespace block_code

struct TextAreaState {
  static constexpr int kLines = 25;
  static constexpr int kLineLength = 100;

  TextAreaState();

  // lines[1..25] hold the text, lines[26] is a spare that stays blank;
  // lines[0] is not used. Every line is kept padded to 100 characters.
  std::array<std::string, kLines + 2> lines;
  EditArea area;
  // The longest length each line may reach (1..25). Outside scroll mode every
  // entry is the width while an edit runs.
  std::array<int, kLines + 1> lineLimit{};

  bool wordWrap = true;
  bool enterEndsOnLastLine = false;
  bool leaveAtEdges = false;             // Up on line 1 / Down on the last line leave
  bool startOnLastLineWhenBack = false;  // after leaving upward, start on the last line
  bool scrollMode = false;               // lines have own limits, the view scrolls sideways
  bool overwrite = true;
  // Shared with the input fields.
  bool autoExitWhenFull = false;
  bool mouseLeavesField = true;
  int scrollOffset = 1;  // first line position shown in the area's first column
  EditSource source;

  // Hooks; an empty function is the default (draw the area / nothing changed).
  std::function<void()> redrawHook;
  std::function<bool()> pageUpHook, pageDownHook, ctrlPageUpHook, ctrlPageDownHook, f8Hook;
  std::function<void(KeyCode code, int column, int line)> blockHook;
  bool blockHookActive = false;
  bool blockMarked = false;
  // True while an edit runs; false once the key that ends it was handled.
  bool editing = false;

  // The input box's close symbol (three characters on its top frame, absolute
  // position); the end of an edit replaces it by frame characters.
  bool closeSymbolShown = false;
  int closeSymbolColumn = 0, closeSymbolRow = 0;

  // What SaveEditorState keeps: the area, the settings and the whole buffer.
  struct Saved {
    std::array<std::string, kLines + 2> lines;
    EditArea area;
    std::array<int, kLines + 1> lineLimit;
    bool wordWrap, enterEndsOnLastLine, leaveAtEdges, startOnLastLineWhenBack, scrollMode;
    int scrollOffset;
  };
  // Saved states nest (a free-text field inside a page hook inside an edit);
  // the deepest few are kept.
  static constexpr std::size_t kMaxSaved = 8;
  std::vector<Saved> savedStates;
  std::vector<EditSource> savedSources;
};

void SetEditArea(TextAreaState& state, int left, int top, int right, int bottom, int f, int b);
// Lines 1..26 become 100 blanks.
void ClearEditBuffer(TextAreaState& state);
// Clears the buffer, remembers the array as the source and copies element i
// into line i for i = 1 .. min(size / (capacity+1), 25).
void LoadEditBuffer(TextAreaState& state, std::span<const uint8_t> array, int capacity);
void ReloadEditBuffer(TextAreaState& state);
// Writes line i back into element i: length byte = capacity, then the first
// `capacity` characters of the line (blanks beyond the 100th).
void StoreEditBuffer(const TextAreaState& state, std::span<uint8_t> array, int capacity);

void SaveEditorState(TextAreaState& state);
void RestoreEditorState(TextAreaState& state);
void SaveSource(TextAreaState& state);
void RestoreSource(TextAreaState& state);

// Writes the first `width` characters of each line of the area in the area
// colours, relative to the current text window.
void DrawEditArea(Ui& ui);
// Runs an edit of the area; sets ui.lastExit (Accepted: ended normally,
// Cancelled: Esc, Up/Down: left upward/downward).
void EditTextArea(Ui& ui);

}  // namespace ui
