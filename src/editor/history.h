#pragma once
// The undo history of the document. The line store tells it of every change
// where the change is made (a line put, moved, inserted, deleted, lines
// turned round), so whatever command changes the text is covered. The
// changes of one command form one step: undo takes a step back, redo makes it
// again, each bringing back the cursor, the view and the block of that moment.
//
// A step keeps only what its changes removed (the texts they replaced or
// deleted; an undo swaps them with the text in the store), so a step of a
// large block change costs what changed, not the document. Its memory is
// yielding memory of the budget: when the text or anything else needs room,
// the oldest steps are dropped, and a change is never refused for them.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "editor/line_text.h"
#include "platform/memory_budget.h"

namespace editor {

class LineStore;
struct EditorState;

class History {
 public:
  History(LineStore& store, EditorState& state, platform::MemoryBudget& budget);
  ~History();
  History(const History&) = delete;
  History& operator=(const History&) = delete;

  // A command begins: what it changes becomes one step, which undo leaves
  // with the cursor where it is now.
  void Command();
  // A character is about to be typed: it joins the step of the characters
  // typed before it while the user goes on typing the same word (the blanks
  // after it included) on the same line; otherwise it begins a step.
  void Typing(char c);
  // The command has ended. A change made outside a command is a step of its
  // own.
  void EndCommand();

  // False when there is nothing to undo or redo.
  bool Undo();
  bool Redo();
  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  std::size_t UndoSteps() const { return undo_.size(); }
  std::size_t RedoSteps() const { return redo_.size(); }
  // The step the text stands at; undo and redo bring back the text a
  // position had when its step ended.
  uint64_t Position() const { return undo_.empty() ? baseId_ : undo_.back().id; }
  // The bytes the history holds (charged to the budget as yielding memory).
  std::size_t Bytes() const { return bytes_; }

  // Another text: no steps. The rest of the current command (the loading of
  // a text) is not recorded.
  void Clear();
  // Off: nothing is recorded (and the steps are dropped). For measuring
  // what the history costs a key.
  void SetEnabled(bool on);

  // Called by the line store before each change. Those of a change that
  // removes text take that text from the store (true), or leave it to be
  // released by the caller (false: nothing is being recorded, or the step
  // already holds what the line was before).
  bool RecordPut(int n, LineText& before);
  bool RecordMove(int s, int t, LineText& target);
  void RecordInsert(int a, int count);
  bool RecordDelete(int a, int count);
  void RecordRotate(int first, int middle, int last);

 private:
  // Where the user was: the cursor, the view, the block and the text's end.
  struct Where {
    int cursorLine, cursorColumn, topLine;
    int blockBeginLine, blockEndLine, blockBeginColumn, blockEndColumn;
    int highest;
  };
  enum class Kind : uint8_t { Put, Move, Insert, Delete, Rotate };
  // One change and what it removed: for Put the line's other text, for Move
  // the target's text, for Delete the deleted lines (each behind a length
  // byte; a line holds at most 140 characters).
  struct Change {
    Kind kind;
    int a, b, c;
    LineText text;
  };
  struct Step {
    uint64_t id;
    Where before, after;
    std::vector<Change> changes;
    std::size_t bytes = 0;
    int typedChar = -1;  // a typing step: the last character, its line and
    int typedLine = 0;   // the column after it
    int nextColumn = 0;
  };

  Where Now() const;
  void Restore(const Where& w);
  // The step that takes the change, or null when nothing is recorded.
  Step* Open();
  // Adds a change to the open step, charging it; null when the memory could
  // not be found even by dropping every other step.
  Change* Add(Kind kind, int a, int b, int c);
  void Close();
  // A line's text passes into a record, a record's into a line, or the two
  // change places; their charges follow them.
  void ToRecord(Step& step, LineText& record, LineText& line);
  void ToLine(Step& step, LineText& line, LineText& record);
  void Swap(Step& step, LineText& record, LineText& line);
  // Lines a.. of a Delete pass into its record and back.
  void TakeLines(Step& step, Change& change);
  void GiveLines(Step& step, Change& change);
  // Takes the last step of `from` back (undo) or makes it again (redo).
  bool Go(std::deque<Step>& from, std::deque<Step>& to, bool forward);
  void Apply(Step& step, bool forward);
  void Apply(Step& step, Change& change, bool forward);
  // Drops one step to free memory: the oldest undo step, then the redo step
  // farthest away, the open step last (nothing more is recorded for the
  // command then). False when there is none.
  bool DropOne();
  void DropRedo();
  void Reclaim(std::size_t missing);

  LineStore& store_;
  EditorState& state_;
  platform::MemoryBudget& budget_;
  int reclaimer_ = 0;
  std::deque<Step> undo_;   // oldest first
  std::deque<Step> redo_;   // the next one to redo last
  std::size_t bytes_ = 0;
  uint64_t nextId_ = 1;
  uint64_t baseId_ = 0;       // the position with no step to undo
  uint64_t savedId_ = ~0ull;  // the position of the text as loaded or saved
  bool enabled_ = true;
  bool open_ = false;     // the last undo step takes further changes
  bool pending_ = false;  // a command began at pendingWhere_
  Where pendingWhere_{};
  int typing_ = -1;           // the character the current command types
  uint64_t continuable_ = 0;  // the typing step further typing may join
  bool suspended_ = false;    // nothing recorded until the next command
  bool applying_ = false;     // an undo or redo is under way
};

}  // namespace editor
