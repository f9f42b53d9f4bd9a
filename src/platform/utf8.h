#pragma once
// Strict UTF-8, as the tools read their input: a byte sequence that is not
// UTF-8 is refused, never guessed at.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The code point at `i`, advancing `i` past it; nothing for a byte sequence
// that is not UTF-8 (a stray or missing continuation byte, an overlong form,
// a surrogate, a value beyond U+10FFFF), `i` then past the bytes examined.
std::optional<char32_t> NextUtf8(std::string_view text, std::size_t& i);

// The whole text decoded; false with the offset of the first bad sequence in
// `bad`.
bool DecodeUtf8(std::string_view text, std::u32string& out, std::size_t& bad);

// "U+00E4": a code point as it is named in messages.
std::string CodePointName(char32_t c);

}  // namespace platform
