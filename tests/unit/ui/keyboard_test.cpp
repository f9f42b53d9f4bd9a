/*
 * Drives GetKey through a headless terminal and checks the codes it returns, the literal flag and
 * what the screen shows during the wait. A test queues keys, mouse events, idle spans and actions
 * in the order they are to happen, then calls GetKey. Virtual time moves on inside that wait, and
 * there the clock ticks, the screen saver starts and signals are answered. With the queue empty
 * GetKey throws InputExhausted, which is how a test shows that no further code was due.
 */
#include "ui/keyboard.h"

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include "platform/cp437.h"
#include "platform/program_exit.h"
#include "platform/signals.h"
#include "support/headless.h"
#include "ui/screen.h"

namespace {

using platform::Cell;
using platform::InputExhausted;
using ui::KeyCode;
namespace key = ui::key;

// Fills the screen so that a cell out of place shows up. The attribute runs from 1 to 255 and the
// character from '#' to 'r', so no painted cell passes for Blank, and within a row of 80 columns
// no character repeats. Column 1, row 1 gets attribute 17 and '+'.
void PaintPicture(ui::Screen& s) {
  for (int row = 1; row <= s.ScreenLines(); ++row)
    for (int col = 1; col <= 80; ++col)
      s.WriteAttrAt(col, row, uint8_t((col * 5 + row * 11) % 255 + 1),
                    std::string(1, char('#' + (col + row * 7) % 80)));
}

bool Blank(Cell c) {
  return c == Cell{' ', 7};
}

class KeyboardTest : public ::testing::Test {
 protected:
  // Signals are state of the whole process. Clearing on both sides keeps one left by another test
  // out of this key wait, and this test's own out of the next.
  void SetUp() override { platform::ClearSignals(); }
  void TearDown() override { platform::ClearSignals(); }

  // Pushes moves, then a key that ends the run; the codes before it.
  std::vector<KeyCode> CodesUntilEnd() {
    // Ending on a sentinel rather than on InputExhausted leaves the queue empty and the keyboard
    // ready for another round. A '~' among the events pushed before would cut the list short.
    t.PushKey('~', true);
    std::vector<KeyCode> codes;
    for (KeyCode c = k.GetKey(); c != '~'; c = k.GetKey()) codes.push_back(c);
    return codes;
  }

