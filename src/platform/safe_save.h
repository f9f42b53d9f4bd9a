#pragma once
// Saving a user's file so that it stays the same file and nothing is lost.
//
// An existing file is rewritten in place, after a complete copy of its old
// content has been written and synced beside it. Rewriting in place, rather
// than writing a new file and renaming it over the old one, keeps everything
// that makes the file the user's: a link to it stays a link and its target
// gets the text; every hard link sees the new text; owner, group, mode, ACLs
// and extended attributes stay; a file the user may write in a directory the
// user may not write can be saved; a file the user may not write is refused
// rather than replaced. What the rename would give — the old or the new
// content complete on disk at every instant — the copy gives: until the new
// content is synced, the old one is complete in the copy, and after a failed
// write the old content is put back.
//
// A new file is written under a temporary name beside its own and renamed
// into place once complete and synced, so a half-written file never appears
// under the name.
//
// Paths are native. Temporaries are created exclusively and never through a
// link placed at their name; a link at the file's own name is followed only
// when it belongs to the user.
#include <string>
#include <string_view>

#include "platform/files.h"

namespace platform {

struct SavePlan {
  std::string path;       // the file as the user names it; a link is followed
  std::string backup;     // where the old content stays ("NAME.BAK"); "" for none
  std::string temporary;  // a work file beside it ("NAME.$$S")
};

struct SaveResult {
  enum class Outcome {
    Saved,
    Unchanged,  // the file holds its old content (or, for a new file, is not there)
    Damaged,    // the file may hold part of the new content; `copy` holds the old
  };
  // Which step failed: the checks before anything is written (the file is
  // write-protected, a directory, a device), the copy of the old content,
  // or the writing of the file itself.
  enum class Stage { None, Check, Copy, Write };

  Outcome outcome = Outcome::Saved;
  Stage stage = Stage::None;
  int error = 0;     // errno of the failed step
  std::string copy;  // Damaged: where the old content is complete ("" if nowhere)
  bool Saved() const { return outcome == Outcome::Saved; }
};

// Writes `bytes` as the new content of plan.path. Without a backup the copy
// of the old content is kept in plan.temporary until the new content is
// synced; when the directory takes no new file, the old content is held in
// memory instead (only a power failure in the middle of the write can then
// cost the old content).
SaveResult SaveFile(Files& files, const SavePlan& plan, std::string_view bytes);

}  // namespace platform
