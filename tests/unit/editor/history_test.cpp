/*
 * Feeds key codes to a headless terminal and checks that undo (Alt-U) and redo (Alt-Y) bring back
 * text and cursor exactly. Small helpers build key lists, Press queues them and runs the editor's
 * key loop, and Take copies the state so that whole snapshots can be compared. Some tests also ask
 * the store's history directly, to count its steps, measure its bytes or walk through its
 * positions. Every test works on a fixture of its own, so no steps or block marks carry over.
 */
#include "editor/history.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "editor/editor_keys.h"
#include "editor/editor_screen.h"
#include "platform/cp437.h"
#include "support/editor_fixture.h"
#include "ui/keys.h"

namespace {

namespace k = ui::key;
// The mark as a string of one character, so that it can be joined to literals with +.
const std::string M(1, editor::kParagraphMark);

struct Key {
  ui::KeyCode code;
  // Handed on to PushKey: true for characters of a text and for the letter after a prefix, false
  // for the codes given to Keys.
  bool typed;
};
std::vector<Key> Typed(const std::string& text) {
  std::vector<Key> keys;
  // The cast goes through uint8_t because char may be signed: the CP437 "ü" is byte 129 and would
  // otherwise arrive as -127.
  for (char c : text) keys.push_back({ui::KeyCode(uint8_t(c)), true});
  return keys;
}
// The left list is taken by value and extended, so neither operand changes and several lists can
// be chained.
std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
std::vector<Key> Keys(std::initializer_list<ui::KeyCode> codes) {
  std::vector<Key> keys;
  for (ui::KeyCode c : codes) keys.push_back({c, false});
  return keys;
}
// A prefix command: ^K C, ^Q Y, ^O M ...
std::vector<Key> Prefixed(ui::KeyCode prefix, char letter) {
  return {{prefix, false}, {ui::KeyCode(letter), true}};
}

// The text (every line up to the last one holding text) and the cursor.
struct Snapshot {
  std::vector<std::string> lines;
  int line = 0, column = 0;
  bool operator==(const Snapshot&) const = default;
};
// Line numbers start at 1. Blank lines after the last text are left out, so two states that differ
// only there compare equal. The strings are copies and stay as they are while the editor goes on
// changing its lines.
Snapshot Take(const editor::Editor& ed) {
  Snapshot s;
  for (int n = 1; n <= ed.store.LastNonEmpty(); ++n) s.lines.emplace_back(ed.store.Stored(n));
  s.line = ed.state.cursorLine;
  s.column = ed.state.cursorColumn;
  return s;
}
std::string Show(const Snapshot& s) {
  std::string out = std::to_string(s.line) + "/" + std::to_string(s.column) + ":";
  for (const auto& l : s.lines) out += " [" + platform::Cp437ToUtf8(l) + "]";
  return out;
}

// All keys are queued before the loop runs once, so a command that asks a question finds its
// answer waiting. An empty list is allowed and just lets the loop run.
void Press(test::EditorFixture& f, const std::vector<Key>& keys) {
  for (const Key& key : keys) f.hui.terminal.PushKey(key.code, key.typed);
  f.RunEditorKeys();
}

struct ChangeCase {
  const char* name;
  std::vector<std::string> text;
  int line, column;
  bool overwrite;
  // Empty when the case needs no block; otherwise exactly four numbers, read by index.
  std::vector<int> block;  // begin line, begin column, end line, end column
  std::vector<Key> keys;
  std::vector<Key> before = {};  // keys pressed before the change
};

TEST(History, EveryKindOfChangeIsUndoneAndRedoneExactly) {
  const std::vector<std::string> letter = {"         Sehr geehrte Frau Meier,",
                                           "",
                                           "         wir danken Ihnen fuer den Brief",
                                           "         vom Montag und senden Ihnen" + M,
                                           "   Zeile    vier" + M,
                                           "Ende"};
  const std::vector<int> lineBlock = {3, 1, 4, editor::kLineWidth};
  const std::vector<int> paragraphBlock = {4, 1, 5, editor::kLineWidth};
  const std::vector<int> columnBlock = {1, 10, 3, 20};
  const std::vector<Key> changedLine = Keys({k::kUp, k::kDown}) + Typed("xyz");  // for ^Q L
  // Lines that together hold far more than 255 characters, taken out at once.
  std::vector<std::string> longLines;
  for (char c = 'a'; c <= 'f'; ++c) longLines.push_back(std::string(9, ' ') + std::string(100, c));
  longLines.push_back("Ende");
  const std::vector<int> longBlock = {1, 1, 6, editor::kLineWidth};
  const ChangeCase cases[] = {
      {"typing a word", letter, 1, 10, false, {}, Typed("Liebe ")},
      {"typing over", letter, 5, 10, true, {}, Typed("Z")},
      {"typing past the right margin wraps", letter, 3, 60, false, {}, Typed("abcdefghijklm")},
      {"backspace", letter, 1, 14, false, {}, Keys({k::kBackspace})},
      {"backspace joins the previous line", letter, 4, 1, false, {}, Keys({k::kBackspace})},
      {"del", letter, 1, 10, false, {}, Keys({k::kDel})},
      {"del joins the next line", letter, 3, 45, false, {}, Keys({k::kDel})},
      {"enter splits", letter, 3, 20, false, {}, Keys({k::kEnter})},
      {"enter ends a paragraph", letter, 3, 20, true, {}, Keys({k::kEnter})},
      {"ctrl-y", letter, 3, 12, false, {}, Keys({k::Ctrl('Y')})},
      {"ctrl-t", letter, 3, 10, false, {}, Keys({k::Ctrl('T')})},
      {"ctrl-n", letter, 3, 10, false, {}, Keys({k::Ctrl('N')})},
      {"^Q Y", letter, 3, 20, false, {}, Prefixed(k::Ctrl('Q'), 'Y')},
      {"^Q L", letter, 3, 10, true, {}, Prefixed(k::Ctrl('Q'), 'L'), changedLine},
      {"line block copy", letter, 1, 5, false, lineBlock, Prefixed(k::Ctrl('K'), 'C')},
      {"line block move up", letter, 1, 5, false, lineBlock, Prefixed(k::Ctrl('K'), 'V')},
      {"line block move down", letter, 6, 5, false, lineBlock, Prefixed(k::Ctrl('K'), 'V')},
      {"line block delete", letter, 1, 5, false, lineBlock, Prefixed(k::Ctrl('K'), 'Y')},
      {"long line block delete", longLines, 7, 1, false, longBlock, Prefixed(k::Ctrl('K'), 'Y')},
      {"column block copy", letter, 4, 30, false, columnBlock, Prefixed(k::Ctrl('K'), 'C')},
      {"column block move", letter, 4, 30, false, columnBlock, Prefixed(k::Ctrl('K'), 'V')},
      {"column block delete", letter, 1, 5, false, columnBlock, Prefixed(k::Ctrl('K'), 'Y')},
      {"block fill", letter, 1, 5, false, columnBlock, Prefixed(k::Ctrl('K'), 'A')},
      {"block frame", letter, 1, 5, false, columnBlock, Keys({k::AltLetter('R'), k::kEnter})},
      {"block format", letter, 1, 5, false, lineBlock, Prefixed(k::Ctrl('K'), 'F')},
      {"block reformat", letter, 1, 5, false, paragraphBlock, Prefixed(k::Ctrl('K'), 'N')},
      {"block centre", letter, 1, 5, false, lineBlock, Prefixed(k::Ctrl('K'), 'Z')},
      {"paragraph format", letter, 3, 12, false, {}, Keys({k::AltLetter('F')})},
      {"line reformat", letter, 5, 12, false, {}, Keys({k::Ctrl('B')})},
      {"line centre", letter, 5, 12, false, {}, Prefixed(k::Ctrl('O'), 'C')},
      {"line justify", letter, 3, 12, false, {}, Prefixed(k::Ctrl('O'), 'M')},
      {"word upper case", letter, 1, 12, false, {}, Keys({k::AltLetter('G')})},
      {"date", letter, 1, 10, false, {}, Keys({k::AltLetter('D')})},
      {"fill character", letter, 1, 10, false, {}, Keys({k::F(5)})},
      {"replace all", letter, 1, 1, false, {}, Prefixed(k::Ctrl('Q'), 'A') + Keys({13, 13, 13})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new editor for each row: the single undo below must meet no steps but those of this row.
    test::EditorFixture f;
    f.SetText(c.text);
    f.ed.state.overwrite = c.overwrite;
    f.ed.state.cursorLine = c.line;
    f.ed.state.cursorColumn = c.column;
    if (!c.block.empty()) {
      f.ed.state.blockBeginLine = c.block[0];
      f.ed.state.blockBeginColumn = c.block[1];
      f.ed.state.blockEndLine = c.block[2];
      f.ed.state.blockEndColumn = c.block[3];
    }
    f.ed.search = {"", "", "n", "NN", "GN"};  // ^Q A: "n" by "NN" everywhere, no questions
    Press(f, c.before);
    const Snapshot before = Take(f.ed);
    // The marks as the row gives them. The one row with keys in `before` has no block, so those
    // keys cannot make this value stale.
    const std::vector<int> blockBefore = c.block;
    Press(f, c.keys);
    const Snapshot after = Take(f.ed);
    // Only the lines are compared. A command that did nothing, or just moved the cursor, would
    // otherwise pass as perfectly undone.
    ASSERT_NE(after.lines, before.lines);

    // One key must take back the whole change, however many keys made it: the six of "Liebe ", or
    // thirteen letters together with the line wrap they cause.
    Press(f, Keys({k::AltLetter('U')}));
    EXPECT_EQ(Take(f.ed), before) << Show(Take(f.ed)) << "\n" << Show(before);
    // A move or delete shifts or clears the marks, so undo has to restore them along with the
    // text. They are not compared after the redo.
    if (!blockBefore.empty()) {
      EXPECT_EQ((std::vector<int>{f.ed.state.blockBeginLine, f.ed.state.blockBeginColumn,
                                  f.ed.state.blockEndLine, f.ed.state.blockEndColumn}),
                blockBefore);
    }
    Press(f, Keys({k::AltLetter('Y')}));
    EXPECT_EQ(Take(f.ed), after) << Show(Take(f.ed)) << "\n" << Show(after);
    // Undo and redo ring the bell when there is nothing to do, so a count of zero shows that both
    // found their step.
    EXPECT_EQ(f.hui.terminal.Bells(), 0);
  }
}

TEST(History, TypingIsOneStepPerWord) {
  test::EditorFixture f;
  f.ed.state.overwrite = false;
  Press(f, Typed("Guten Tag"));
  // The steps are "Guten " and "Tag": the blank belongs to the word before it.
  EXPECT_EQ(f.ed.store.history.UndoSteps(), 2u);
  Press(f, Keys({k::AltLetter('U')}));
  EXPECT_EQ(f.ed.store.Stored(1), "         Guten");
  // The text began at column 10, and 10 + 6 is 16, behind the blank. Stored drops blanks at the
  // end of a line, so only the cursor shows that the blank was kept.
  EXPECT_EQ(f.ed.state.cursorColumn, 16);
  // Left goes to column 15, directly behind "Guten", which is why the x joins the word. One step
  // was left after the undo and the x adds the second.
  Press(f, Keys({k::kLeft}) + Typed("x"));  // typing elsewhere is a step of its own
  EXPECT_EQ(f.ed.store.history.UndoSteps(), 2u);
  EXPECT_EQ(f.ed.store.Stored(1), "         Gutenx");
}

TEST(History, NothingToUndoOrRedoClicksAndANewChangeDropsTheRedoSteps) {
  test::EditorFixture f;
  f.SetText({"eins"});
  // SetText itself leaves no step behind, so both keys find nothing and ring once each.
  Press(f, Keys({k::AltLetter('U'), k::AltLetter('Y')}));
  EXPECT_EQ(f.hui.terminal.Bells(), 2);
  f.ed.state.cursorColumn = 5;
  // "eins" ends at column 4. A goes to column 5, Right moves on to 7 and B lands there; the cursor
  // key between them makes A and B separate steps, so the undo removes B alone.
  Press(f, Typed("A") + Keys({k::kRight}) + Typed("B") + Keys({k::AltLetter('U')}));
  EXPECT_TRUE(f.ed.store.history.CanRedo());
  // The undo put the cursor back at column 7, so C takes the place of B. Typing it discards the
  // step that held B, and Alt-Y rings the third bell.
  Press(f, Typed("C") + Keys({k::AltLetter('Y')}));
  EXPECT_EQ(f.hui.terminal.Bells(), 3);
  EXPECT_EQ(f.ed.store.Stored(1), "einsA C");
}

TEST(History, ATextModuleIsOneStep) {
  test::EditorFixture f;
  f.SetText({"Anfang"});
  f.ed.state.overwrite = false;
  f.ed.state.cursorLine = 2;
  f.ed.textModule.emplace(std::string_view("Erste Zeile\r\nZweite Zeile\r\n"));
  Press(f, {});
  EXPECT_EQ(f.ed.store.LastNonEmpty(), 3);
  Press(f, Keys({k::AltLetter('U')}));
  EXPECT_EQ(f.Text(), (std::vector<std::string>{"Anfang"}));
  EXPECT_EQ(f.ed.state.cursorLine, 2);
}

TEST(History, ALoadedTextStartsWithNoSteps) {
  test::EditorFixture f;
  f.dir.Write("B.TXT", "neu\r\n");
  f.ed.state.overwrite = false;
  // F3 asks about the changed text first: "Nein".
  Press(f, Typed("alt ") + Keys({k::F(3)}) + Typed("N") + Typed("B.TXT\r"));
  ASSERT_EQ(f.ed.store.Stored(1), "neu");
  // The step from typing "alt " must be gone. If it had survived the load, this undo would write a
  // line of the former text into the new one.
  Press(f, Keys({k::AltLetter('U')}));
  EXPECT_EQ(f.ed.store.Stored(1), "neu");
  EXPECT_EQ(f.hui.terminal.Bells(), 1);
}

// Edits, undos and redos at random: after every undo and redo the text is
// the one it was when the history was last at that position. With a small
// memory the history keeps dropping steps as it goes.
void RandomEdits(std::size_t memory, int rounds, bool stepsDropped) {
  test::EditorFixture f(memory);
  f.SetText({"Der Anfang des Textes" + M, "", "eine zweite Zeile mit Worten", "Ende" + M});
  f.ed.state.overwrite = false;
  // Replaces the handler by one that does nothing, so a line refused for lack of memory puts no
  // message between the keys of the sequence.
  f.ed.store.onMemoryFull = [] {};
  // The seed is fixed, and the standard lays down the numbers mt19937 yields, so a failure at
  // round i comes back on every run. Plain % keeps that true, since the standard distributions may
  // differ between libraries.
  std::mt19937 random(1994);
  // Cursor keys, Ins and the block marks ^K B and ^K K are in the list so that edits start from
  // changing places, modes and blocks.
  const std::vector<std::vector<Key>> edits = {Typed("a"),
                                               Typed("b"),
                                               Typed(" "),
                                               Typed("ü"_cp),
                                               Keys({k::kEnter}),
                                               Keys({k::kBackspace}),
                                               Keys({k::kDel}),
                                               Keys({k::Ctrl('Y')}),
                                               Keys({k::Ctrl('N')}),
                                               Keys({k::Ctrl('T')}),
                                               Keys({k::kLeft}),
                                               Keys({k::kRight}),
                                               Keys({k::kUp}),
                                               Keys({k::kDown}),
                                               Keys({k::kIns}),
                                               Prefixed(k::Ctrl('Q'), 'Y'),
                                               Prefixed(k::Ctrl('Q'), 'L'),
                                               Prefixed(k::Ctrl('K'), 'B'),
                                               Prefixed(k::Ctrl('K'), 'K'),
                                               Prefixed(k::Ctrl('K'), 'C'),
                                               Prefixed(k::Ctrl('K'), 'V'),
                                               Prefixed(k::Ctrl('K'), 'Y'),
                                               Prefixed(k::Ctrl('K'), 'X'),
                                               Keys({k::AltLetter('F')}),
                                               Keys({k::Ctrl('B')}),
                                               Keys({k::AltLetter('G')}),
                                               Keys({k::kTab}),
                                               Keys({k::kHome}),
                                               Keys({k::kEnd})};
  auto& h = f.ed.store.history;
  const std::vector<std::string> start = Take(f.ed).lines;
  // Maps a position of the history to the text last seen there. The entry for the start lets an
  // undo of the very first edit be checked too.
  std::map<uint64_t, std::vector<std::string>> texts = {{h.Position(), start}};
  int moves = 0;
  for (int i = 0; i < rounds; ++i) {
    // Of ten values 0 means undo, 1 redo and the other eight an edit, so the history tends to grow
    // while still being walked.
    const int what = int(random() % 10);
    if (what <= 1) {
      // Asked before the key is pressed, because the key changes the answer. When nothing could
      // move, the round ends without a check.
      const bool could = what == 0 ? h.CanUndo() : h.CanRedo();
      Press(f, Keys({what == 0 ? k::AltLetter('U') : k::AltLetter('Y')}));
      if (!could) continue;
      ++moves;
      // Looked up with count first: operator[] would add an empty text for an unknown position and
      // hide the real failure.
      ASSERT_EQ(texts.count(h.Position()), 1u) << i;
      ASSERT_EQ(Take(f.ed).lines, texts[h.Position()])
          << (what == 0 ? "undo" : "redo") << " at " << i;
    } else {
      // Esc closes a message ("Es ist kein Block markiert!"), or leaves the editor.
      Press(f, edits[random() % edits.size()] + Keys({k::kEsc}));
      // A window still open would swallow the keys of the next round, and the edits would no
      // longer reach the text.
      ASSERT_EQ(f.ed.ui.screen.OpenWindows(), 0) << i;
      // Plain assignment also replaces an older entry, so a position reached again by a new edit
      // stands for the new text.
      texts[h.Position()] = Take(f.ed).lines;
    }
    // The history never holds memory beyond the budget.
    ASSERT_TRUE(f.hui.budget.Used() <= memory || f.hui.budget.Yielding() == 0) << i;
  }
  // With 1500 rounds about 300 draw undo or redo, but some find no step; more than 150 must really
  // have moved. The loops below then call the history directly, without keys.
  EXPECT_GT(moves, rounds / 10);  // the sequence did go back and forth
  // And all the way back and forward again.
  while (h.Undo()) ASSERT_EQ(Take(f.ed).lines, texts[h.Position()]);
  // Dropped steps are out of reach: the start only while nothing was dropped.
  EXPECT_EQ(Take(f.ed).lines != start, stepsDropped);
  while (h.Redo()) ASSERT_EQ(Take(f.ed).lines, texts[h.Position()]);
}

TEST(History, RandomEditsUndoAndRedoToTheTextOfEveryStep) {
  RandomEdits(platform::MemoryBudget::kDefaultLimit, 1500, false);
}

TEST(History, RandomEditsUnderASmallMemoryDropStepsAndNothingElse) {
  // The line table, counted as 40076 bytes in line_store_test.cpp, leaves at most 19924 of the
  // 60000 for everything else, too little for the steps of 1500 rounds.
  RandomEdits(60000, 1500, true);
}

TEST(History, TheChangeMarkFollowsTheSavedText) {
  test::EditorFixture f;
  f.ed.state.overwrite = false;
  f.ed.state.documentName = "BRIEF.TXT";  // F2 saves it without asking for a name
  // Reads the character from the screen anew on each call, so it shows what was last drawn and not
  // the state behind it.
  auto mark = [&f] { return f.hui.ui.screen.Text(2, 1, 1); };
  // F2, Enter at the pick list's "Erkennungstext".
  Press(f, Typed("eins ") + Keys({k::F(2), k::kEnter}) + Typed("zwei"));
  ASSERT_EQ(f.ed.store.Stored(1), "         eins zwei");
  EXPECT_EQ(mark(), "*");
  Press(f, Keys({k::AltLetter('U')}));
  // The calls to DrawStatusLine bring the screen up to date before the mark is read from it.
  editor::DrawStatusLine(f.ed);
  EXPECT_EQ(mark(), " ");  // back at the saved text
  Press(f, Keys({k::AltLetter('U')}));
  editor::DrawStatusLine(f.ed);
  EXPECT_EQ(mark(), "*");
  Press(f, Keys({k::AltLetter('Y')}));
  editor::DrawStatusLine(f.ed);
  EXPECT_EQ(mark(), " ");
  Press(f, Keys({k::AltLetter('Y')}));
  editor::DrawStatusLine(f.ed);
  EXPECT_EQ(mark(), "*");
}

// The history gives way: with it full of steps the text still gets every
// byte it would get without it, and the newest steps still undo.
TEST(History, StepsAreDroppedWhenTheTextNeedsTheMemory) {
  constexpr std::size_t kMemory = 120000;
  // Lines of 100 characters from line 2 on, one command each, until one
  // does not fit; the number that did.
  auto fill = [](test::EditorFixture& f) {
    int n = 2;
    for (;; ++n) {
      // The named object spans the Put and ends with the round, which makes each line a step of
      // its own. Without a name it would be gone before the Put.
      auto command = f.ed.HistoryCommand();
      if (!f.ed.store.Put(n, std::string(100, char('a' + n % 26)))) break;
    }
    return n - 2;
  };
  test::EditorFixture without(kMemory);
  without.ed.store.onMemoryFull = [] {};
  without.ed.store.history.SetEnabled(false);
  without.ed.store.Put(1, "Zeile 299");
  const int fits = fill(without);

  test::EditorFixture f(kMemory);
  auto& history = f.ed.store.history;
  // Overwrites one line again and again: the history grows by 300 steps while the text stays one
  // line long.
  for (int i = 0; i < 300; ++i) {
    auto command = f.ed.HistoryCommand();
    f.ed.store.Put(1, "Zeile " + std::to_string(i));
  }
  EXPECT_EQ(history.UndoSteps(), 300u);
  EXPECT_GT(f.hui.budget.Yielding(), 0u);
  int messages = 0;
  f.ed.store.onMemoryFull = [&messages] { ++messages; };
  EXPECT_EQ(fill(f), fits);
  EXPECT_EQ(messages, 1);  // only for the line that does not fit without a history either
  EXPECT_EQ(f.ed.store.Stored(1), "Zeile 299");
  for (int n = 2; n < fits + 2; ++n)
    ASSERT_EQ(f.ed.store.Stored(n), std::string(100, char('a' + n % 26))) << n;
  EXPECT_LE(f.hui.budget.Used(), kMemory);
  // The first loop made 300 steps and the fill one for each stored line. With fewer than `fits`
  // left, more than 300 were dropped, so the fill lost steps of its own as well.
  EXPECT_LT(history.UndoSteps(), std::size_t(fits));
  ASSERT_GT(history.UndoSteps(), 0u);
  // The newest step is the last line that was stored, fits + 1. The refused line after it must
  // have left no step, or this undo would not blank anything.
  EXPECT_TRUE(history.Undo());
  EXPECT_TRUE(f.ed.store.IsBlank(fits + 1));
  EXPECT_FALSE(f.ed.store.IsBlank(fits));
}

TEST(History, ABlockChangeKeepsWhatChangedNotTheDocument) {
  test::EditorFixture f;
  std::vector<std::string> text;
  // Each line has 81 to 84 characters, together more than 400000, so a history that copied the
  // document would miss the limits below by far.
  for (int i = 0; i < 5000; ++i) text.push_back(std::string(80, 'x') + std::to_string(i));
  f.SetText(text);
  f.ed.state.cursorLine = 2;
  Press(f, Keys({k::Ctrl('Y')}));
  EXPECT_LT(f.ed.store.history.Bytes(), 1000u);
  f.ed.state.blockBeginLine = 100;
  f.ed.state.blockEndLine = 199;
  f.ed.state.blockBeginColumn = 1;
  f.ed.state.blockEndColumn = editor::kLineWidth;
  Press(f, Prefixed(k::Ctrl('K'), 'Y'));
  EXPECT_LT(f.ed.store.history.Bytes(), 1000u + 100 * 90);
}

// ^Q L puts back the line the cursor came to, never one that took its
// place: a join, an inserted line or a block move leaves nothing to restore.
TEST(History, RestoreLineNeverPutsALineOverAnother) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    std::vector<std::string> text;
  } cases[] = {
      {"del joins", Keys({k::kRight, k::kDel}), {"A", "BC"}},
      {"ctrl-n", Keys({k::kRight, k::Ctrl('N')}), {"A", "", "B", "C"}},
      {"ctrl-y", Keys({k::kRight, k::Ctrl('Y')}), {"A", "C"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::EditorFixture f;
    f.SetText({"A", "B", "C"});
    f.ed.state.cursorLine = 2;
    f.ed.state.cursorColumn = 2;
    Press(f, c.keys + Prefixed(k::Ctrl('Q'), 'L'));
    EXPECT_EQ(f.Text(), c.text);
  }
}

}  // namespace
