/*
 * Runs block commands by letter, and some editor keys, on small documents and compares the text,
 * the block corners and the cursor. A block is a pair of inclusive corners; one that spans columns
 * 1 to 140 is a line block, which moves, copies and deletes as whole lines, while a narrower one
 * works on cells and leaves the text beside it in place. No key is queued unless a test pushes
 * one, so a message or question ends in InputExhausted, and the tests use that throw as the sign
 * that a box came up.
 */
#include "editor/blocks.h"

#include <gtest/gtest.h>

#include "editor/editor_keys.h"
#include "editor/line_store.h"
#include "support/editor_fixture.h"
#include "ui/keys.h"

namespace {

using editor::BlockCommand;
using platform::InputExhausted;
using Document = test::EditorFixture;
namespace k = ui::key;

const std::string kNoBlock = "Es ist kein Block markiert!";

std::vector<std::string> Numbered(int n) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) lines.push_back("L" + std::to_string(i));
  return lines;
}

TEST(BlockMarks, EndLeftOfAndAboveBeginGivesOneCellAtTheCursor) {
  Document d({"abcdef", "ghijkl", "mnopqr"});
  d.Cursor(3, 5);
  BlockCommand(d.ed, 'B');
  d.Cursor(1, 2);
  BlockCommand(d.ed, 'K');
  // The end at 1,2 lies before the begin at 3,5, so the begin is pulled to the end instead of the
  // two being swapped.
  EXPECT_EQ(d.BlockCorners(), (std::vector<int>{1, 2, 1, 2}));
  EXPECT_TRUE(d.ed.state.HasBlock());
}

TEST(BlockMarks, ExtendAndHide) {
  Document d({"abc"});
  d.Block(1, 2, 1, 3);
  BlockCommand(d.ed, 'X');
  EXPECT_EQ(d.BlockCorners(), (std::vector<int>{1, 1, 1, 140}));
  EXPECT_TRUE(d.ed.state.IsLineBlock());
  BlockCommand(d.ed, 'H');
  // A hidden block is stored as an end that lies before its begin.
  EXPECT_EQ(d.BlockCorners(), (std::vector<int>{2, 2, 1, 1}));
}

TEST(BlockCommands, WithoutBlockSayNoBlockAndChangeNothing) {
  for (char letter : {'A', 'C', 'V', 'Y', 'P', 'F'}) {
    SCOPED_TRACE(letter);
    Document d({"abc", "def"});
    d.Cursor(2, 1);
    EXPECT_THROW(BlockCommand(d.ed, letter), InputExhausted);
    // The throw leaves the unanswered box on the screen, so its text can still be found.
    EXPECT_TRUE(d.Shows(kNoBlock));
    EXPECT_EQ(d.Lines(), (std::vector<std::string>{"abc", "def"}));
  }
  Document d({"abc"});
  EXPECT_THROW(editor::FrameBlock(d.ed), InputExhausted);
  EXPECT_TRUE(d.Shows(kNoBlock));
}

TEST(BlockCommands, DeleteLineBlockRemovesLinesColumnBlockBlanks) {
  Document lines(Numbered(5));
  lines.Block(2, 1, 4, 140);
  BlockCommand(lines.ed, 'Y');
  EXPECT_EQ(lines.Lines(), (std::vector<std::string>{"L1", "L5"}));
  EXPECT_FALSE(lines.ed.state.HasBlock());

  Document cols({"abcdef", "ghijkl", "mnopqr"});
  cols.Block(1, 2, 2, 3);
  BlockCommand(cols.ed, 'Y');
  // The cells turn blank and the text to their right keeps its columns; nothing closes up.
  EXPECT_EQ(cols.Lines(), (std::vector<std::string>{"a  def", "g  jkl", "mnopqr"}));
  EXPECT_FALSE(cols.ed.state.HasBlock());
}

