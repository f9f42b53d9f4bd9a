#pragma once
// An editor on the headless interface, in a temporary working directory.
#include <filesystem>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "support/headless.h"

namespace test {

// Makes a fresh temporary directory current for the test's lifetime.
class TempDirectory {
 public:
  TempDirectory();
  ~TempDirectory();
  const std::filesystem::path& Path() const { return path_; }
  std::string Read(const std::string& name) const;
  void Write(const std::string& name, const std::string& bytes) const;
  bool Exists(const std::string& name) const;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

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
