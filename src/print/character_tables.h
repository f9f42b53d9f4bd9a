#pragma once
// The four built-in character sets of a driver's charTable (bytes 0..254;
// entry 255, the paragraph mark, is never changed by them).
#include <array>
#include <cstdint>

#include "print/driver.h"

namespace print {

enum class CharacterSet { Pc8, German7Bit, Roman8, Windows };

// Bytes 0..254 of a built-in table.
std::array<uint8_t, 255> BuiltInTable(CharacterSet set);
// Copies a built-in table into charTable bytes 0..254.
void ApplyCharacterSet(PrinterDriver& d, CharacterSet set);

}  // namespace print
