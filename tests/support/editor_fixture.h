#pragma once
// An editor on the headless interface, in a scratch directory that is the
// current one. Texts given or read as UTF-8 write the paragraph mark (code
// 255) as "¶".
#include <string>
#include <vector>

#include "editor/editor.h"
#include "support/headless.h"
#include "support/temp_directory.h"

namespace test {

// UTF-8 with "¶" to CP437 with the paragraph mark, and back.
std::string Cp(const std::string& utf8);
std::string Utf(const std::string& cp437);

struct EditorFixture {
  explicit EditorFixture(std::size_t memory = platform::MemoryBudget::kDefaultLimit);
  // A document of these lines (UTF-8).
  explicit EditorFixture(const std::vector<std::string>& utf8Lines,
                         std::size_t memory = platform::MemoryBudget::kDefaultLimit);

  // Lines 1.. of the document (CP437).
  void SetText(const std::vector<std::string>& lines);
  std::vector<std::string> Text() const;  // stored lines 1..highest (CP437)
  // Lines 1 to the last non-empty one, as stored (UTF-8, no trailing blanks).
  std::vector<std::string> Lines() const;
  std::string Line(int n) const { return Utf(std::string(ed.store.Stored(n))); }

  void Block(int beginLine, int beginColumn, int endLine, int endColumn);
  void Cursor(int line, int column);
  // The block as {begin line, begin column, end line, end column}.
  std::vector<int> BlockCorners() const;
  // Whether the text (UTF-8) shows anywhere on the screen now.
  bool Shows(const std::string& utf8) const;

  // Runs the editor over the scripted keys until they are used up.
  void RunEditorKeys();

  TempDirectory dir;
  HeadlessUi hui;
  editor::Editor ed;
};

}  // namespace test
