#include "support/editor_fixture.h"

#include "editor/editor_keys.h"

namespace test {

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