TEST(BlockCommands, FillWritesEveryCellOfTheBlock) {
  Document d({"abcdef", "ghijkl"});
  d.ed.fillChar = '*';
  d.Block(1, 3, 2, 4);
  BlockCommand(d.ed, 'A');
  EXPECT_EQ(d.Lines(), (std::vector<std::string>{"ab**ef", "gh**kl"}));

  d.Block(2, 1, 2, 140);
  d.ed.fillChar = '#';
  BlockCommand(d.ed, 'A');
  // A line block covers all 140 columns, so the fill runs far past the six characters of text.
  EXPECT_EQ(d.Line(2), std::string(140, '#'));
}

TEST(BlockCommands, PrintBlockRunsThePrintingEntry) {
  Document d({"abc"});
  d.Block(1, 1, 1, 140);
  // With no printBlock set the command only shows a message; once it is set, the command calls it
  // instead.
  EXPECT_THROW(BlockCommand(d.ed, 'P'), InputExhausted);
  EXPECT_TRUE(d.Shows("In dieser Version noch nicht vorhanden!"));

  Document p({"abc"});
  p.Block(1, 1, 1, 140);
  int printed = 0;
  p.ed.printBlock = [&] { ++printed; };
  BlockCommand(p.ed, 'P');
  EXPECT_EQ(printed, 1);
}

// Line blocks: L1..L6 with the block on lines 3 and 4.
struct LineCase {
  const char* name;
  bool move;
  // Target line, counted in the text before the command. When a block moves down, its own lines
  // vanish above the target, so it lands higher by its height: cursor 7 with two lines gives 5 and
  // 6.
  int cursor;
  std::vector<std::string> lines;
  // First and last line of the block afterwards; it marks the copy or the moved lines, no longer
  // the old place.
  int begin, end;
};

