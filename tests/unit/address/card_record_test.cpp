/*
 * Checks the 512-byte disk form of a card in both directions. One test fills the fields, encodes
 * them and looks for each length byte and text at a fixed offset; the other decodes arbitrary
 * bytes and expects Encode to return them unchanged.
 */
#include "address/card_record.h"

#include <gtest/gtest.h>

namespace {

TEST(CardRecord, FieldOffsetsOnDisk) {
  address::CardRecord card;
  card.mark.Set("*");
  card.accessCode.Set("MEIER");
  card.name.Set("Meier");
  card.firstName.Set("Hans");
  card.company.Set("Firma");
  card.addition.Set("Zusatz");
  card.street.Set("Hauptstr. 1");
  card.town.Set("12345 Ort");
  card.phone.Set("0123");
  card.fax.Set("0456");
  card.remarks[0].Set("eins");
  card.remarks[1].Set("zwei");
  card.remarks[2].SetFullWidth("drei");
  const auto bytes = card.Encode();
  struct Field {
    std::size_t offset;
    std::string text;
  } fields[] = {{0, "*"},
                {2, "MEIER"},
                {40, "Meier"},
                {78, "Hans"},
                {116, "Firma"},
                {154, "Zusatz"},
                {192, "Hauptstr. 1"},
                {230, "12345 Ort"},
                {268, "0123"},
                {306, "0456"},
                {344, "eins"},
                {400, "zwei"},
                {456, "drei" + std::string(51, ' ')}};
  // A field is a length byte followed by its text: 1 + 37 = 38 bytes from one address line to the
  // next (40, 78, 116), 1 + 55 = 56 for the remarks.
  for (const auto& f : fields) {
    EXPECT_EQ(bytes[f.offset], f.text.size()) << f.offset;
    EXPECT_EQ(std::string(bytes.begin() + long(f.offset) + 1,
                          bytes.begin() + long(f.offset + 1 + f.text.size())),
              f.text);
  }
  // The last remark ends the record: 456 + 55 = 511.
  EXPECT_EQ(bytes[511], ' ');
  EXPECT_TRUE(card.Marked());
  EXPECT_EQ(card.AddressLine(5).Text(), "Hauptstr. 1");
}

TEST(CardRecord, DecodeKeepsEveryByte) {
  std::array<uint8_t, 512> raw;
  // A varied pattern, cut to 8 bits, so that a lost or shifted byte shows up.
  for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = uint8_t(i * 31 + 7);
  raw[2] = 200;  // a length byte above the maximum: the text is the whole field
  const auto card = address::CardRecord::Decode(raw.data());
  EXPECT_EQ(card.Encode(), raw);
  EXPECT_FALSE(card.accessCode.Valid());
  EXPECT_EQ(card.accessCode.Text().size(), 37u);
  address::CardRecord cleared = card;
  address::ClearCard(cleared);
  EXPECT_EQ(cleared.name.length, 0);
  EXPECT_EQ(cleared.Encode()[41], raw[41]);  // only the lengths change
}

}  // namespace
