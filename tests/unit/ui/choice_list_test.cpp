/*
 * Runs ChooseFromList with keys queued beforehand and checks the number it returns, the box it
 * draws and the item it remembers between calls. Items are numbered from 1 with separators
 * included, and 0 means cancelled. When the queue runs dry while the list is open, the wait for a
 * key throws InputExhausted; the drawing tests use this to examine the box before it is taken
 * away.
 */
#include "ui/choice_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp437.h"
#include "support/headless.h"
#include "ui/keys.h"
#include "ui/ui.h"

namespace {

namespace key = ui::key;

// Item 2 is a separator. The bar is not shown and makes the character behind it the hot key, so
// 'p' picks the last item; the first item has no bar and uses its first capital, Z.
const std::vector<std::string> kItems = {"Zurück"_cp, "-", "|Drucken", "S|peichern"};

struct Case {
  const char* name;
  std::vector<std::pair<ui::KeyCode, bool>> keys;  // code, typed literally
  int result;
};

TEST(ChoiceList, KeysChooseMoveAndCancel) {
  // Keys wrap round at both ends while mouse movements stop there. As item 2 is passed over, three
  // times Up goes from 1 to 4, 3 and 1.
  const std::vector<Case> cases = {
      {"Enter takes item 1", {{key::kEnter, false}}, 1},
      {"Down passes over the separator", {{key::kDown, false}, {key::kEnter, false}}, 3},
      {"Tab moves like Down", {{key::kTab, false}, {key::kEnter, false}}, 3},
      {"Up from item 1 wraps to the last", {{key::kUp, false}, {key::kEnter, false}}, 4},
      {"Down after the last wraps to item 1",
       {{key::kDown, false}, {key::kDown, false}, {key::kDown, false}, {key::kEnter, false}},
       1},
      {"Up passes over the separator",
       {{key::kUp, false}, {key::kUp, false}, {key::kUp, false}, {key::kEnter, false}},
       1},
      {"hot key after the bar", {{'p', true}}, 4},
      {"hot key in lower case", {{'d', true}}, 3},
      {"first capital without a bar", {{'Z', true}}, 1},
      {"unknown letter does nothing", {{'x', true}, {key::kEnter, false}}, 1},
      {"Esc cancels", {{key::kDown, false}, {key::kEsc, false}}, 0},
      {"mouse up stops at item 1", {{key::kMouseUp, false}, {key::kMouseLeftButton, false}}, 1},
      {"mouse down stops at the last",
       {{key::kMouseDown, false},
        {key::kMouseDown, false},
        {key::kMouseDown, false},
        {key::kMouseLeftButton, false}},
       4},
      {"right button cancels", {{key::kMouseRightButton, false}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::HeadlessUi h;
    for (auto [code, literal] : c.keys) h.terminal.PushKey(code, literal);
    // The count is compared again after the call, because the list has to close its window on
    // every way out, cancelling included.
    const int windows = h.ui.screen.OpenWindows();
    EXPECT_EQ(ui::ChooseFromList(h.ui, kItems), c.result);
    EXPECT_EQ(h.ui.screen.OpenWindows(), windows);
  }
}

TEST(ChoiceList, DrawsTheBoxCentredWithSeparatorAndHotKeys) {
  test::HeadlessUi h;
  h.ui.colours.shadows = false;
  // Down moves to item 3, and no further key follows, so the box stays on the screen with that
  // item highlighted.
  h.terminal.PushKey(key::kDown);
  EXPECT_THROW(ui::ChooseFromList(h.ui, kItems), platform::InputExhausted);
  // Longest item 10 characters: columns 32..45, rows 10..15.
  const ui::Screen& s = h.ui.screen;
  const ui::Colours& c = h.ui.colours;
  // Columns count from 1, so index 31 is column 32. Cutting by bytes works because the cells to
  // the left are blanks of one byte each.
  EXPECT_EQ(test::Row(s, 10).substr(31), "┌────────────┐");
  EXPECT_EQ(test::Row(s, 11).substr(31), "│ Zurück     │");
  EXPECT_EQ(test::Row(s, 12).substr(31), "├────────────┤");
  EXPECT_EQ(test::Row(s, 13).substr(31), "│ Drucken    │");
  // "S|peichern" counts as 10 with its bar but shows only 9 characters, hence the second blank
  // before the frame.
  EXPECT_EQ(test::Row(s, 14).substr(31), "│ Speichern  │");
  EXPECT_EQ(test::Row(s, 15).substr(31), "└────────────┘");
  // The current item is highlighted over " Drucken " only.
  EXPECT_EQ(s.At(33, 13).attr, ui::MakeAttribute(15, 0));
  EXPECT_EQ(s.At(41, 13).attr, ui::MakeAttribute(15, 0));
  EXPECT_EQ(s.At(42, 13).attr, ui::MakeAttribute(c.dialogFg, c.dialogBg));
  EXPECT_EQ(s.At(34, 11).attr, ui::MakeAttribute(c.highlight, c.dialogBg));  // Z
  EXPECT_EQ(s.At(35, 11).attr, ui::MakeAttribute(c.dialogFg, c.dialogBg));
  EXPECT_EQ(s.At(35, 14).attr, ui::MakeAttribute(c.highlight, c.dialogBg));  // p
}

TEST(ChoiceList, DividerInTheFirstAndLastItemJoinsTheFrame) {
  test::HeadlessUi h;
  const std::vector<std::string> items = {"|Eins  \xB3 1", "|Zwei  \xB3 2"};
  h.terminal.PushKey(key::kDown);
  EXPECT_THROW(ui::ChooseFromList(h.ui, items), platform::InputExhausted);
  // Width 10: columns 32..45, rows 11..14; the divider is the 7th shown character.
  EXPECT_EQ(h.ui.screen.At(40, 11).ch, 0xC2);
  EXPECT_EQ(h.ui.screen.At(40, 14).ch, 0xC1);
  EXPECT_EQ(h.ui.screen.At(40, 12).ch, 0xB3);
}

TEST(ChoiceList, StartAtRememberedOpensOnTheLastCurrentItem) {
  test::HeadlessUi h;
  h.terminal.PushKey('p', true);
  EXPECT_EQ(ui::ChooseFromList(h.ui, kItems), 4);
  // The item is remembered on every call, even with startAtRemembered off; the flag only decides
  // whether the next list opens there.
  EXPECT_EQ(h.ui.choiceList.rememberedItem, 4);

  h.terminal.PushKey(key::kEnter);
  EXPECT_EQ(ui::ChooseFromList(h.ui, kItems), 1);  // without the flag: item 1

  h.ui.choiceList.rememberedItem = 4;
  h.ui.choiceList.startAtRemembered = true;
  h.terminal.PushKey(key::kEnter);
  EXPECT_EQ(ui::ChooseFromList(h.ui, kItems), 4);

  // Esc remembers the item that was current.
  h.terminal.PushKey(key::kUp);
  h.terminal.PushKey(key::kEsc);
  // The flag is still set, so the list opens on 4 and Up leads to 3. Had it opened on item 1, Up
  // would have wrapped to 4.
  EXPECT_EQ(ui::ChooseFromList(h.ui, kItems), 0);
  EXPECT_EQ(h.ui.choiceList.rememberedItem, 3);

  // A remembered separator opens on the item above it.
  h.ui.choiceList.rememberedItem = 2;
  h.terminal.PushKey(key::kEnter);
  EXPECT_EQ(ui::ChooseFromList(h.ui, kItems), 1);
}

}  // namespace
