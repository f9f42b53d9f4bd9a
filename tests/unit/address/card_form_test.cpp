// The card form: where the fields stand, how edited lines are stored, and
// how the keys move between the field groups.
#include "address/card_form.h"

#include "unit/address/module_fixture.h"

namespace {

using address::CardRecord;
using addresstest::k::kDown;
using addresstest::k::kEnter;
using addresstest::k::kEsc;
using addresstest::k::kUp;
namespace fields = address::field_list;

struct CardForm : addresstest::ModuleFixture {
  CardRecord card;
  CardForm() {
    address::ClearCard(card);
    address::OpenCardForm(hui.ui, card);
  }
  void Edit(std::string_view list) {
    EXPECT_TRUE(Run([&] { address::EditCardFields(hui.ui, card, list); }));
  }
};

TEST_F(CardForm, LabelsAndFieldsStandInTheirCells) {
  card.accessCode.Set("Meier");
  card.mark.Set("*");
  card.name.SetFullWidth("Meier");
  card.town.SetFullWidth("70173 Stuttgart");
  card.fax.SetFullWidth("0711 99");
  card.remarks[2].SetFullWidth("dritte Zeile");
  address::ShowCardFields(hui.ui, card, fields::kWholeCard);
  const ui::Screen& s = hui.ui.screen;
  EXPECT_EQ(s.Text(21, 5, 1), "*");
  EXPECT_EQ(s.Text(23, 6, 23), "Zugriffscode....: Meier");
  EXPECT_EQ(s.Text(41, 8, 5), "Meier");
  EXPECT_EQ(platform::Cp437ToUtf8(s.Text(23, 12, 17)), "Straße/Postfach.:");
  EXPECT_EQ(s.Text(41, 13, 15), "70173 Stuttgart");
  EXPECT_EQ(s.Text(41, 16, 7), "0711 99");
  EXPECT_EQ(s.Text(23, 21, 12), "dritte Zeile");
  EXPECT_EQ(s.At(41, 8).attr, ui::MakeAttribute(0, 7));
  EXPECT_EQ(s.At(77, 21).attr, ui::MakeAttribute(0, 7));
}

TEST_F(CardForm, EditedBlocksAreStoredAtFullWidth) {
  Type("Meier");
  Keys({kEnter, kEnter, kEnter, kEnter, kEnter, kEnter});  // the last one leaves the block
  Keys({kEsc});                                            // in the phone block
  Edit(fields::kContents);
  for (int i = 1; i <= CardRecord::kAddressLines; ++i)
    EXPECT_EQ(card.AddressLine(i).length, 37) << i;
  EXPECT_EQ(card.name.Text(), "Meier" + std::string(32, ' '));
  EXPECT_EQ(card.phone.length, 37);      // Esc keeps what the block holds
  EXPECT_EQ(card.remarks[0].length, 0);  // never edited
}

TEST_F(CardForm, TheAccessCodeLosesTrailingBlanks) {
  Type("Meier   ");
  Keys({kEnter});
  Edit(fields::kAccessCode);
  EXPECT_EQ(card.accessCode.Text(), "Meier");
  EXPECT_EQ(hui.ui.screen.Text(41, 6, 6), "Meier ");
}

TEST_F(CardForm, UpGoesBackAGroupAndEscKeepsEverything) {
  // Up on the first line of the address block: that block again; Up on the
  // first line of the phone block: back to the address block.
  Keys({kUp});
  Type("Y");
  Keys({kEnter, kEnter, kEnter, kEnter, kEnter, kEnter, kUp, kEnter});
  Type("X");
  Keys({kEnter, kEnter, kEnter, kEnter, kEnter});
  Type("0711");
  Keys({kEsc});
  Edit(fields::kContents);
  EXPECT_EQ(card.name.Text().substr(0, 1), "Y");
  EXPECT_EQ(card.firstName.Text().substr(0, 1), "X");
  EXPECT_EQ(card.phone.Text().substr(0, 4), "0711");
  EXPECT_EQ(card.remarks[0].length, 0);  // Esc ended the edit in the phone block
}

TEST_F(CardForm, DownOnTheLastLineGoesOnAndOtherCodesAreSkipped) {
  Keys({kDown, kDown, kDown, kDown, kDown, kDown});  // the sixth leaves the address
  Type("0711");
  Keys({kEsc});
  Edit(std::string_view("\x05\x03\x07\x09", 4));
  EXPECT_EQ(card.phone.Text().substr(0, 4), "0711");
}

}  // namespace
