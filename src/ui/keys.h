#pragma once
// KeyCode and the named codes (see platform/key_codes.h).
#include "platform/key_codes.h"

namespace ui {
using platform::KeyCode;
namespace key = platform::key;
}  // namespace ui