  test::HeadlessUi h;
  ui::Screen& s = h.ui.screen;
  ui::Keyboard& k = h.ui.keyboard;
  platform::HeadlessTerminal& t = h.terminal;
};

// 0 stands for no key. Scan codes 59 and 83 come out 128 higher, as 187 and 211; 132 + 128 would
// be 260, more than a byte holds, and it gives 254 instead.
TEST(KeyCodes, ScanCodesOfF11AndF12GiveNothing) {
  EXPECT_EQ(key::FromScanCode(133), 0);  // F11
  EXPECT_EQ(key::FromScanCode(134), 0);  // F12
  EXPECT_EQ(key::FromScanCode(139), 0);  // Alt-minus and the like
  EXPECT_EQ(key::FromScanCode(132), 254);
  EXPECT_EQ(key::FromScanCode(59), 187);
  EXPECT_EQ(key::FromScanCode(83), 211);
}

TEST_F(KeyboardTest, CodesAndLiteralness) {
  const struct {
    KeyCode code;
    bool typedLiteral;
    KeyCode result;
    bool literal;
  } cases[] = {
      {'a', true, 'a', true},
      {129, true, 129, true},  // ü
      {key::kUp, false, 200, false},
      {key::F(1), false, 187, false},
      {key::kEnter, true, 13, false},
      {key::kEsc, true, 27, false},
      {0, false, 0, false},              // F11/F12 reach GetKey as 0
      {key::Ctrl('A'), true, 1, false},  // no picker hook enabled
  };
  // LastKeyLiteral speaks of the latest GetKey, so the keys go in one at a time. Enter, Esc and
  // Ctrl-A are pushed as literal and still come back as commands.
  for (const auto& c : cases) {
    t.PushKey(c.code, c.typedLiteral);
    EXPECT_EQ(k.GetKey(), c.result) << int(c.code);
    EXPECT_EQ(k.LastKeyLiteral(), c.literal) << int(c.code);
  }
  EXPECT_EQ(t.PendingEvents(), 0u);

  // A keyboard without the pickers: Ctrl-S stays Ctrl-S.
  platform::HeadlessTerminal plainTerminal;
  platform::MemoryBudget plainBudget;
  ui::Screen plainScreen(plainTerminal, plainBudget);
  char pickerChar = 'F';
  ui::Keyboard plainKeyboard(plainScreen, pickerChar);
  plainTerminal.PushKey(key::Ctrl('S'), true);
  EXPECT_EQ(plainKeyboard.GetKey(), 19);
  EXPECT_TRUE(plainKeyboard.LastKeyLiteral());
}

TEST_F(KeyboardTest, CtrlAAsksThePickerOnlyWhenEnabled) {
  int calls = 0;
  uint8_t seen = 0;
  bool pick = true;
  // The hook receives the character to start from and overwrites it with the choice; its return
  // value tells whether one was made.
  k.asciiPickerHook = [&](uint8_t& ch) {
    ++calls;
    seen = ch;
    if (pick) ch = 130;  // é
    return pick;
  };
  // Having a hook is not enough: until pickerHookEnabled is set, Ctrl-A passes through as plain
  // code 1.
  t.PushKey(key::Ctrl('A'), true);
  EXPECT_EQ(k.GetKey(), 1);
  EXPECT_FALSE(k.LastKeyLiteral());
  EXPECT_EQ(calls, 0);

  k.pickerHookEnabled = true;
  k.pickerChar = 'F';
  t.PushKey(key::Ctrl('A'), true);
  EXPECT_EQ(k.GetKey(), 130);
  EXPECT_TRUE(k.LastKeyLiteral());
  EXPECT_EQ(seen, 'F');
  // The choice is kept as the start of the next pick, which is why the hook sees 130 further down.
  // Where char is signed, 130 is stored as -126, hence the cast.
  EXPECT_EQ(uint8_t(k.pickerChar), 130);

  // A cancelled pick gives code 0 but still counts as literal, so the flag alone does not mean
  // that a character came.
  pick = false;  // left with Esc
  t.PushKey(key::Ctrl('A'), true);
  EXPECT_EQ(k.GetKey(), 0);
  EXPECT_TRUE(k.LastKeyLiteral());
  EXPECT_EQ(seen, 130);
  EXPECT_EQ(calls, 2);

  k.specialCharHook = [] { return KeyCode(21); };  // §
  t.PushKey(key::Ctrl('S'), true);
  EXPECT_EQ(k.GetKey(), 21);
  EXPECT_TRUE(k.LastKeyLiteral());
}

TEST_F(KeyboardTest, AClickGivesOneCodeAfterTheButtonIsReleased) {
  const struct {
    uint8_t button;
    KeyCode code;
  } cases[] = {{1, key::kMouseLeftButton}, {2, key::kMouseRightButton}};
  for (const auto& c : cases) {
    t.PushMouseButton(c.button, true);
    // The button stays down for 400 ms. GetKey has to sit through this and take the release as
    // well.
    t.PushIdle(400);
    t.PushMouseButton(c.button, false);
    EXPECT_EQ(k.GetKey(), c.code);
    EXPECT_FALSE(k.LastKeyLiteral());
    EXPECT_EQ(t.PendingEvents(), 0u);  // the release was waited for
    EXPECT_EQ(k.MouseState().buttons, 0);
    EXPECT_THROW(k.GetKey(), InputExhausted);  // and there is no second code
  }
  // Held and never released: GetKey does not come back.
  t.PushMouseButton(1, true);
  EXPECT_THROW(k.GetKey(), InputExhausted);
}

TEST_F(KeyboardTest, BothButtonsHeldDoNotWaitForRelease) {
  t.PushMouseButton(1, true);
  // The button state is a bit mask, 1 for left and 2 for right, so both give 3. No release is
  // queued: a GetKey that waited for one would throw here.
  t.PushMouseButton(2, true);
  EXPECT_EQ(k.GetKey(), key::kMouseLeftButton);
  EXPECT_EQ(k.MouseState().buttons, 3);
}

TEST_F(KeyboardTest, MovementIsMeasuredFromTheLastReportedCell) {
  struct Move {
    int col, row;
  };
  const struct {
    int sensitivity;
    std::vector<Move> moves;  // 0-based cells; the pointer starts at (39,12)
    std::vector<KeyCode> codes;
  } cases[] = {
      {7, {{47, 12}}, {key::kMouseRight}},
      {7, {{46, 12}}, {}},
      {7, {{31, 12}}, {key::kMouseLeft}},
      {7, {{32, 12}}, {}},
      {7, {{39, 14}}, {key::kMouseDown}},
      {7, {{39, 13}}, {}},
      {7, {{39, 10}}, {key::kMouseUp}},
      {7, {{50, 14}}, {key::kMouseDown}},             // rows before columns
      {7, {{43, 12}, {47, 12}}, {key::kMouseRight}},  // small moves add up
      {7, {{47, 12}, {55, 12}}, {key::kMouseRight, key::kMouseRight}},
      {7, {{47, 12}, {54, 12}}, {key::kMouseRight}},  // measured from 47 now
      {1, {{41, 12}}, {key::kMouseRight}},
      {1, {{40, 12}}, {}},
  };
  // The distance has to exceed the sensitivity: at 7, going from column 39 to 47 (8) gives a code
  // and to 46 (7) does not. Down or up, two rows give a code at this setting and one row does not.
  for (const auto& c : cases) {
    k.mouseSensitivity = c.sensitivity;
    // MoveMouse counts from 1, so this is cell (39,12) of the table. It also puts the reference
    // cell back for the next case.
    k.MoveMouse(40, 13);
    for (const Move& m : c.moves) t.PushMouseMove(m.col, m.row);
    EXPECT_EQ(CodesUntilEnd(), c.codes) << c.moves.back().col << "," << c.moves.back().row;
  }
}

TEST_F(KeyboardTest, AClickIsAReportedCell) {
  k.MoveMouse(40, 13);
  t.PushMouseButton(1, true, 10, 5);
  t.PushMouseButton(1, false, 10, 5);
  // Two columns from the click, but 27 columns and 7 rows from the starting cell. A movement code
  // would follow if the click had not become the new reference.
  t.PushMouseMove(12, 5);
  EXPECT_EQ(CodesUntilEnd(), std::vector<KeyCode>{key::kMouseLeftButton});
}

TEST_F(KeyboardTest, CtrlXBlanksAtOnceAndStillReturns24) {
  PaintPicture(s);
  // Sets a cursor shape that can be recognised, to be checked again once the saver has gone.
  s.CursorHalf();
  const auto picture = s.Grid().Snapshot();
  h.RecordFrames();
  t.PushKey(key::Ctrl('X'), true);
  t.PushKey('q', true, 1050);  // ends the saver and is swallowed
  t.PushKey('w', true, 100);
  EXPECT_EQ(k.GetKey(), 24);
  EXPECT_FALSE(k.LastKeyLiteral());

  // The first picture shown after Ctrl-X is black but for the three lenses,
  // which show the screen in its own place.
  auto saver = std::find_if(h.frames.begin(), h.frames.end(),
                            [&](const test::Frame& f) { return f.cells != picture; });
  ASSERT_NE(saver, h.frames.end());
  EXPECT_LT(saver->ms, 100);
  int shown = 0;
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      Cell c = saver->At(col, row);
      if (Blank(c)) continue;
      ++shown;
      // The snapshot is one row of 80 cells after another, counted from 0: column 1 of row 2 is
      // cell 80.
      EXPECT_EQ(c, picture[std::size_t((row - 1) * 80 + col - 1)]) << col << "," << row;
    }
  EXPECT_GT(shown, 0);
  // Three lenses of at most 44 cells each leave no more than 132 cells that are not black.
  EXPECT_LE(shown, 3 * 44);

