// The key decoder over any bytes: the keys it gives do not depend on how the
// bytes arrive. The first byte of an input chooses where the rest is cut.
#include "platform/key_decoder.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

std::vector<platform::InputEvent> Decode(std::string_view bytes, unsigned cuts) {
  platform::KeyDecoder d;
  std::vector<platform::InputEvent> out;
  std::size_t from = 0;
  // Every (cuts % 7 + 1)-th byte begins a new piece, with (cuts >> 3) giving
  // an offset: a different cutting for each value of the first byte.
  const std::size_t step = cuts % 7 + 1, offset = (cuts >> 3) % step;
  for (std::size_t at = offset; at < bytes.size(); at += step) {
    d.Feed(bytes.substr(from, at - from), out);
    from = at;
  }
  d.Feed(bytes.substr(from), out);
  d.Timeout(out);
  return out;
}

bool Same(const std::vector<platform::InputEvent>& a, const std::vector<platform::InputEvent>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto &x = a[i], &y = b[i];
    if (x.kind != y.kind || x.code != y.code || x.literal != y.literal || x.shift != y.shift ||
        x.button != y.button || x.pressed != y.pressed || x.column != y.column || x.row != y.row)
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  platform::KeyDecoder whole;
  std::vector<platform::InputEvent> expected;
  whole.Feed(bytes, expected);
  whole.Timeout(expected);
  if (!Same(Decode(bytes, data[0]), expected)) std::abort();
  return 0;
}
