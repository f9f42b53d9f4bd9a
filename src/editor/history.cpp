/*
 * Keeps undo and redo as two queues of steps, each a list of line changes with the cursor, block
 * and highest line before and after. Command or Typing announces a command, the Record calls open
 * its step at the first change, and EndCommand closes it, so a command that changes nothing leaves
 * no step. Texts are moved between the store's lines and the records, and their memory charge
 * moves along. Steps are charged as yielding memory and the oldest are dropped when room is short.
 * Undo and Redo both go through Go, which applies a step and hands it to the other queue.
 */
#include "editor/history.h"

#include <algorithm>
#include <utility>

#include "editor/line_store.h"

namespace editor {

namespace {

// Marks that no step stands for the saved text; ids count upwards and do not reach this value.
constexpr uint64_t kNoPosition = ~0ull;

// What a text costs in the store: its length and two bytes, nothing when empty.
std::size_t Charge(const LineText& text) {
  return text.empty() ? 0 : text.size() + 2;
}

}  // namespace

History::History(LineStore& store, EditorState& state, platform::MemoryBudget& budget)
    : store_(store), state_(state), budget_(budget), baseId_(nextId_++) {
  reclaimer_ = budget_.AddReclaimer([this](std::size_t missing) { Reclaim(missing); });
}

History::~History() {
  Clear();
  budget_.RemoveReclaimer(reclaimer_);
}

// The store's highest line belongs to the position because Apply shifts the line table directly
// and does not adjust it.
History::Where History::Now() const {
  return {state_.cursorLine,     state_.cursorColumn, state_.topLine,
          state_.blockBeginLine, state_.blockEndLine, state_.blockBeginColumn,
          state_.blockEndColumn, store_.highest};
}

void History::Restore(const Where& w) {
  state_.cursorLine = w.cursorLine;
  state_.cursorColumn = w.cursorColumn;
  state_.topLine = w.topLine;
  state_.blockBeginLine = w.blockBeginLine;
  state_.blockEndLine = w.blockEndLine;
  state_.blockBeginColumn = w.blockBeginColumn;
  state_.blockEndColumn = w.blockEndColumn;
  store_.highest = w.highest;
}

// A typed step notes its last character and where the cursor ended, which Typing compares with the
// next key. So EndCommand has to run between two keys if they are to share a step.
void History::Close() {
  if (open_) {
    Step& step = undo_.back();
    step.after = Now();
    step.typedChar = typing_;
    if (typing_ >= 0) {
      step.typedLine = state_.cursorLine;
      step.nextColumn = state_.cursorColumn;
      continuable_ = step.id;
    } else {
      continuable_ = 0;
    }
    open_ = false;
  }
  typing_ = -1;
}

void History::Command() {
  Close();
  continuable_ = 0;
  pending_ = true;
  // Taken before the command runs, so that undo also takes back cursor moves made ahead of the
  // first change.
  pendingWhere_ = Now();
  suspended_ = false;
}

// Reopens the last step if the cursor is still where that step left it and nothing was saved
// since. Typing "ab cd" thus gives two steps, "ab " and "cd".
void History::Typing(char c) {
  const int ch = uint8_t(c);
  if (continuable_ != 0 && !undo_.empty() && undo_.back().id == continuable_ && !store_.unchanged) {
    const Step& step = undo_.back();
    // A letter after a blank begins the next word.
    if (step.typedLine == state_.cursorLine && step.nextColumn == state_.cursorColumn &&
        !(c != ' ' && step.typedChar == ' ')) {
      open_ = true;
      typing_ = ch;
      pending_ = false;
      suspended_ = false;
      return;
    }
  }
  Command();
  typing_ = ch;
}

void History::EndCommand() {
  Close();
  pending_ = false;
  suspended_ = false;
}

History::Step* History::Open() {
  if (!enabled_ || suspended_ || applying_) return nullptr;
  // A save inside a step ends it: the saved text is a position of its own.
  if (open_ && !store_.unchanged) return &undo_.back();
  // Close resets typing_, but the new step still belongs to the same key.
  const int typing = typing_;
  Close();
  typing_ = typing;
  if (store_.unchanged) savedId_ = Position();
  DropRedo();
  while (!budget_.ReserveYielding(sizeof(Step))) {
    if (!DropOne()) {
      // By now no older step is left. The rest of the command goes unrecorded until the next one
      // begins.
      suspended_ = true;
      return nullptr;
    }
  }
  Step step{nextId_++, pending_ ? pendingWhere_ : Now(), {}, {}, sizeof(Step)};
  bytes_ += step.bytes;
  pending_ = false;
  undo_.push_back(std::move(step));
  open_ = true;
  return &undo_.back();
}

// Needs an open step. The pointer returned holds until the next change is added to that step.
History::Change* History::Add(Kind kind, int a, int b, int c) {
  const std::size_t cost = sizeof(Change);
  while (!budget_.ReserveYielding(cost)) {
    if (!DropOne() || !open_) return nullptr;  // the open step itself had to go
  }
  Step& step = undo_.back();
  step.changes.push_back(Change{kind, a, b, c, {}});
  step.bytes += cost;
  bytes_ += cost;
  return &step.changes.back();
}

// True means the old text was moved out and the line is now empty; on false the line is untouched.
// It must therefore run before the new text is written.
bool History::RecordPut(int n, LineText& before) {
  Step* step = Open();
  if (!step) return false;
  // Typing into a line puts it again and again: the step keeps the first text.
  if (!step->changes.empty() && step->changes.back().kind == Kind::Put &&
      step->changes.back().a == n)
    return false;
  Change* change = Add(Kind::Put, n, 0, 0);
  if (!change) return false;
  ToRecord(undo_.back(), change->text, before);
  return true;
}

bool History::RecordMove(int s, int t, LineText& target) {
  if (!Open()) return false;
  Change* change = Add(Kind::Move, s, t, 0);
  if (!change) return false;
  ToRecord(undo_.back(), change->text, target);
  return true;
}

void History::RecordInsert(int a, int count) {
  if (Open()) Add(Kind::Insert, a, count, 0);
}

bool History::RecordDelete(int a, int count) {
  if (!Open()) return false;
  Change* change = Add(Kind::Delete, a, count, 0);
  if (!change) return false;
  TakeLines(undo_.back(), *change);
  return true;
}

void History::RecordRotate(int first, int middle, int last) {
  if (Open()) Add(Kind::Rotate, first, middle, last);
}

// The charge passes from the line to the step, so the total stays the same and no room has to be
// found.
void History::ToRecord(Step& step, LineText& record, LineText& line) {
  const std::size_t charge = Charge(line);
  record = std::move(line);
  line.clear();
  budget_.Release(charge);
  budget_.ChargeYielding(charge);
  step.bytes += charge;
  bytes_ += charge;
}

void History::ToLine(Step& step, LineText& line, LineText& record) {
  const std::size_t charge = Charge(record);
  line = std::move(record);
  record.clear();
  budget_.ReleaseYielding(charge);
  budget_.Overdraw(charge);
  step.bytes -= charge;
  bytes_ -= charge;
}

// Its own inverse, which is why a Put is undone and redone by the same call.
void History::Swap(Step& step, LineText& record, LineText& line) {
  LineText text = std::move(line);
  ToLine(step, line, record);
  ToRecord(step, record, text);
}

// Packs the lines into one text, a length byte before each: "ab", "" and "c" take 3 + 1 + 2 = 6
// bytes, against 4 + 0 + 3 = 7 in the store.
void History::TakeLines(Step& step, Change& change) {
  std::string record;
  std::size_t charges = 0;
  for (int n = change.a; n < change.a + change.b; ++n) {
    LineText& line = store_.lines_[std::size_t(n)];
    record += char(line.size());
    record += line.View();
    charges += Charge(line);
    line.clear();
  }
  // The deleted lines' memory passes to the step: never more than they held,
  // but for a byte per empty line.
  budget_.Release(charges);
  budget_.ChargeYielding(record.size());
  step.bytes += record.size();
  bytes_ += record.size();
  change.text.Assign(record);
}

void History::GiveLines(Step& step, Change& change) {
  std::size_t p = 0, charges = 0;
  const std::string_view record = change.text.View();
  for (int n = change.a; n < change.a + change.b; ++n) {
    // Without the cast a length above 127 could come out negative where char is signed.
    const std::size_t length = uint8_t(record[p]);
    LineText& line = store_.lines_[std::size_t(n)];
    line.Assign(record.substr(p + 1, length));
    charges += Charge(line);
    p += length + 1;
  }
  budget_.ReleaseYielding(change.text.size());
  step.bytes -= change.text.size();
  bytes_ -= change.text.size();
  budget_.Overdraw(charges);
  change.text.clear();
}

void History::Apply(Step& step, Change& change, bool forward) {
  auto& lines = store_.lines_;
  const auto at = [&lines](int n) { return lines.begin() + n; };
  switch (change.kind) {
    case Kind::Put:
      Swap(step, change.text, lines[std::size_t(change.a)]);
      return;
    case Kind::Move: {
      LineText& source = lines[std::size_t(change.a)];
      LineText& target = lines[std::size_t(change.b)];
      if (forward) {
        ToRecord(step, change.text, target);
        target = std::move(source);
        source.clear();
      } else {
        // The moved text must leave the target before the recorded one is put back there.
        source = std::move(target);
        ToLine(step, target, change.text);
      }
      break;
    }
    case Kind::Insert:
      // The inserted lines are empty again when their step is undone, and
      // lines at the end of the table are empty when it is made again.
      if (forward)
        std::rotate(at(change.a), lines.end() - change.b, lines.end());
      else
        std::rotate(at(change.a), at(change.a + change.b), lines.end());
      break;
    case Kind::Delete:
      if (forward) {
        TakeLines(step, change);
        std::rotate(at(change.a), at(change.a + change.b), lines.end());
      } else {
        std::rotate(at(change.a), lines.end() - change.b, lines.end());
        GiveLines(step, change);
      }
      break;
    case Kind::Rotate: {
      const int first = change.a, middle = change.b, last = change.c;
      std::rotate(at(first), at(forward ? middle : first + last + 1 - middle), at(last + 1));
      break;
    }
  }
  // A Put returns earlier, since it leaves the lines in their places.
  ++store_.lineOrder;
}

// Undo runs backwards because a change's line numbers fit the table as it stood at that change.
// The flag keeps Open and Reclaim out meanwhile.
void History::Apply(Step& step, bool forward) {
  applying_ = true;
  if (forward) {
    for (Change& change : step.changes) Apply(step, change, true);
  } else {
    for (auto c = step.changes.rbegin(); c != step.changes.rend(); ++c) Apply(step, *c, false);
  }
  applying_ = false;
}

bool History::Undo() {
  return Go(undo_, redo_, false);
}

bool History::Redo() {
  return Go(redo_, undo_, true);
}

bool History::Go(std::deque<Step>& from, std::deque<Step>& to, bool forward) {
  Close();
  pending_ = false;
  continuable_ = 0;
  suspended_ = false;
  if (from.empty()) return false;
  if (store_.unchanged) savedId_ = Position();
  Step step = std::move(from.back());
  from.pop_back();
  Apply(step, forward);
  Restore(forward ? step.after : step.before);
  to.push_back(std::move(step));
  // Undoing or redoing back to the saved position makes the document count as unchanged again.
  store_.unchanged = Position() == savedId_;
  // A text back in a line may cost a few bytes more than in its step.
  while (budget_.Used() > budget_.Limit() && DropOne()) {
  }
  return true;
}

// Gives up the oldest undo step first, then the redo step furthest from the present, and the open
// step last. Dropping from the far ends leaves the remaining steps applicable in order.
bool History::DropOne() {
  if (undo_.size() > (open_ ? 1u : 0u)) {
    budget_.ReleaseYielding(undo_.front().bytes);
    bytes_ -= undo_.front().bytes;
    baseId_ = undo_.front().id;
    undo_.pop_front();
    return true;
  }
  if (!redo_.empty()) {
    budget_.ReleaseYielding(redo_.front().bytes);
    bytes_ -= redo_.front().bytes;
    redo_.pop_front();
    return true;
  }
  if (open_) {
    // What the command changed so far stays; it can no longer be undone.
    budget_.ReleaseYielding(undo_.back().bytes);
    bytes_ -= undo_.back().bytes;
    baseId_ = undo_.back().id;
    undo_.pop_back();
    open_ = false;
    suspended_ = true;
    return true;
  }
  return false;
}

void History::DropRedo() {
  for (const Step& step : redo_) {
    budget_.ReleaseYielding(step.bytes);
    bytes_ -= step.bytes;
  }
  redo_.clear();
}

// Called by the budget. Stops once enough yielding memory is released or no step is left.
void History::Reclaim(std::size_t missing) {
  if (applying_) return;
  const std::size_t start = budget_.Yielding();
  while (start - budget_.Yielding() < missing && DropOne()) {
  }
}

void History::Clear() {
  for (const Step& step : undo_) budget_.ReleaseYielding(step.bytes);
  undo_.clear();
  DropRedo();
  bytes_ = 0;
  baseId_ = nextId_++;
  savedId_ = kNoPosition;
  open_ = false;
  pending_ = false;
  typing_ = -1;
  continuable_ = 0;
  // Changes made after this in the same command, such as putting new lines, stay unrecorded until
  // Command or EndCommand lifts it.
  suspended_ = true;
}

// Clears in both directions, because changes made while switched off would leave older steps with
// wrong line numbers.
void History::SetEnabled(bool on) {
  Clear();
  enabled_ = on;
  suspended_ = false;
}

}  // namespace editor