  EXPECT_EQ(s.Grid().Snapshot(), picture);
  EXPECT_EQ(s.CursorShapeLines(), ui::kCursorHalf);
  // While it runs, the saver holds the screen in a saved page that counts against the memory
  // budget. Both have to be given back.
  EXPECT_FALSE(s.PageSaved(10));
  EXPECT_EQ(h.budget.Used(), 0u);
  EXPECT_EQ(k.GetKey(), 'w');
  EXPECT_EQ(k.screenSaverEffect, 1);
}

TEST_F(KeyboardTest, AClickEndingTheSaverIsSwallowedToo) {
  t.PushKey(key::Ctrl('X'), true);
  // Press and release both belong to the click that ends the saver; neither may turn into a code
  // for the second GetKey.
  t.PushMouseButton(1, true, 5, 5);
  t.PushMouseButton(1, false, 5, 5);
  t.PushKey('w', true, 1000);
  EXPECT_EQ(k.GetKey(), 24);
  EXPECT_EQ(k.GetKey(), 'w');
}

TEST_F(KeyboardTest, EachRestoreEffectGivesBackTheExactScreen) {
  // What the first restoring picture shows: cells that already agree with the
  // saved screen and cells that are still black.
  struct At {
    int col, row;
  };
  const struct {
    int effect;
    // A pair says which cell of the picture a screen cell already shows. In effect 1, screen row
    // 25 shows picture row 1, the first step of the rise; effects 5 and 6 open from the middle,
    // where both are the same cell.
    std::vector<std::pair<At, At>> shown;  // screen cell, picture cell
    std::vector<At> black;
  } cases[] = {
      {1, {{{1, 25}, {1, 1}}, {{80, 25}, {80, 1}}}, {{1, 24}}},  // rises from the bottom
      {2, {{{1, 1}, {1, 25}}, {{80, 1}, {80, 25}}}, {{1, 2}}},   // comes down from the top
      {3, {{{80, 1}, {1, 1}}, {{80, 25}, {1, 25}}}, {{79, 1}}},  // in from the right
      {4, {{{1, 1}, {80, 1}}, {{1, 25}, {80, 25}}}, {{2, 1}}},   // in from the left
      {5, {{{40, 1}, {40, 1}}, {{41, 25}, {41, 25}}}, {{39, 1}, {42, 25}}},  // middle column out
      {6, {{{1, 13}, {1, 13}}, {{80, 14}, {80, 14}}}, {{1, 12}, {80, 15}}},  // middle row out
  };
  for (const auto& c : cases) {
    test::HeadlessUi fresh;
    ui::Screen& screen = fresh.ui.screen;
    ui::Keyboard& kb = fresh.ui.keyboard;
    // The saver moves on to the next effect before it restores, so one less is set here to get
    // c.effect.
    kb.screenSaverEffect = c.effect - 1;
    PaintPicture(screen);
    const auto picture = screen.Grid().Snapshot();
    fresh.RecordFrames();
    fresh.terminal.PushKey(key::Ctrl('X'), true);
    fresh.terminal.PushKey('q', true, 1050);
    EXPECT_EQ(kb.GetKey(), 24);
    EXPECT_EQ(kb.screenSaverEffect, c.effect);
    EXPECT_EQ(screen.Grid().Snapshot(), picture) << "effect " << c.effect;

    // The key that ends the saver comes at 1050 ms, so this is the first step of the restore. The
    // limit relies on the fresh terminal's time starting at 0.
    auto first = std::find_if(fresh.frames.begin(), fresh.frames.end(),
                              [](const test::Frame& f) { return f.ms >= 1050; });
    ASSERT_NE(first, fresh.frames.end());
    for (const auto& [cell, from] : c.shown)
      EXPECT_EQ(first->At(cell.col, cell.row),
                picture[std::size_t((from.row - 1) * 80 + from.col - 1)])
          << "effect " << c.effect << " at " << cell.col << "," << cell.row;
    // These cells lie just outside the part restored so far; black here means that the effect has
    // gone one step and no further.
    for (const At& b : c.black)
      EXPECT_TRUE(Blank(first->At(b.col, b.row)))
          << "effect " << c.effect << " at " << b.col << "," << b.row;
  }
}

