#include "platform/safe_save.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace platform {

namespace {

constexpr std::size_t kChunk = 64 * 1024;
// The old content of a file whose directory takes no copy is held in memory
// up to this size; a larger file is not rewritten without a copy.
constexpr uint64_t kMemoryCopyLimit = uint64_t(64) << 20;

using Outcome = SaveResult::Outcome;
using Stage = SaveResult::Stage;

SaveResult Failed(Outcome outcome, Stage stage, int error, std::string copy = {}) {
  SaveResult r;
  r.outcome = outcome;
  r.stage = stage;
  r.error = error;
  r.copy = std::move(copy);
  return r;
}

bool WritableDirectoryError(int e) {
  return e == EACCES || e == EPERM || e == EROFS;
}

// Writes `bytes` over the whole content of an open file, from its start.
int Overwrite(File& f, std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size(); at += kChunk) {
    const std::size_t n = std::min(kChunk, bytes.size() - at);
    std::size_t done = 0;
    if (int e = f.WriteAt(at, bytes.data() + at, n, done)) return e;
  }
  return f.Truncate(bytes.size());
}

// Copies the content of the open `from` into `to` (from its start).
int CopyContent(File& from, File& to, uint64_t& size) {
  std::string buffer(kChunk, '\0');
  size = 0;
  for (;;) {
    std::size_t got = 0;
    if (int e = from.ReadAt(size, buffer.data(), buffer.size(), got)) return e;
    if (got == 0) break;
    std::size_t done = 0;
    if (int e = to.WriteAt(size, buffer.data(), got, done)) return e;
    size += got;
    if (got < buffer.size()) break;
  }
  return to.Truncate(size);
}

// Opens an existing file for rewriting, following the user's link to it.
int OpenForRewrite(Files& files, const std::string& path, File& f) {
  OpenOptions o;
  o.access = OpenOptions::Access::Write;
  o.regularOnly = true;
  return files.Open(path, o, f);
}

int FinishWrite(File& f) {
  int e = f.Sync();
  if (int c = f.Close(); !e) e = c;
  return e;
}

// Puts the old content back after a failed rewrite: from the copy on disk,
// else from memory.
bool Restore(Files& files, const std::string& path, const std::string& copyPath,
             const std::string* oldBytes) {
  File target;
  if (OpenForRewrite(files, path, target)) return false;
  int e;
  if (oldBytes) {
    e = Overwrite(target, *oldBytes);
  } else {
    File copy;
    e = files.Open(copyPath, OpenOptions::ForReading(), copy);
    uint64_t size = 0;
    if (!e) e = CopyContent(copy, target, size);
  }
  if (int f = FinishWrite(target); !e) e = f;
  return e == 0;
}

SaveResult SaveNew(Files& files, const SavePlan& plan, std::string_view bytes) {
  File f;
  int e = CreateFresh(files, plan.temporary, 0666, f);
  if (e) return Failed(Outcome::Unchanged, Stage::Write, e);
  e = Overwrite(f, bytes);
  if (int s = FinishWrite(f); !e) e = s;
  if (!e) e = files.Rename(plan.temporary, plan.path);
  if (e) {
    files.Remove(plan.temporary);
    return Failed(Outcome::Unchanged, Stage::Write, e);
  }
  files.SyncDirectory(NativeDirectory(plan.path));
  return {};
}

}  // namespace

SaveResult SaveFile(Files& files, const SavePlan& plan, std::string_view bytes) {
  // A link at the name is followed when it is the user's own: one that
  // someone else placed there must not make the save write another file.
  FileInfo link;
  if (files.Stat(plan.path, link, false) == 0 && link.kind == FileInfo::Kind::Link &&
      link.owner != unsigned(::geteuid()))
    return Failed(Outcome::Unchanged, Stage::Check, ELOOP);
  FileInfo info;
  if (int e = files.Stat(plan.path, info, true)) {
    if (e == ENOENT) return SaveNew(files, plan, bytes);
    return Failed(Outcome::Unchanged, Stage::Check, e);
  }
  if (info.Directory()) return Failed(Outcome::Unchanged, Stage::Check, EISDIR);
  if (!info.Regular()) return Failed(Outcome::Unchanged, Stage::Check, ENODEV);
  // No write permission, or the read-only mark (no write bit for anyone,
  // which the administrator's permission would pass over): the file is
  // refused, never replaced.
  if (int e = files.Access(plan.path, W_OK)) return Failed(Outcome::Unchanged, Stage::Check, e);
  if ((info.mode & 0222) == 0) return Failed(Outcome::Unchanged, Stage::Check, EACCES);

  // 1. A complete, synced copy of the old content beside the file.
  File old;
  if (int e = files.Open(plan.path, OpenOptions::ForReading(), old))
    return Failed(Outcome::Unchanged, Stage::Copy, e);
  const std::string& copyPath = plan.backup.empty() ? plan.temporary : plan.backup;
  bool haveCopy = true;
  std::string oldBytes;
  File copy;
  int e = CreateFresh(files, plan.temporary, 0600, copy);
  if (WritableDirectoryError(e)) {
    haveCopy = false;
    if (info.size > kMemoryCopyLimit) return Failed(Outcome::Unchanged, Stage::Copy, e);
    oldBytes.resize(info.size);
    std::size_t got = 0;
    e = old.ReadAt(0, oldBytes.data(), oldBytes.size(), got);
    if (!e && got != info.size) e = EIO;  // the file changed under us
  } else if (!e) {
    uint64_t size = 0;
    e = CopyContent(old, copy, size);
    // The copy is as private as the file (a 0600 letter stays 0600).
    if (!e) e = copy.TakeAttributes(info);
    if (int s = FinishWrite(copy); !e) e = s;
    if (!e && !plan.backup.empty()) e = files.Rename(plan.temporary, plan.backup);
    if (!e) files.SyncDirectory(NativeDirectory(copyPath));
    if (e) files.Remove(plan.temporary);
  }
  old.Close();
  if (e) return Failed(Outcome::Unchanged, Stage::Copy, e);
  auto dropTemporary = [&] {
    if (haveCopy && plan.backup.empty()) files.Remove(plan.temporary);
  };

  // 2. The new content over the old, in the file itself.
  File target;
  e = OpenForRewrite(files, plan.path, target);
  if (!e) {
    // Room for the whole text first: a full disk is found before anything of
    // the old content is overwritten.
    int r = target.Reserve(bytes.size());
    if (r == ENOSPC || r == EDQUOT || r == EFBIG) e = r;
  }
  if (e) {
    target = File();
    dropTemporary();
    return Failed(Outcome::Unchanged, Stage::Write, e);
  }
  e = Overwrite(target, bytes);
  if (int s = FinishWrite(target); !e) e = s;
  if (!e) {
    dropTemporary();
    return {};
  }
  if (Restore(files, plan.path, copyPath, haveCopy ? nullptr : &oldBytes)) {
    dropTemporary();
    return Failed(Outcome::Unchanged, Stage::Write, e);
  }
  return Failed(Outcome::Damaged, Stage::Write, e, haveCopy ? copyPath : std::string());
}

}  // namespace platform
