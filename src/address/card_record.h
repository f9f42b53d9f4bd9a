#pragma once
// The address card: one 512-byte record of the card data file (VU-ZEV.DAT),
// stored byte for byte. Every field is a length-prefixed CP437 text: one
// length byte, then room for the maximum number of characters; bytes after
// the length carry no meaning (they are kept as read).
//
//   OFFSET  SIZE  FIELD         MAX  DESCRIPTION
//   0       2     mark          1    "*" marked, " " unmarked, empty on a new card
//   2       38    accessCode    37   the card's key in the card and marks index
//   40      38    name          37   surname                 (address line 1)
//   78      38    firstName     37   first name              (address line 2)
//   116     38    company       37   company                 (address line 3)
//   154     38    addition      37   department, c/o         (address line 4)
//   192     38    street        37   street or post box      (address line 5)
//   230     38    town          37   postcode and town       (address line 6)
//   268     38    phone         37   telephone               (phone line 1)
//   306     38    fax           37   telex or telefax        (phone line 2)
//   344     56    remarks[0]    55   remark line 1
//   400     56    remarks[1]    55   remark line 2
//   456     56    remarks[2]    55   remark line 3
//
// The access code is stored without trailing blanks and keeps its case.
// Block lines edited in the card form are stored at full width (37 or 55,
// blank-padded); a field never edited keeps its length (0 on a new card).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace address {

template <int Max>
struct CardText {
  static constexpr int kMax = Max;
  uint8_t length = 0;
  std::array<char, Max> chars{};

  // A length byte above Max (a damaged record) gives the whole field.
  std::string Text() const { return std::string(chars.data(), length > Max ? Max : length); }
  bool Valid() const { return length <= Max; }
  // Cut to Max characters.
  void Set(std::string_view text);
  // The text at full width, blank-padded (a line the form has edited).
  void SetFullWidth(std::string_view text);
};

struct CardRecord {
  static constexpr std::size_t kSize = 512;
  static constexpr int kAddressLines = 6;
  static constexpr int kRemarkLines = 3;

  CardText<1> mark;
  CardText<37> accessCode;
  CardText<37> name;
  CardText<37> firstName;
  CardText<37> company;
  CardText<37> addition;
  CardText<37> street;
  CardText<37> town;
  CardText<37> phone;
  CardText<37> fax;
  std::array<CardText<55>, kRemarkLines> remarks;

  bool Marked() const { return mark.length == 1 && mark.chars[0] == '*'; }
  // Address line 1..6 (name .. town).
  CardText<37>& AddressLine(int i);
  const CardText<37>& AddressLine(int i) const;

  std::array<uint8_t, kSize> Encode() const;
  static CardRecord Decode(const uint8_t* bytes);
};

// The length of the mark and of all twelve texts set to 0.
void ClearCard(CardRecord& card);

}  // namespace address