TEST_F(KeyboardTest, EffectsCycleOneToSix) {
  // After 6 comes 1, not 0, which is the value before the first run.
  k.screenSaverEffect = 6;
  t.PushKey(key::Ctrl('X'), true);
  t.PushKey('q', true, 200);
  k.GetKey();
  EXPECT_EQ(k.screenSaverEffect, 1);
}

TEST_F(KeyboardTest, IdleTimeStartsTheSaverOnlyWhenEnabled) {
  for (bool enabled : {false, true}) {
    test::HeadlessUi fresh;
    ui::Keyboard& kb = fresh.ui.keyboard;
    kb.screenSaverEnabled = enabled;
    fresh.terminal.PushKey('a', true);
    fresh.terminal.PushIdle(61000);
    fresh.terminal.PushKey('q', true);
    fresh.terminal.PushKey('w', true, 100);
    EXPECT_EQ(kb.GetKey(), 'a');
    // With the saver on, 'q' ends it and is swallowed, so 'w' comes next. With it off, 'q' is an
    // ordinary key.
    EXPECT_EQ(kb.GetKey(), enabled ? 'w' : 'q') << enabled;
    EXPECT_EQ(kb.screenSaverEffect, enabled ? 1 : 0);
  }
}

TEST_F(KeyboardTest, IdleAcrossMidnightWaitsForTheNextKey) {
  // Midnight comes after 30 seconds, before the saver is due. From then on the time of day is
  // smaller than at the last key, and the wait counts as not yet elapsed.
  t.Virtual().SetNow({2026, 12, 31, 23, 59, 30, 0});
  k.screenSaverEnabled = true;
  t.PushKey('a', true);
  t.PushIdle(10 * 60 * 1000);
  t.PushKey('q', true);
  EXPECT_EQ(k.GetKey(), 'a');
  EXPECT_EQ(k.GetKey(), 'q');  // ten idle minutes, but the saver never came
  EXPECT_EQ(k.screenSaverEffect, 0);

  // The key 'q' started the count again on the new day, so now 61 seconds are enough: the saver
  // runs and swallows 'r'.
  t.PushIdle(61000);
  t.PushKey('r', true);
  t.PushKey('s', true, 100);
  EXPECT_EQ(k.GetKey(), 's');
  EXPECT_EQ(k.screenSaverEffect, 1);
}

