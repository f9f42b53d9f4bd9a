// The document reader over any bytes: every line it gives fits the 140
// columns and is stored exactly as it was read, and no character but blanks
// and line ends is lost or added before the end of the text (a Ctrl-Z).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "editor/line_store.h"
#include "editor/text_files.h"
#include "platform/files.h"
#include "platform/memory_budget.h"

namespace {

std::string WithoutBlanksAndLineEnds(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '\r' && c != '\n') out += c;
  return out;
}

struct Document {
  Document() { store.Create(); }
  platform::MemoryBudget budget{std::size_t(64) << 20};
  editor::EditorState state;
  editor::LineStore store{budget, state};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static Document d;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  platform::FileReader in(bytes);
  const editor::ReadResult r = editor::ReadTextFile(in, editor::kMaxLines);
  std::string read;
  for (std::size_t i = 0; i < r.lines.size(); ++i) {
    const std::string& line = r.lines[i];
    if (line.size() > std::size_t(editor::kLineWidth)) std::abort();
    d.store.Put(int(i) + 1, line);
    if (d.store.Stored(int(i) + 1) != line) std::abort();
    read += line;
  }
  d.store.Clear();
  if (r.complete) {
    const std::string_view text = bytes.substr(0, bytes.find('\x1a'));
    if (WithoutBlanksAndLineEnds(text) != WithoutBlanksAndLineEnds(read)) std::abort();
  }
  return 0;
}
