/*
 * Converts 16- and 32-bit integers to and from bytes with shifts, lowest byte first, so neither
 * the pointer's alignment nor the machine's own byte order affects the result.
 */
#pragma once
// Little-endian integers inside record bytes.
#include <cstdint>

namespace db {

inline int32_t GetI32(const uint8_t* p) {
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                 uint32_t(p[3]) << 24);
}
inline uint16_t GetU16(const uint8_t* p) {
  return uint16_t(p[0] | p[1] << 8);
}
inline void PutI32(uint8_t* p, int32_t v) {
  const auto u = uint32_t(v);
  p[0] = uint8_t(u);
  p[1] = uint8_t(u >> 8);
  p[2] = uint8_t(u >> 16);
  p[3] = uint8_t(u >> 24);
}
inline void PutU16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

}  // namespace db