TEST_F(KeyboardTest, WithoutMemoryForItsPageTheSaverIsLeftOut) {
  // One byte short of a page, so the screen cannot be saved. Ctrl-X still returns 24, but no saver
  // runs that could swallow 'q'.
  test::HeadlessUi tight(25, true, ui::Screen::kPageBytes - 1);
  PaintPicture(tight.ui.screen);
  const auto picture = tight.ui.screen.Grid().Snapshot();
  tight.terminal.PushKey(key::Ctrl('X'), true);
  tight.terminal.PushKey('q', true);
  EXPECT_EQ(tight.ui.keyboard.GetKey(), 24);
  EXPECT_EQ(tight.ui.keyboard.GetKey(), 'q');
  EXPECT_EQ(tight.ui.screen.Grid().Snapshot(), picture);
}

TEST_F(KeyboardTest, TheClockTicksInVirtualTime) {
  t.Virtual().SetNow({2026, 1, 2, 9, 5, 7, 0});
  EXPECT_EQ(k.TimeText(), "09:05:07");
  t.Virtual().SetNow({2026, 1, 2, 23, 59, 58, 0});
  k.InstallClock();
  h.RecordFrames();
  t.PushIdle(2500);
  t.PushKey('a', true);
  EXPECT_EQ(k.GetKey(), 'a');
  std::vector<std::string> shown;
  for (const auto& f : h.frames) {
    std::string text;
    for (int col = 73; col <= 80; ++col) {
      text += char(f.At(col, 1).ch);
      EXPECT_EQ(f.At(col, 1).attr, 79);
    }
    // Several frames may show the same second. Dropping repeats leaves the sequence of times,
    // however often the screen was drawn.
    if (shown.empty() || shown.back() != text) shown.push_back(text);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"23:59:58", "23:59:59", "00:00:00"}));

  // Removed, it stays as it was.
  k.RemoveClock();
  t.PushIdle(3000);
  t.PushKey('b', true);
  EXPECT_EQ(k.GetKey(), 'b');
  EXPECT_EQ(s.Text(73, 1, 8), "00:00:00");
}

