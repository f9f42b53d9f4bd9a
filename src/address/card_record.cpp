/*
 * Converts a card between its fields and the 512 bytes on disk. ForEachField fixes the field order
 * for Encode, Decode and ClearCard alike, so the three cannot drift apart.
 */
#include "address/card_record.h"

#include <algorithm>
#include <cstring>

namespace address {

template <int Max>
void CardText<Max>::Set(std::string_view text) {
  length = uint8_t(std::min<std::size_t>(text.size(), Max));
  // Characters past the new length keep their old values. The text must not point into chars, as
  // memcpy forbids overlap.
  std::memcpy(chars.data(), text.data(), length);
}

template <int Max>
void CardText<Max>::SetFullWidth(std::string_view text) {
  Set(text);
  std::fill(chars.begin() + length, chars.end(), ' ');
  length = Max;
}

// The member templates are defined in this file, so another width needs its own instantiation
// here.
template struct CardText<1>;
template struct CardText<37>;
template struct CardText<55>;

namespace {

// Visits the fields in their order on disk.
template <typename Card, typename F>
void ForEachField(Card& card, F&& f) {
  // This order is the file format: 2 + 9 * 38 + 3 * 56 = 512 bytes, which fills kSize exactly.
  f(card.mark);
  f(card.accessCode);
  f(card.name);
  f(card.firstName);
  f(card.company);
  f(card.addition);
  f(card.street);
  f(card.town);
  f(card.phone);
  f(card.fax);
  for (auto& r : card.remarks) f(r);
}

}  // namespace

CardText<37>& CardRecord::AddressLine(int i) {
  CardText<37>* lines[] = {&name, &firstName, &company, &addition, &street, &town};
  // Numbers out of range are clamped: 0 gives name, 9 gives town.
  return *lines[std::clamp(i, 1, kAddressLines) - 1];
}

const CardText<37>& CardRecord::AddressLine(int i) const {
  return const_cast<CardRecord*>(this)->AddressLine(i);
}

std::array<uint8_t, CardRecord::kSize> CardRecord::Encode() const {
  std::array<uint8_t, kSize> out{};
  std::size_t at = 0;
  ForEachField(*this, [&](const auto& field) {
    out[at] = field.length;
    std::memcpy(&out[at + 1], field.chars.data(), field.chars.size());
    at += 1 + field.chars.size();
  });
  return out;
}

CardRecord CardRecord::Decode(const uint8_t* bytes) {
  CardRecord card;
  std::size_t at = 0;
  ForEachField(card, [&](auto& field) {
    // The length is taken unchecked, and bytes must offer 512 readable bytes.
    field.length = bytes[at];
    std::memcpy(field.chars.data(), &bytes[at + 1], field.chars.size());
    at += 1 + field.chars.size();
  });
  return card;
}

void ClearCard(CardRecord& card) {
  ForEachField(card, [](auto& field) { field.length = 0; });
}

}  // namespace address
