// RA-ZODO.CFG over any bytes: whatever a file holds gives settings within
// their ranges, and those settings written and read again stay the same.
#include "editor/configuration.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

bool SameSettings(const editor::Configuration& a, const editor::Configuration& b) {
  return editor::FormatConfiguration(a) == editor::FormatConfiguration(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const editor::Configuration c = editor::ParseConfiguration(bytes);
  const ui::Colours& k = c.colours;
  for (int colour : {k.textFg, k.textBg, k.statusFg, k.statusBg, k.highlight, k.messageFg,
                     k.messageBg, k.helpFg, k.helpBg, k.dialogFg, k.dialogBg})
    if (colour < 0 || colour > 15) std::abort();
  if (c.printerName.size() > 8 || c.letterheadName.size() > 79) std::abort();
  if (c.mainMenuColumn < 1 || c.mainMenuColumn > 80 || c.subMenuColumn < 1 ||
      c.subMenuColumn > 80 || c.mainMenuRow < 1 || c.subMenuRow < 1)
    std::abort();
  if (!SameSettings(editor::ParseConfiguration(editor::FormatConfiguration(c)), c)) std::abort();
  return 0;
}
