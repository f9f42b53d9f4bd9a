/*
 * Drives pull-down menus on a headless terminal: input events are queued first, PullMenu then
 * consumes them, and the tests check its by-reference results and the cells left on the screen.
 * Pull bundles these steps for the common case. A menu that has ended stays open, accepted or
 * cancelled, until CloseMenu takes it off and brings the background back, and the tests use this
 * to nest and re-activate menus. When the queue runs dry, the waiting menu throws InputExhausted,
 * which lets a test look at a box still in use. The last tests open menus from a MenuTable, which
 * supplies help topics besides the item list.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/cp437.h"
#include "platform/program_exit.h"
#include "support/headless.h"
#include "ui/keys.h"

namespace {

namespace key = ui::key;
using platform::InputExhausted;

// The count n is in screen cells. The converted result can be longer in bytes, since a frame
// character takes several bytes in UTF-8.
std::string Cells(const ui::Screen& s, int col, int row, int n) {
  return platform::Cp437ToUtf8(s.Text(col, row, n));
}

// Hot letters L, S, S (the first wins), none (the space bar), E.
const std::string kItems = std::string("Laden\\Speichern\\Sichern\\neu\\Ende\\") + '\0';

// Dots make a restored cell distinguishable from a blank one, and the colours 14 on 1 give the
// shadow test a known attribute to compare with.
void FillBackground(ui::Screen& s) {
  for (int r = 1; r <= s.ScreenLines(); ++r) s.WriteAt(1, r, 14, 1, std::string(80, '.'));
}

// Holds the values after the call: PullMenu takes choice, x and y by reference and may change all
// three, for instance when the box is moved.
struct Outcome {
  int choice, x, y;
  ui::LastExit lastExit;
};

// Queues all keys before the menu starts, because PullMenu returns only once the menu has ended.
// The menu is left open, so a caller that needs the old screen must call CloseMenu itself.
Outcome Pull(test::HeadlessUi& h, const std::vector<int>& keys, int x = 10, int y = 3,
             int choice = 0, std::string_view title = "M,[ Datei ]") {
  // Codes 32 to 126 are pushed as printable characters with true as the second argument, the same
  // way the direct PushKey calls for letters do it.
  for (int k : keys) h.terminal.PushKey(uint8_t(k), k >= 32 && k < 127);
  // Overwritten first, so that a result left by an earlier menu cannot pass for the one PullMenu
  // sets.
  h.ui.lastExit = ui::LastExit(9);
  h.ui.menus.PullMenu(choice, x, y, title, kItems);
  return {choice, x, y, h.ui.lastExit};
}

TEST(Menus, APlaceOffTheScreenIsMovedInSoThatTheMenuShows) {
  test::HeadlessUi h;
  h.terminal.PushIdle(1);
  std::string shown;
  // Queued ahead of Enter, so the cells are read while the menu is still waiting. With x moved to
  // 66 the highlight marker stands at column 68, and with y at 19 the first item is on row 20.
  h.terminal.PushAction([&] { shown = Cells(h.ui.screen, 68, 20, 7); });
  // 5 items of up to 9 characters: a box of columns x..x+14, rows y..y+6.
  const Outcome o = Pull(h, {key::kEnter}, 80, 50);
  // The box ends at x + 14 and y + 6, so 66 and 19 are the largest values that fit 80 columns and
  // 25 rows.
  EXPECT_EQ(o.x, 66);
  EXPECT_EQ(o.y, 19);
  EXPECT_EQ(o.choice, 1);
  EXPECT_EQ(shown, "►Laden◄");
}

TEST(Menus, KeysChooseAndMoveTheHighlight) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    int choice;
    ui::LastExit lastExit;
  };
  using enum ui::LastExit;
  // Each case starts with the first of five items highlighted. Arrow keys wrap, so End then Down
  // gives 1, while mouse movement stops at the ends, so End then mouse down stays at 5. Cancelling
  // reports the last item whatever was highlighted: Down then Esc gives 5, not 2.
  const Case cases[] = {
      {"Enter takes the first", {key::kEnter}, 1, Accepted},
      {"Esc gives the last item, cancelled", {key::kDown, key::kEsc}, 5, Cancelled},
      {"right button likewise", {key::kMouseRightButton}, 5, Cancelled},
      {"left button takes the highlight", {key::kDown, key::kMouseLeftButton}, 2, Accepted},
      {"hot letter at once", {'E'}, 5, Accepted},
      {"lower case works the same", {'l'}, 1, Accepted},
      {"same hot letter: the first wins", {key::kEnd, 's'}, 2, Accepted},
      {"no capital: the space bar", {' '}, 4, Accepted},
      {"other letters do nothing", {'x', key::kEnter}, 1, Accepted},
      {"Down on the last wraps", {key::kEnd, key::kDown, key::kEnter}, 1, Accepted},
      {"Up on the first wraps", {key::kUp, key::kEnter}, 5, Accepted},
      {"mouse down on the last stays", {key::kEnd, key::kMouseDown, key::kEnter}, 5, Accepted},
      {"mouse down moves on", {key::kMouseDown, key::kEnter}, 2, Accepted},
      {"mouse up on the first stays", {key::kMouseUp, key::kEnter}, 1, Accepted},
      {"End moves without choosing", {key::kEnd, key::kUp, key::kEnter}, 4, Accepted},
      {"PgDn likewise", {key::kPgDn, key::kUp, key::kEnter}, 4, Accepted},
      {"Home to the first", {key::kDown, key::kDown, key::kHome, key::kEnter}, 1, Accepted},
      {"PgUp to the first", {key::kDown, key::kPgUp, key::kEnter}, 1, Accepted},
  };
  for (const Case& c : cases) {
    test::HeadlessUi h;
    Outcome r = Pull(h, c.keys);
    EXPECT_EQ(r.choice, c.choice) << c.name;
    EXPECT_EQ(r.lastExit, c.lastExit) << c.name;
    // A menu that ended before the last key would leave that key in the queue.
    EXPECT_EQ(h.terminal.PendingEvents(), 0u) << c.name;
    EXPECT_EQ(h.ui.menus.MenuLevel(), 1) << c.name;
  }
}

TEST(Menus, BoxItemsAndHotLetters) {
  test::HeadlessUi h;
  auto& s = h.ui.screen;
  auto& m = h.ui.menus;
  FillBackground(s);
  // Running out of input leaves the box on the screen with its double side frame and Speichern
  // highlighted, which the following checks read.
  EXPECT_THROW(Pull(h, {key::kDown}), InputExhausted);  // box still running
  // Longest item 9 characters: columns 10..24, rows 3..9, style 3 while it runs.
  EXPECT_EQ(Cells(s, 9, 3, 17), ".╓──[ Datei ]──╖.");
  EXPECT_EQ(Cells(s, 9, 4, 17), ".║  Laden      ║.");
  EXPECT_EQ(Cells(s, 9, 5, 17), ".║ ►Speichern◄ ║.");
  EXPECT_EQ(Cells(s, 9, 8, 17), ".║  Ende       ║.");
  EXPECT_EQ(Cells(s, 9, 9, 17), ".╙─────────────╜.");
  const auto& c = m.menuColours;
  // With the box at column 10 the frame is at 10, a blank at 11, the highlight marker at 12 and
  // the item text from 13 on. Item n stands on row 3 + n.
  EXPECT_EQ(s.At(13, 4).attr, ui::MakeAttribute(c.hotFg, c.normalBg));  // L
  EXPECT_EQ(s.At(14, 4).attr, ui::MakeAttribute(c.normalFg, c.normalBg));
  EXPECT_EQ(s.At(12, 5).attr, ui::MakeAttribute(c.selectedFg, c.selectedBg));
  EXPECT_EQ(s.At(13, 7).attr, ui::MakeAttribute(c.normalFg, c.normalBg));  // "neu": none

  // A choice leaves the box with a single frame and the choice highlighted.
  h.terminal.PushKey(key::kEnter);
  // The same place, title and list with choice 2 take up the menu that is still open, so the level
  // below stays 1 rather than rising to 2.
  int choice = 2, x = 10, y = 3;
  m.PullMenu(choice, x, y, "M,[ Datei ]", kItems);
  EXPECT_EQ(Cells(s, 10, 3, 15), "┌──[ Datei ]──┐");
  EXPECT_EQ(Cells(s, 10, 5, 15), "│ ►Speichern◄ │");
  EXPECT_EQ(m.MenuLevel(), 1);
  m.CloseMenu();
  EXPECT_EQ(Cells(s, 9, 3, 17), std::string(17, '.'));
  EXPECT_EQ(m.MenuLevel(), 0);
}

TEST(Menus, TitlePlacement) {
  // A letter and a comma before the title choose its place: M centres it, R and L put it against
  // the right or left frame. Nine characters centred in the 13 inner columns from 11 on start at
  // 11 + (13 - 9) / 2 = 13. Another letter shows no title, and a title without a prefix goes to
  // the left.
  struct Case {
    const char* title;
    int column;  // 0: no title
    const char* shown;
  };
  // Box columns 10..24.
  const Case cases[] = {
      {"M,[ Datei ]", 13, "[ Datei ]"},
      {"R,[R]", 21, "[R]"},
      {"L,[L]", 11, "[L]"},
      {"l,[l]", 11, "[l]"},
      {"x,[X]", 0, ""},
      {"Titel", 11, "Titel"},
  };
  for (const Case& c : cases) {
    test::HeadlessUi h;
    auto& s = h.ui.screen;
    Pull(h, {key::kEnter}, 10, 3, 0, c.title);
    if (c.column == 0) {
      EXPECT_EQ(Cells(s, 10, 3, 15), "┌─────────────┐") << c.title;
    } else {
      // The byte length serves as the cell count only because these titles are plain ASCII.
      EXPECT_EQ(Cells(s, c.column, 3, int(std::string_view(c.shown).size())), c.shown) << c.title;
    }
  }
}

TEST(Menus, MovingTheBox) {
  // The digits move the box one cell each: 2 down, 4 left, 6 right, 8 up. From row 17 two steps
  // reach 19, where the bottom frame is on row 25, and a third does nothing.
  struct Case {
    const char* name;
    int x, y;
    std::vector<int> keys;
    int endX, endY;
    bool moveAllowed = true;
  };
  // The box is 15 columns wide and 7 rows high.
  const Case cases[] = {
      {"down", 10, 3, {'2', '2'}, 10, 5},
      {"up stops with the top frame on row 2", 10, 4, {'8', '8', '8'}, 10, 2},
      {"right stops with the right frame on column 80", 63, 3, {'6', '6', '6'}, 66, 3},
      {"left stops at column 1", 2, 3, {'4', '4'}, 1, 3},
      {"down stops at the bottom row", 10, 17, {'2', '2', '2'}, 10, 19},
      {"not allowed: the digits do nothing", 10, 3, {'2', '4', '6', '8'}, 10, 3, false},
  };
  for (const Case& c : cases) {
    test::HeadlessUi h;
    h.ui.menus.menuMoveAllowed = c.moveAllowed;
    std::vector<int> keys = c.keys;
    // Esc ends the menu without a highlight mattering, so choice is 5 in each case and only the
    // position varies.
    keys.push_back(key::kEsc);
    Outcome r = Pull(h, keys, c.x, c.y);
    EXPECT_EQ(r.x, c.endX) << c.name;
    EXPECT_EQ(r.y, c.endY) << c.name;
    EXPECT_EQ(r.choice, 5) << c.name;
  }
}

TEST(Menus, MovedBoxUncoversTheScreenAndCarriesItsShadow) {
  test::HeadlessUi h;
  auto& s = h.ui.screen;
  auto& m = h.ui.menus;
  FillBackground(s);
  m.SetMenuShadow(true);
  // The digits move the box from 10, 3 to 11, 4 but leave the highlight alone, so Enter still
  // takes the second item.
  Outcome r = Pull(h, {key::kDown, '6', '2', key::kEnter});
  EXPECT_EQ(r.x, 11);
  EXPECT_EQ(r.y, 4);
  EXPECT_EQ(r.choice, 2);
  EXPECT_EQ(Cells(s, 10, 3, 17), std::string(17, '.'));  // old top row
  EXPECT_EQ(Cells(s, 10, 4, 2), ".┌");
  EXPECT_EQ(Cells(s, 11, 6, 15), "│ ►Speichern◄ │");
  // Shadow: two columns right of the box and the row below, dark but
  // showing the characters under it.
  const uint8_t dark = ui::MakeAttribute(14, 1) & 15;
  // The moved box covers columns 11 to 25 and rows 4 to 10. Its shadow therefore falls on columns
  // 26 and 27 and on row 11, while column 28 and the left end of row 11 keep their attribute.
  EXPECT_EQ(s.At(26, 5).attr, dark);
  EXPECT_EQ(s.At(27, 5).attr, dark);
  EXPECT_EQ(s.At(26, 5).ch, '.');
  EXPECT_EQ(s.At(20, 11).attr, dark);
  EXPECT_EQ(s.At(28, 5).attr, ui::MakeAttribute(14, 1));
  EXPECT_EQ(s.At(11, 11).attr, ui::MakeAttribute(14, 1));
  m.CloseMenu();
  // Rows 2 to 12 take in the old place, the new one and the shadow, so a leftover of any of them
  // would show.
  for (int row = 2; row <= 12; ++row) EXPECT_EQ(s.RowText(row), std::string(80, '.')) << row;
}

TEST(Menus, BothMouseButtonsHeldPushTheBox) {
  test::HeadlessUi h;
  auto& t = h.terminal;
  // The mouse events are queued before the keys that Pull adds, so the box is pushed first and the
  // menu then goes on with Down and Enter.
  t.PushMouseButton(1, true);
  t.PushMouseButton(2, true);
  t.PushMouseMove(39, 12);
  t.PushMouseMove(39, 14);  // two rows down
  platform::InputEvent release;
  release.kind = platform::InputEvent::Kind::MouseButton;
  release.button = 1;
  t.PushEvent(release, 1000);
  release.button = 2;
  t.PushEvent(release);
  // Pressing the buttons chose nothing: the menu goes on afterwards.
  Outcome r = Pull(h, {key::kDown, key::kEnter});
  EXPECT_EQ(r.x, 10);
  EXPECT_EQ(r.y, 4);
  EXPECT_EQ(r.choice, 2);
  EXPECT_EQ(r.lastExit, ui::LastExit::Accepted);
  EXPECT_EQ(t.PendingEvents(), 0u);
}

TEST(Menus, ReactivationKeepsThePageSavedWhenTheMenuOpened) {
  test::HeadlessUi h;
  auto& s = h.ui.screen;
  auto& m = h.ui.menus;
  FillBackground(s);
  Outcome first = Pull(h, {key::kDown, key::kEnter});
  ASSERT_EQ(first.choice, 2);
  // Back from a submenu: the same box, the same item current.
  h.terminal.PushKey(key::kEnter);
  int choice = first.choice, x = first.x, y = first.y;
  // Must not save the screen a second time: the saved page would then contain the box itself, and
  // the single CloseMenu below would not bring the dots back.
  m.PullMenu(choice, x, y, "M,[ Datei ]", kItems);
  EXPECT_EQ(choice, 2);
  EXPECT_EQ(m.MenuLevel(), 1);
  m.CloseMenu();
  EXPECT_EQ(Cells(s, 9, 3, 17), std::string(17, '.'));
  EXPECT_EQ(Cells(s, 9, 5, 17), std::string(17, '.'));
}

TEST(Menus, SubmenusCloseInnermostFirst) {
  test::HeadlessUi h;
  auto& s = h.ui.screen;
  auto& m = h.ui.menus;
  FillBackground(s);
  Pull(h, {key::kEnter}, 10, 3);
  // Opens above the first menu, which stays on the screen. Closing this one must uncover the first
  // box unharmed before the second CloseMenu removes that too.
  Pull(h, {key::kEnter}, 30, 6, 0, "M,[ Unter ]");
  EXPECT_EQ(m.MenuLevel(), 2);
  EXPECT_EQ(Cells(s, 30, 7, 4), "│ ►L");
  m.CloseMenu();
  EXPECT_EQ(Cells(s, 30, 7, 4), "....");
  EXPECT_EQ(Cells(s, 10, 4, 4), "│ ►L");
  m.CloseMenu();
  EXPECT_EQ(Cells(s, 10, 4, 4), "....");
  m.CloseMenu();  // none open: nothing happens
  EXPECT_EQ(m.MenuLevel(), 0);
}

TEST(Menus, KeyHookMayChangeTheKeyOrEndTheMenu) {
  test::HeadlessUi h;
  auto& m = h.ui.menus;
  std::vector<int> seenChoices;
  // The hook gets the key by reference before the menu acts on it, so a replaced key takes effect.
  // It sees letters already in upper case, as q arrives here as Q, and choice is the item
  // highlighted before the key, hence 1, 2, 3.
  m.menuKeyHook = [&](ui::KeyCode& k, int choice) {
    seenChoices.push_back(choice);
    if (k == 'Q') k = key::kDown;
    if (k == key::AltLetter('X')) m.menuRunning = false;
  };
  Outcome r = Pull(h, {'q', 'q', key::kEnter});
  EXPECT_EQ(r.choice, 3);
  EXPECT_EQ((seenChoices), (std::vector<int>{1, 2, 3}));
  m.CloseMenu();

  r = Pull(h, {key::kDown, key::AltLetter('X')});  // Pull leaves 9 in lastExit before
  // Ending through menuRunning gives the last item, not item 2 that Down had highlighted.
  EXPECT_EQ(r.choice, 5);
  EXPECT_EQ(r.lastExit, ui::LastExit::Accepted);  // chosen, not cancelled
  EXPECT_EQ(h.ui.menus.menuRunning, false);
}

TEST(Menus, LongListsAndTheirEnd) {
  test::HeadlessUi h;
  // Ten items of 40 characters: a list longer than one 255-character string.
  std::string list;
  // The only capital is the last character of each item, so it is the hot letter: the tenth item
  // ends in J, and the key j chooses it. With backslashes the ten items take 410 characters.
  for (int i = 0; i < 10; ++i) list += std::string(39, 'a') + char('A' + i) + "\\";
  list += '\0';
  list += "Unsinn\\danach\\";  // after the NUL nothing is read
  ASSERT_GT(list.size(), 255u);
  h.terminal.PushKey('j', true);
  int choice = 0, x = 1, y = 2;
  h.ui.menus.PullMenu(choice, x, y, "", list);
  EXPECT_EQ(choice, 10);
  EXPECT_EQ(h.ui.screen.At(1 + 40 + 5, 2).ch, 191);  // right frame: 40 + 5 columns on

  // Items are cut to 50 characters.
  h.terminal.PushKey(key::kEnter);
  choice = 0;
  x = 1;
  y = 2;
  h.ui.menus.PullMenu(choice, x, y, "", std::string(60, 'b') + "\\");
  EXPECT_EQ(h.ui.screen.At(1 + 50 + 5, 2).ch, 191);
}

// A malformed list ends the program through a ProgramExit exception with code 0 and the text #0!.
// If PullMenu returns instead, ADD_FAILURE reports the case.
TEST(Menus, FatalEnds) {
  struct Case {
    const char* name;
    std::string list;
  };
  std::string tooMany;
  for (int i = 0; i < 21; ++i) tooMany += "x\\";
  std::string noNul;
  while (noNul.size() < 5000) noNul += "abc\\";
  const Case cases[] = {
      {"last item without backslash", std::string("a\\b") + '\0'},
      {"empty list", std::string(1, '\0')},
      {"no NUL within 4095 characters", noNul},
      {"more than 20 items", tooMany},
  };
  for (const Case& c : cases) {
    test::HeadlessUi h;
    int choice = 0, x = 1, y = 2;
    try {
      h.ui.menus.PullMenu(choice, x, y, "", c.list);
      ADD_FAILURE() << c.name << ": no end";
    } catch (const platform::ProgramExit& e) {
      EXPECT_EQ(e.Code(), 0) << c.name;
      EXPECT_EQ(e.Text(), "#0!") << c.name;
    }
  }
}

// Esc ends each menu but leaves it open, so the loop stacks seven levels. The next one must fail
// with its own text, unlike the #0! of a bad list.
TEST(Menus, EighthNestedMenuEndsTheProgram) {
  test::HeadlessUi h;
  for (int level = 1; level <= 7; ++level) {
    Pull(h, {key::kEsc}, level, level + 1);
    EXPECT_EQ(h.ui.menus.MenuLevel(), level);
  }
  try {
    Pull(h, {key::kEsc}, 9, 9);
    ADD_FAILURE() << "no end";
  } catch (const platform::ProgramExit& e) {
    EXPECT_EQ(e.Code(), 0);
    EXPECT_EQ(e.Text(), "MaxMenu!");
  }
}

// On a monochrome screen the arguments are ignored: items stay 7 on 0, the highlight 0 on 7 and
// hot letters 15.
TEST(Menus, MonochromeKeepsTheDefaultColours) {
  for (bool colours : {true, false}) {
    test::HeadlessUi h(25, colours);
    auto& m = h.ui.menus;
    m.SetMenuColours(14, 1, 15, 0, 12);
    EXPECT_EQ(m.menuColours.normalFg, colours ? 14 : 7);
    EXPECT_EQ(m.menuColours.normalBg, colours ? 1 : 0);
    EXPECT_EQ(m.menuColours.selectedFg, colours ? 15 : 0);
    EXPECT_EQ(m.menuColours.selectedBg, colours ? 0 : 7);
    EXPECT_EQ(m.menuColours.hotFg, colours ? 12 : 15);
  }
}

}  // namespace

namespace {

// The last row has help item 9 although it is the third row, so a mix-up of row number and help
// item would show.
ui::MenuTable SmallTable() {
  return {"M,[ Tabelle ]",
          12,
          {{"Laden", nullptr, {7, 1}},
           {std::string("Unter") + ui::MenuTable::kSubmenuArrow, nullptr, {7, 2}},
           {"Ende", nullptr, {7, 9}}}};
}

TEST(MenuTables, TheItemListIsBuiltFromTheRows) {
  const ui::MenuTable t = SmallTable();
  // Texts are padded to the table's width of 12, and a submenu arrow is moved to the last column:
  // five letters, six blanks and the arrow.
  EXPECT_EQ(t.ItemList(), std::string("Laden       \\Unter      \x1a\\Ende        \\") + '\0');
  EXPECT_EQ(t.Row(1)->text, "Laden");
  EXPECT_EQ(t.Row(3)->help.item, 9);
  // Rows count from 1, like choice, and a number outside the table gives a null pointer.
  EXPECT_EQ(t.Row(0), nullptr);
  EXPECT_EQ(t.Row(4), nullptr);

  test::HeadlessUi h;
  int choice = 0, x = 10, y = 3;
  h.terminal.PushKey('E', true);
  h.ui.menus.PullMenu(choice, x, y, t);
  EXPECT_EQ(choice, 3);
  EXPECT_EQ(Cells(h.ui.screen, 12, 6, 14), "►Ende        ◄");
  EXPECT_EQ(Cells(h.ui.screen, 13, 5, 12), "Unter      →");
}

TEST(MenuTables, HelpTopicOfTheHighlightedItem) {
  test::HeadlessUi h;
  auto& m = h.ui.menus;
  const ui::MenuTable t = SmallTable();
  struct Seen {
    int menu, item;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;
  // Looks up the topic while the menu runs, since choice is then the highlighted item. Keys other
  // than F1 pass through untouched.
  m.menuKeyHook = [&](ui::KeyCode& k, int choice) {
    if (k != key::F(1)) return;
    ui::HelpTopic topic = m.HelpTopicOf(choice);
    seen.push_back({topic.menu, topic.item});
  };
  int choice = 0, x = 10, y = 3;
  h.terminal.PushKey(key::F(1));
  h.terminal.PushKey(key::kEnd);
  h.terminal.PushKey(key::F(1));
  h.terminal.PushKey(key::kEnter);
  m.PullMenu(choice, x, y, t);
  EXPECT_EQ(seen, (std::vector<Seen>{{7, 1}, {7, 9}}));

  // A plain list opened from the table: its item under the table's menu.
  Pull(h, {key::kDown, key::F(1), key::kEnter}, 30, 6);
  EXPECT_EQ(seen.back(), (Seen{7, 2}));
  m.CloseMenu();
  m.CloseMenu();
  // A plain list alone has no topic.
  Pull(h, {key::F(1), key::kEnter});
  EXPECT_EQ(seen.back(), (Seen{0, 0}));
  m.CloseMenu();
  // Re-activating the table's menu keeps its topics.
  choice = 0;
  h.terminal.PushKey(key::kEnter);
  // Opens the table's menu afresh, as all menus were closed. The second call, with choice 2, takes
  // up the same box again and must still find the topics of the table.
  m.PullMenu(choice, x, y, t);
  h.terminal.PushKey(key::F(1));
  h.terminal.PushKey(key::kEnter);
  choice = 2;
  m.PullMenu(choice, x, y, t);
  EXPECT_EQ(seen.back(), (Seen{7, 2}));
}

TEST(MenuTables, AScopedKeyHookGivesTheOneBeforeBack) {
  test::HeadlessUi h;
  auto& m = h.ui.menus;
  std::string calls;
  m.menuKeyHook = [&](ui::KeyCode&, int) { calls += 'a'; };
  try {
    // While this object lives, its hook replaces the earlier one, so the first Enter adds only b.
    // The throw then checks that the earlier hook also comes back when the scope is left by an
    // exception, and the second Enter adds a.
    ui::ScopedMenuKeyHook module(m, [&](ui::KeyCode&, int) { calls += 'b'; });
    Pull(h, {key::kEnter});
    m.CloseMenu();
    throw platform::ProgramExit(0);
  } catch (const platform::ProgramExit&) {
  }
  Pull(h, {key::kEnter});
  EXPECT_EQ(calls, "ba");
}

}  // namespace