TEST(LineBlocks, CopyAndMoveAroundTheBlock) {
  const std::vector<LineCase> cases = {
      {"copy before", false, 1, {"L3", "L4", "L1", "L2", "L3", "L4", "L5", "L6"}, 1, 2},
      {"copy just after", false, 5, {"L1", "L2", "L3", "L4", "L3", "L4", "L5", "L6"}, 5, 6},
      {"copy after", false, 7, {"L1", "L2", "L3", "L4", "L5", "L6", "L3", "L4"}, 7, 8},
      {"copy beyond the text",
       false,
       9,
       {"L1", "L2", "L3", "L4", "L5", "L6", "", "", "L3", "L4"},
       9,
       10},
      {"move before", true, 2, {"L1", "L3", "L4", "L2", "L5", "L6"}, 2, 3},
      {"move to line 1", true, 1, {"L3", "L4", "L1", "L2", "L5", "L6"}, 1, 2},
      {"move just after", true, 5, {"L1", "L2", "L3", "L4", "L5", "L6"}, 3, 4},
      {"move after", true, 7, {"L1", "L2", "L5", "L6", "L3", "L4"}, 5, 6},
      {"move beyond the text", true, 9, {"L1", "L2", "L5", "L6", "", "", "L3", "L4"}, 7, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Document d(Numbered(6));
    d.Block(3, 1, 4, 140);
    d.Cursor(c.cursor, 7);
    BlockCommand(d.ed, c.move ? 'V' : 'C');
    EXPECT_EQ(d.Lines(), c.lines);
    EXPECT_EQ(d.BlockCorners(), (std::vector<int>{c.begin, 1, c.end, 140}));
    // The cursor started in column 7; a line block takes it to column 1.
    EXPECT_EQ(d.ed.state.cursorColumn, 1);
    EXPECT_EQ(d.ed.state.topLine, editor::LineStore::CentreTop(c.begin, 25));
  }
}

TEST(LineBlocks, MoveUpFollowsTheSpecimenOfTenToTwelve) {
  Document d(Numbered(14));
  d.Block(10, 1, 12, 140);
  d.Cursor(5, 1);
  BlockCommand(d.ed, 'V');
  EXPECT_EQ(d.Lines(), (std::vector<std::string>{"L1", "L2", "L3", "L4", "L10", "L11", "L12", "L5",
                                                 "L6", "L7", "L8", "L9", "L13", "L14"}));
  EXPECT_EQ(d.BlockCorners(), (std::vector<int>{5, 1, 7, 140}));
}

TEST(LineBlocks, CopyInsideTheBlockIsRefusedMoveDoesNothing) {
  // Both lines of the block are tried, since its first and its last line count as inside.
  for (int cursor : {3, 4}) {
    Document copy(Numbered(6));
    copy.Block(3, 1, 4, 140);
    copy.Cursor(cursor, 7);
    EXPECT_THROW(BlockCommand(copy.ed, 'C'), InputExhausted);
    EXPECT_TRUE(copy.Shows("Block kann nicht in sich selbst kopiert werden!"));
    EXPECT_EQ(copy.Lines(), Numbered(6));

    Document move(Numbered(6));
    move.Block(3, 1, 4, 140);
    move.Cursor(cursor, 7);
    BlockCommand(move.ed, 'V');  // no message: it would throw here
    EXPECT_EQ(move.Lines(), Numbered(6));
    EXPECT_EQ(move.BlockCorners(), (std::vector<int>{3, 1, 4, 140}));
    // A move that does nothing also leaves the cursor column, which a real move sets to 1.
    EXPECT_EQ(move.ed.state.cursorColumn, 7);
  }
}

TEST(LineBlocks, CopyPastLine9999IsRefusedBeforeAnythingChanges) {
  // Text down to line 9998: three more lines would push it past 9999.
  Document full(Numbered(3));
  full.ed.store.Put(9998, "end");
  full.Block(1, 1, 3, 140);
  full.Cursor(5, 4);
  EXPECT_THROW(BlockCommand(full.ed, 'C'), InputExhausted);
  EXPECT_TRUE(full.Shows("Der Text darf nicht länger als 9999 Zeilen werden!"));
  // The refusal must come before the first line is shifted, so the text, the target line and even
  // the cursor are as before.
  EXPECT_EQ(full.ed.store.Stored(9998), "end");
  EXPECT_TRUE(full.ed.store.IsBlank(5));
  EXPECT_EQ(full.ed.state.cursorColumn, 4);

  // The copy's own last line would lie beyond 9999.
  Document tail(Numbered(3));
  tail.Block(1, 1, 3, 140);
  // Three lines from 9998 on would end at 10000, although the text itself has only three lines.
  tail.Cursor(9998, 4);
  EXPECT_THROW(BlockCommand(tail.ed, 'C'), InputExhausted);
  EXPECT_TRUE(tail.ed.store.IsBlank(9998));
  EXPECT_EQ(tail.ed.store.LastNonEmpty(), 3);
}

TEST(LineBlocks, MoveInAFullTextKeepsEveryLine) {
  Document d(Numbered(3));
  d.ed.store.Put(9999, "last");
  d.Block(1, 1, 2, 140);
  d.Cursor(9999, 1);
  BlockCommand(d.ed, 'V');
  EXPECT_EQ(d.Line(1), "L3");
  EXPECT_EQ(d.Line(9997), "L1");
  EXPECT_EQ(d.Line(9998), "L2");
  EXPECT_EQ(d.Line(9999), "last");
  EXPECT_EQ(d.BlockCorners(), (std::vector<int>{9997, 1, 9998, 140}));
}

TEST(LineBlocks, BlockFollowsSingleLineInsertionsAndDeletions) {
  Document d(Numbered(6));
  d.Block(3, 1, 4, 140);
  d.Cursor(2, 1);
  editor::RunEditorCommand(d.ed, k::Ctrl('N'));
  EXPECT_EQ(d.BlockCorners(), (std::vector<int>{4, 1, 5, 140}));
  d.Cursor(1, 1);
  editor::RunEditorCommand(d.ed, k::Ctrl('Y'));
  EXPECT_EQ(d.BlockCorners(), (std::vector<int>{3, 1, 4, 140}));
  d.Cursor(4, 1);  // the block's last line goes: the block shrinks
  editor::RunEditorCommand(d.ed, k::Ctrl('Y'));
  EXPECT_EQ(d.BlockCorners(), (std::vector<int>{3, 1, 3, 140}));
  d.Cursor(3, 1);  // and its only line: no block
  editor::RunEditorCommand(d.ed, k::Ctrl('Y'));
  EXPECT_FALSE(d.ed.state.HasBlock());
}

// Column blocks, checked against a cell-by-cell copy in the order that keeps
// overlapping source and target safe.
std::vector<std::string> CellByCell(std::vector<std::string> g, int bl, int bc, int el, int ec,
                                    int tl, int tc, bool move) {
  // Lines and columns count from 1, the strings from 0. The grid must already be wide and long
  // enough for the targets, as nothing is checked here.
  auto cell = [&](int l, int c) -> char& { return g[std::size_t(l - 1)][std::size_t(c - 1)]; };
  auto one = [&](int l, int c) {
    char ch = cell(l, c);
    // The source is blanked before the target is written, so a move onto itself keeps its
    // character.
    if (move) cell(l, c) = ' ';
    cell(tl + l - bl, tc + c - bc) = ch;
  };
  auto column = [&](int c) {
    // Row order matters only when the columns do not shift, since otherwise source and target of a
    // column differ. Moving up then has to start at the top, moving down at the bottom.
    if (tc < bc || tl < bl)
      for (int l = bl; l <= el; ++l) one(l, c);
    else
      for (int l = el; l >= bl; --l) one(l, c);
  };
  // Columns nearest the target go first. Moving columns 3 to 5 right by one takes 5 to 6, then 4
  // to 5, then 3 to 4; from the left, the character of column 3 would be carried through all of
  // them.
  if (tc < bc)
    for (int c = bc; c <= ec; ++c) column(c);
  else
    for (int c = ec; c >= bc; --c) column(c);
  return g;
}

std::vector<std::string> Trimmed(std::vector<std::string> g) {
  // Brings the grid into the form in which the document returns its lines, without trailing blanks
  // or empty lines at the end.
  for (auto& s : g) s = editor::TrimRightBlanks(s);
  while (!g.empty() && g.back().empty()) g.pop_back();
  return g;
}

TEST(ColumnBlocks, CopyAndMoveInEveryDirectionMatchCellByCell) {
  const std::vector<std::string> grid = {"abcdefgh", "ijklmnop", "qrstuvwx", "yz012345",
                                         "6789ABCD", "",         ""};
  // Block lines 2..4, columns 3..5; targets all around it, overlapping or not.
  for (bool move : {false, true})
    for (int dl = -1; dl <= 2; ++dl)
      for (int dc = -2; dc <= 3; ++dc) {
        SCOPED_TRACE(testing::Message() << (move ? "move" : "copy") << " by " << dl << "," << dc);
        Document d(grid);
        d.Block(2, 3, 4, 5);
        d.Cursor(2 + dl, 3 + dc);
        BlockCommand(d.ed, move ? 'V' : 'C');
        std::vector<std::string> padded = grid;
        // The farthest target ends in column 8, so twelve columns hold every cell the reference
        // writes.
        for (auto& s : padded) s.resize(12, ' ');
        EXPECT_EQ(d.Lines(), Trimmed(CellByCell(padded, 2, 3, 4, 5, 2 + dl, 3 + dc, move)));
        EXPECT_EQ(d.BlockCorners(), (std::vector<int>{2 + dl, 3 + dc, 4 + dl, 5 + dc}));
        EXPECT_EQ(d.ed.state.cursorColumn, 3 + dc);
      }
}

TEST(ColumnBlocks, MoveOneColumnRightLeavesABlankAndNoDoubles) {
  Document d({"xxABCyy", "xxDEFyy"});
  d.Block(1, 3, 2, 5);
  d.Cursor(1, 4);
  BlockCommand(d.ed, 'V');
  // The block's last column overwrites the first "y", and only column 3 is left blank.
  EXPECT_EQ(d.Lines(), (std::vector<std::string>{"xx ABCy", "xx DEFy"}));
}

TEST(ColumnBlocks, CellsBeyondColumn140AreNotWritten) {
  Document d({"0123456789"});
  d.Block(1, 1, 1, 10);
  d.Cursor(2, 135);
  BlockCommand(d.ed, 'C');
  // Ten cells from column 135 would reach 144; the six that fit are written, and the block ends at
  // 140.
  EXPECT_EQ(d.Line(2), std::string(134, ' ') + "012345");
  EXPECT_EQ(d.BlockCorners(), (std::vector<int>{2, 135, 2, 140}));
}

TEST(ColumnBlocks, MoveKeepsTheCellsThatFindNoPlace) {
  // Columns that would land beyond 140 stay where they are: nothing is lost.
  Document d({"0123456789"});
  d.Block(1, 1, 1, 10);
  d.Cursor(2, 135);
  BlockCommand(d.ed, 'V');
  // The six cells that found a place are blanked here, while "6789" stays in columns 7 to 10.
  EXPECT_EQ(d.Line(1), "      6789");
  EXPECT_EQ(d.Line(2), std::string(134, ' ') + "012345");
  EXPECT_EQ(d.hui.terminal.Bells(), 1);

  // Lines that would land beyond 9999 likewise.
  Document low({"ab", "cd", "ef"});
  low.Block(1, 1, 3, 2);
  low.Cursor(9998, 1);
  BlockCommand(low.ed, 'V');
  EXPECT_EQ(low.Line(1), "");
  EXPECT_EQ(low.Line(2), "");
  // The third line would land on 10000, so it stays; the block then marks only the two lines that
  // moved.
  EXPECT_EQ(low.Line(3), "ef");
  EXPECT_EQ(low.Line(9998), "ab");
  EXPECT_EQ(low.Line(9999), "cd");
  EXPECT_EQ(low.BlockCorners(), (std::vector<int>{9998, 1, 9999, 2}));
}

TEST(BlockKeys, AltWMarksTheWordAndNothingOnABlank) {
  Document d({"  Herr Meier"});
  d.Cursor(1, 9);
  editor::MarkWord(d.ed);
  // "Meier" fills columns 8 to 12, and any cursor column within it marks the whole word.
  EXPECT_EQ(d.BlockCorners(), (std::vector<int>{1, 8, 1, 12}));
  d.Cursor(1, 7);
  editor::MarkWord(d.ed);
  // Column 7 is the blank between the words; the earlier mark stays.
  EXPECT_EQ(d.BlockCorners(), (std::vector<int>{1, 8, 1, 12}));
}

TEST(BlockKeys, AltMMarksTheParagraphAsLineBlock) {
  Document d({"eins¶", "zwei", "drei¶", "vier"});
  d.Cursor(2, 3);
  editor::MarkParagraph(d.ed);
  EXPECT_EQ(d.BlockCorners(), (std::vector<int>{2, 1, 3, 140}));
  d.Cursor(6, 1);  // a blank line: nothing
  editor::MarkParagraph(d.ed);
  EXPECT_EQ(d.BlockCorners(), (std::vector<int>{2, 1, 3, 140}));
}

TEST(BlockKeys, FrameDrawsTheBorderOnJa) {
  struct Case {
    int bl, bc, el, ec;
    // With two by two cells only the corners fit. In a block one column wide the right side wins
    // over the left, so just ┐, │ and ┘ appear.
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {1, 2, 2, 3, {"a┌┐defg", "h└┘klmn", "opqrstu"}},
      {1, 2, 3, 5, {"a┌──┐fg", "h│jk│mn", "o└──┘tu"}},
      {1, 2, 3, 2, {"a┐cdefg", "h│jklmn", "o┘qrstu"}},
  };
  for (const auto& c : cases) {
    Document d({"abcdefg", "hijklmn", "opqrstu"});
    d.Block(c.bl, c.bc, c.el, c.ec);
    // Enter accepts the answer already selected, which is yes.
    d.hui.terminal.PushKey(k::kEnter);
    editor::FrameBlock(d.ed);
    EXPECT_EQ(d.Lines(), c.lines);
  }
}

TEST(BlockKeys, FrameAsksFirstAndNeinChangesNothing) {
  Document d({"abcdefg"});
  d.Block(1, 2, 1, 4);
  EXPECT_THROW(editor::FrameBlock(d.ed), InputExhausted);
  EXPECT_TRUE(d.Shows("Rahmen in dem markierten Block erstellen?"));

  Document no({"abcdefg"});
  no.Block(1, 2, 1, 4);
  no.hui.terminal.PushKey('N', true);
  editor::FrameBlock(no.ed);
  EXPECT_EQ(no.Line(1), "abcdefg");
}

}  // namespace
