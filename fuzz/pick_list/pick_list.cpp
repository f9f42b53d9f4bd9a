// RA-ZODO.PCK over any bytes: the list read never holds more than its
// records allow, and written and read again it stays the same.
#include "editor/pick_list.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const editor::PickList list = editor::DecodePickList(bytes);
  for (const editor::PickEntry& e : list)
    if (e.name.size() > 79 || e.identification.size() > 30) std::abort();
  const std::string encoded = editor::EncodePickList(list);
  if (encoded.size() != std::size_t(editor::kPickEntries) * editor::kPickEntryBytes) std::abort();
  const editor::PickList again = editor::DecodePickList(encoded);
  if (editor::EncodePickList(again) != encoded) std::abort();
  for (std::size_t i = 0; i < list.size(); ++i)
    if (again[i].name != list[i].name || again[i].identification != list[i].identification)
      std::abort();
  return 0;
}
