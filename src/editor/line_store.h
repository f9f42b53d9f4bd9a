#pragma once
// The document in memory: lines 1 to 9999 of at most 140 CP437 characters,
// each held in exactly the memory it needs (an empty line takes none), and the
// editor state every editor command, printing and the letters share.
//
// A line ending a paragraph carries the paragraph mark (code 255) as its last
// character; lines without it are soft-wrapped lines of a paragraph.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/history.h"
#include "editor/line_text.h"
#include "platform/memory_budget.h"

namespace editor {

constexpr int kMaxLines = 9999;
constexpr int kTableSize = 10019;  // room above 9999 while lines are moved
constexpr int kLineWidth = 140;
constexpr char kParagraphMark = char(255);
constexpr int kMinFreeForPut = 10000;

struct EditorState {
  int cursorLine = 1;
  int cursorColumn = 10;
  int topLine = 1;
  int horizontalOffset = 1;
  int blockBeginLine = 2, blockEndLine = 1;
  int blockBeginColumn = 2, blockEndColumn = 1;
  int leftMargin = 10;
  int rightMargin = 70;
  bool overwrite = true;
  bool autoJustify = true;
  std::string documentName = "NONAME.TXT";

  bool HasBlock() const {
    return blockEndLine >= blockBeginLine && blockEndColumn >= blockBeginColumn;
  }
  bool IsLineBlock() const { return blockBeginColumn == 1 && blockEndColumn == kLineWidth; }
  void ResetBlock() {
    blockBeginLine = 2;
    blockEndLine = 1;
    blockBeginColumn = 2;
    blockEndColumn = 1;
  }
};

class LineStore {
 public:
  LineStore(platform::MemoryBudget& budget, EditorState& state);
  ~LineStore();
  LineStore(const LineStore&) = delete;
  LineStore& operator=(const LineStore&) = delete;

  // Reserves the line table (its references are the only fixed cost); false
  // when the memory does not hold it.
  bool Create();
  // Releases lines 1..9999; highest line 1, cursor 1/10, top 1, no block,
  // the memory-full flag cleared.
  void Clear();

  // The line padded with blanks to 140 characters (blank beyond 9999).
  std::string Get(int n) const;
  // The line as stored: without trailing blanks ("" when empty). Valid until
  // the line changes.
  std::string_view Stored(int n) const;
  bool IsBlank(int n) const { return Stored(n).empty(); }

  // Stores a text as line n (cut to 140, trailing blanks removed, at most one
  // paragraph mark and that one last). False when the memory is full: the line
  // then keeps its previous content.
  bool Put(int n, std::string_view text);
  bool PutChar(int column, int n, char ch);
  // Line s becomes line t; s becomes empty.
  void Move(int s, int t);
  // Lines a.. move down by count and the count lines from a become empty.
  // Refused (false, nothing changed) when a non-empty line would pass line
  // 9999: a document never loses a line to an insertion.
  bool InsertLines(int a, int count);
  // Lines a+count.. move up by count.
  void DeleteLines(int a, int count);
  // Lines first..last turn round so that line `middle` (first..last+1) comes
  // first: a block move that never makes the text longer.
  void RotateLines(int first, int middle, int last);
  // True when count lines can be inserted at a without pushing text past 9999.
  bool CanInsert(int a, int count) const;
  // The last line that holds text (0 when the text is empty).
  int LastNonEmpty() const;

  // The top line that shows line n in the middle of a screen of `rows` rows.
  static int CentreTop(int n, int rows);

  int highest = 1;
  bool memoryFull = false;
  bool unchanged = true;
  // Counts the changes to the order of the lines (moves, insertions,
  // deletions, turns, a clear): a line number still names the same line
  // while it stays the same.
  uint64_t lineOrder = 0;

  // Put reports each 64th line (the status line shows the free memory then)
  // and the first failure for lack of memory ("Textspeicher voll!").
  std::function<void(int line)> onEvery64th;
  std::function<void()> onMemoryFull;

 private:
  friend class History;  // takes changes back on the lines themselves
  void Release(int n);

  platform::MemoryBudget& budget_;
  EditorState& state_;
  std::vector<LineText> lines_;  // index 0 unused
  platform::BudgetCharge table_;

 public:
  // Every change above is recorded here.
  History history{*this, state_, budget_};
};

// The document text as stored in a line: its paragraph mark and trailing blanks.
std::string TrimRightBlanks(std::string_view text);
std::string PadLine(std::string_view text);  // to 140 blanks, cut to 140
bool HasParagraphMark(std::string_view text);

}  // namespace editor
