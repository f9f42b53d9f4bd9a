#pragma once
// A small document in an editor on the headless terminal. Texts are written
// in UTF-8 with "¶" for the paragraph mark (code 255).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/editor.h"
#include "platform/cp437.h"
#include "support/headless.h"

namespace test {

inline std::string Cp(const std::string& utf8) {
  std::string s = platform::Utf8ToCp437(utf8);
  for (char& c : s)
    if (c == char(20)) c = char(255);  // "¶" is code 20 in the code page
  return s;
}

inline std::string Utf(const std::string& cp437) {
  std::string out;
  for (char c : cp437)
    out += c == char(255) ? std::string("¶") : platform::Cp437ToUtf8(std::string(1, c));
  return out;
}

struct Document {
  explicit Document(const std::vector<std::string>& lines = {},
                    std::size_t memory = platform::MemoryBudget::kDefaultLimit)
      : h(25, true, memory), ed(h.ui, h.budget) {
    ed.store.Create();
    ed.store.Clear();
    for (std::size_t i = 0; i < lines.size(); ++i) ed.store.Put(int(i) + 1, Cp(lines[i]));
  }

  // Lines 1 to the last non-empty one, as stored (without trailing blanks).
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (int n = 1; n <= ed.store.LastNonEmpty(); ++n) out.push_back(Utf(ed.store.Stored(n)));
    return out;
  }
  std::string Line(int n) const { return Utf(ed.store.Stored(n)); }

  void Block(int beginLine, int beginColumn, int endLine, int endColumn) {
    auto& st = ed.state;
    st.blockBeginLine = beginLine;
    st.blockBeginColumn = beginColumn;
    st.blockEndLine = endLine;
    st.blockEndColumn = endColumn;
  }
  void Cursor(int line, int column) {
    ed.state.cursorLine = line;
    ed.state.cursorColumn = column;
  }
  // The block as {begin line, begin column, end line, end column}.
  std::vector<int> BlockCorners() const {
    const auto& st = ed.state;
    return {st.blockBeginLine, st.blockBeginColumn, st.blockEndLine, st.blockEndColumn};
  }

  // Whether a text shows anywhere on the screen.
  bool Shows(const std::string& utf8) const {
    for (int r = 1; r <= h.ui.screen.ScreenLines(); ++r)
      if (Row(h.ui.screen, r).find(utf8) != std::string::npos) return true;
    return false;
  }

  HeadlessUi h;
  editor::Editor ed;
};

}  // namespace test