TEST_F(KeyboardTest, TheClockStandsStillWhileTheTerminalsScreenIsBlanked) {
  t.Virtual().SetNow({2026, 1, 2, 9, 5, 7, 0});
  k.InstallClock();
  t.blanked = true;
  t.PushIdle(2500);
  t.PushAction([&] { t.blanked = false; });
  t.PushKey('a', true);
  EXPECT_EQ(k.GetKey(), 'a');
  EXPECT_EQ(s.Text(73, 1, 8), "09:05:07");
  // The next wait brings the clock up to date in one go: 2.5 seconds after 09:05:07 it shows
  // 09:05:09, without passing through :08.
  t.PushKey('b', true, 10);
  EXPECT_EQ(k.GetKey(), 'b');
  EXPECT_EQ(s.Text(73, 1, 8), "09:05:09");
}

TEST_F(KeyboardTest, TheSaverTakesTheClockAwayAndPutsItBack) {
  k.InstallClock();
  h.RecordFrames();
  t.PushKey(key::Ctrl('X'), true);
  t.PushKey('q', true, 3050);
  EXPECT_EQ(k.GetKey(), 24);
  // While the saver runs the clock does not tick (a lens may show the
  // picture of it the saver keeps).
  for (const auto& f : h.frames) {
    std::string text;
    for (int col = 73; col <= 80; ++col) text += char(f.At(col, 1).ch);
    // A clock still ticking under the saver would reach 10:00:01 in these frames and fail the
    // check.
    if (f.ms < 3050) {
      EXPECT_TRUE(text == "10:00:00" || text.find(':') == std::string::npos) << text;
    }
  }
  EXPECT_TRUE(k.ClockInstalled());
  t.PushKey('w', true, 10);
  EXPECT_EQ(k.GetKey(), 'w');
  EXPECT_EQ(s.At(73, 1), (Cell{'1', 79}));
  EXPECT_EQ(s.Text(73, 1, 8), k.TimeText());
}

TEST_F(KeyboardTest, TheResetReactionRunsInTheKeyWait) {
  // As the dialog layer does it: a box that stays three seconds.
  int reactions = 0;
  int64_t reactedAt = -1;
  k.resetReaction = [&] {
    ++reactions;
    reactedAt = t.GetClock().MonotonicMs();
    s.OpenWindow(20, 10, 60, 14, 15, 4, 2, "", true, false);
    s.WriteInWindow(2, 2, 15, 4, "Reset nicht zulässig!"_cp);
    s.Delay(3000);
    s.CloseWindow();
  };
  h.RecordFrames();
  platform::SimulateSignal(SIGINT);
  t.PushKey('a', true);  // already waiting: the box still comes first
  EXPECT_EQ(k.GetKey(), 'a');
  EXPECT_EQ(reactions, 1);
  EXPECT_EQ(reactedAt, 0);
  EXPECT_GE(t.GetClock().MonotonicMs(), 3000);
  bool seen = false;
  for (const auto& f : h.frames) {
    // The text starts at 2,2 of a window opened at column 20, row 10, so its 'R' stands in column
    // 22, row 12.
    const bool showing = f.At(22, 12).ch == 'R';
    seen = seen || showing;
    if (f.ms >= 3000) {
      EXPECT_FALSE(showing) << f.ms;
    }
  }
  EXPECT_TRUE(seen);
  EXPECT_FALSE(k.resetPending);

  // Arriving while the wait goes on.
  t.PushIdle(2000);
  t.PushAction([] { platform::SimulateSignal(SIGQUIT); });
  t.PushKey('b', true, 5000);
  const int64_t start = t.GetClock().MonotonicMs();
  EXPECT_EQ(k.GetKey(), 'b');
  EXPECT_EQ(reactions, 2);
  EXPECT_GE(reactedAt, start + 2000);

  // Without the dialog layer: the tone.
  platform::HeadlessTerminal plainTerminal;
  platform::MemoryBudget plainBudget;
  ui::Screen plainScreen(plainTerminal, plainBudget);
  char pickerChar = 'F';
  ui::Keyboard plainKeyboard(plainScreen, pickerChar);
  // Sets the flag itself instead of sending a signal. With no resetReaction in place GetKey rings
  // the bell once and clears the flag.
  plainKeyboard.resetPending = true;
  plainTerminal.PushKey('c', true);
  EXPECT_EQ(plainKeyboard.GetKey(), 'c');
  EXPECT_EQ(plainTerminal.Bells(), 1);
  EXPECT_FALSE(plainKeyboard.resetPending);
}

