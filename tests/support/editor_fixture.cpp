/*
 * Builds an editor on a 25-row headless interface and gives tests short ways to fill its store,
 * place cursor and block, and read the results back. The store is handed CP437 bytes, so Cp and
 * Utf convert at the border for callers that write UTF-8. A test fills the document, scripts its
 * keys on the terminal in hui, calls RunEditorKeys and then looks at store, state and screen.
 */
#include "support/editor_fixture.h"

#include "editor/editor_keys.h"
#include "platform/cp437.h"

namespace test {

std::string Cp(const std::string& utf8) {
  std::string s = platform::Utf8ToCp437(utf8);
  for (char& c : s)
    if (c == char(20)) c = char(255);  // "¶" is code 20 in the code page
  return s;
}

std::string Utf(const std::string& cp437) {
  std::string out;
  // Code 255 is picked out before the conversion, hence one byte at a time; in CP437 each byte is
  // one character.
  for (char c : cp437)
    out += c == char(255) ? std::string("¶") : platform::Cp437ToUtf8(std::string(1, c));
  return out;
}

EditorFixture::EditorFixture(std::size_t memory) : hui(25, true, memory), ed(hui.ui, hui.budget) {
  ed.store.Create();
  ed.store.Clear();
  ed.store.unchanged = true;
}

EditorFixture::EditorFixture(const std::vector<std::string>& utf8Lines, std::size_t memory)
    : EditorFixture(memory) {
  for (std::size_t i = 0; i < utf8Lines.size(); ++i) ed.store.Put(int(i) + 1, Cp(utf8Lines[i]));
}

// The lines go in as they are, without Cp, and the unchanged flag is not set again as in the
// constructor.
void EditorFixture::SetText(const std::vector<std::string>& lines) {
  ed.store.Clear();
  for (std::size_t i = 0; i < lines.size(); ++i) ed.store.Put(int(i) + 1, lines[i]);
}

std::vector<std::string> EditorFixture::Text() const {
  std::vector<std::string> out;
  for (int n = 1; n <= ed.store.highest; ++n) out.emplace_back(ed.store.Stored(n));
  return out;
}

std::vector<std::string> EditorFixture::Lines() const {
  std::vector<std::string> out;
  for (int n = 1; n <= ed.store.LastNonEmpty(); ++n) out.push_back(Line(n));
  return out;
}

void EditorFixture::Block(int beginLine, int beginColumn, int endLine, int endColumn) {
  auto& st = ed.state;
  st.blockBeginLine = beginLine;
  st.blockBeginColumn = beginColumn;
  st.blockEndLine = endLine;
  st.blockEndColumn = endColumn;
}

void EditorFixture::Cursor(int line, int column) {
  ed.state.cursorLine = line;
  ed.state.cursorColumn = column;
}

std::vector<int> EditorFixture::BlockCorners() const {
  const auto& st = ed.state;
  return {st.blockBeginLine, st.blockBeginColumn, st.blockEndLine, st.blockEndColumn};
}

bool EditorFixture::Shows(const std::string& utf8) const {
  for (int r = 1; r <= hui.ui.screen.ScreenLines(); ++r)
    if (Row(hui.ui.screen, r).find(utf8) != std::string::npos) return true;
  return false;
}

// Running out of keys is the normal end of a script, so that exception stops here; others reach
// the test.
void EditorFixture::RunEditorKeys() {
  try {
    editor::RunEditor(ed);
  } catch (const platform::InputExhausted&) {
  }
}

}  // namespace test
