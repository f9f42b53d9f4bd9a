#pragma once
// An editor on the headless interface, in a temporary working directory.
#include <string>
#include <vector>

#include "editor/editor.h"
#include "support/headless.h"
#include "support/temp_directory.h"

namespace test {

struct EditorFixture {
  explicit EditorFixture(std::size_t memory = platform::MemoryBudget::kDefaultLimit);
  // Lines 1.. of the document (CP437).
  void SetText(const std::vector<std::string>& lines);
  std::vector<std::string> Text() const;  // stored lines 1..highest
  // Runs the editor over the scripted keys until they are used up.
  void RunEditorKeys();

  TempDirectory dir;
  HeadlessUi hui;
  editor::Editor ed;
};

}  // namespace test