TEST_F(KeyboardTest, TerminationSignalsEndTheProgramAtTheKeyWait) {
  const struct {
    int signo;
    int code;
  } cases[] = {{SIGTERM, 128 + SIGTERM}, {SIGHUP, 128 + SIGHUP}};
  for (const auto& c : cases) {
    // The signal of the case before would otherwise end this one at its first wait.
    platform::ClearSignals();
    test::HeadlessUi fresh;
    fresh.terminal.PushIdle(500);
    fresh.terminal.PushAction([&] { platform::SimulateSignal(c.signo); });
    fresh.terminal.PushKey('a', true, 500);
    try {
      fresh.ui.keyboard.GetKey();
      ADD_FAILURE() << "no end on signal " << c.signo;
    } catch (const platform::ProgramExit& e) {
      EXPECT_EQ(e.Code(), c.code);
    }
    // ProgramExit leaves GetKey before it reads on, so 'a' is still in the queue.
    EXPECT_EQ(fresh.terminal.PendingEvents(), 1u) << "the key after the signal was taken";
  }
}

TEST_F(KeyboardTest, ClickSoundRingsOnlyWhenEnabled) {
  k.ClickSound();
  EXPECT_EQ(t.Bells(), 1);
  k.clickEnabled = false;
  k.ClickSound();
  EXPECT_EQ(t.Bells(), 1);
}

TEST_F(KeyboardTest, WaitForKeyOrClickConsumesWhatEndedIt) {
  t.PushKey('a', true);
  t.PushKey('b', true);
  k.WaitForKeyOrClick();
  EXPECT_EQ(k.GetKey(), 'b');

  t.PushIdle(1500);
  t.PushMouseButton(1, true);
  t.PushMouseButton(1, false);
  t.PushKey('c', true);
  k.WaitForKeyOrClick();
  EXPECT_EQ(k.GetKey(), 'c');  // the click gives no code afterwards
}

TEST_F(KeyboardTest, FlushKeyboardForgetsWaitingKeysAndMovement) {
  k.MoveMouse(40, 13);
  t.PushKey('a', true);
  t.PushKey('b', true);
  t.PushMouseMove(60, 12);
  k.FlushKeyboard();
  // Two columns from the flushed position but 23 from the starting column 39. No movement code
  // comes before 'c', so the flush took (60,12) as the new reference.
  t.PushMouseMove(62, 12);
  t.PushKey('c', true);
  EXPECT_EQ(k.GetKey(), 'c');
}

TEST_F(KeyboardTest, IdleTimers) {
  t.Virtual().SetNow({2026, 1, 2, 23, 59, 57, 0});
  EXPECT_TRUE(k.ElapsedAtLeast(1, 0));  // started by its first use
  EXPECT_FALSE(k.ElapsedAtLeast(1, 1));
  t.Virtual().Advance(2000);
  EXPECT_TRUE(k.ElapsedAtLeast(1, 2));
  EXPECT_FALSE(k.ElapsedAtLeast(1, 3));
  EXPECT_TRUE(k.ElapsedAtLeast(2, 0));
  // 23:59:59 plus 5 seconds is 00:00:04, earlier in the day than either start, so even a wait of 0
  // seconds is refused.
  t.Virtual().Advance(5000);  // past midnight: counts as not yet elapsed
  EXPECT_FALSE(k.ElapsedAtLeast(1, 2));
  EXPECT_FALSE(k.ElapsedAtLeast(2, 0));
  EXPECT_FALSE(k.ElapsedAtLeast(4, 0));
}

}  // namespace
