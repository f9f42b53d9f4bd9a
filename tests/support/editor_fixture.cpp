#include "support/editor_fixture.h"

#include "editor/editor_keys.h"

#include <fstream>
#include <iterator>
#include <random>

namespace test {

TempDirectory::TempDirectory() {
  previous_ = std::filesystem::current_path();
  std::random_device rd;
  path_ = std::filesystem::temp_directory_path() /
          ("ra-zodo-test-" + std::to_string(rd()) + "-" + std::to_string(rd()));
  std::filesystem::create_directories(path_);
  std::filesystem::current_path(path_);
}

TempDirectory::~TempDirectory() {
  std::error_code ec;
  std::filesystem::current_path(previous_, ec);
  std::filesystem::remove_all(path_, ec);
}

std::string TempDirectory::Read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void TempDirectory::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
  out << bytes;
}

bool TempDirectory::Exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }

EditorFixture::EditorFixture(std::size_t memory) : hui(25, true, memory), ed(hui.ui, hui.budget) {
  ed.store.Create();
  ed.store.Clear();
  ed.store.unchanged = true;
}

void EditorFixture::SetText(const std::vector<std::string>& lines) {
  ed.store.Clear();
  for (std::size_t i = 0; i < lines.size(); ++i) ed.store.Put(int(i) + 1, lines[i]);
}

std::vector<std::string> EditorFixture::Text() const {
  std::vector<std::string> out;
  for (int n = 1; n <= ed.store.highest; ++n) out.push_back(ed.store.Stored(n));
  return out;
}

void EditorFixture::RunEditorKeys() {
  try {
    editor::RunEditor(ed);
  } catch (const platform::InputExhausted&) {
  }
}

}  // namespace test
