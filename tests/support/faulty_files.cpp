/*
 * Passes file operations on to a base file system, but lets Fails decide first whether a counted
 * step reports an error instead. Handles opened for writing are kept in writable_ with their path,
 * which names them in the journal. Writes and truncations enter the file in unsynced_, a
 * successful sync or removal takes it out and a rename carries it along, so that LoseUnsyncedData
 * knows which files to empty.
 */
#include "support/faulty_files.h"

#include <cerrno>

namespace test {

std::set<FaultyFiles::Step> FaultyFiles::Changing() {
  return {Step::Open, Step::Write, Step::Reserve, Step::Truncate, Step::Attributes,
          Step::Sync, Step::Close, Step::Rename,  Step::Remove,   Step::SyncDirectory};
}

// Counting starts again here, so k is relative to this call; the journal and the unsynced files
// are kept. With k = 0 nothing fails, but the steps are still counted.
void FaultyFiles::FailAt(int k, std::set<Step> kinds, bool lasting) {
  failAt_ = k;
  kinds_ = std::move(kinds);
  lasting_ = lasting;
  steps_ = failures_ = 0;
}

std::string FaultyFiles::Journal() const {
  std::string out;
  for (const auto& line : journal) out += line + "\n";
  return out;
}

bool FaultyFiles::Fails(Step step, const std::string& what) {
  if (!kinds_.count(step)) {
    if (step != Step::Read) journal.push_back(what);
    return false;
  }
  ++steps_;
  // With failAt_ 2 and three counted steps only the second fails; with lasting_ the third does
  // too.
  const bool fail = failAt_ > 0 && (steps_ == failAt_ || (lasting_ && steps_ > failAt_));
  journal.push_back(std::to_string(steps_) + (fail ? " FAILS " : " ") + what);
  if (fail) ++failures_;
  return fail;
}

std::string FaultyFiles::PathOf(int handle) const {
  auto it = writable_.find(handle);
  return it == writable_.end() ? std::string("?") : it->second;
}

void FaultyFiles::Dirty(int handle) {
  auto it = writable_.find(handle);
  if (it == writable_.end()) return;
  platform::FileInfo info;
  // The inode is kept with the path so that LoseUnsyncedData can tell this file from another one
  // that has since taken its name.
  if (base_.InfoHandle(handle, info) == 0) unsynced_[it->second] = info.inode;
}

void FaultyFiles::LoseUnsyncedData() {
  for (const auto& [path, inode] : unsynced_) {
    platform::FileInfo info;
    if (base_.Stat(path, info, false) != 0 || info.inode != inode) continue;
    platform::File f;
    platform::OpenOptions o;
    o.access = platform::OpenOptions::Access::Write;
    o.truncate = true;
    o.followLinks = false;
    if (base_.Open(path, o, f) == 0) f.Close();
  }
  unsynced_.clear();
}

int FaultyFiles::Rename(const std::string& from, const std::string& to) {
  if (Fails(Step::Rename, "rename " + from + " " + to)) return EIO;
  int e = base_.Rename(from, to);
  if (e == 0) {
    // The file that was at the target is replaced, so its entry goes before the source's moves
    // over. A rename is no sync: an unsynced source stays unsynced under its new name.
    unsynced_.erase(to);
    if (auto it = unsynced_.find(from); it != unsynced_.end()) {
      unsynced_[to] = it->second;
      unsynced_.erase(it);
    }
    for (auto& [handle, path] : writable_)
      if (path == from) path = to;
  }
  return e;
}

int FaultyFiles::Remove(const std::string& path) {
  if (Fails(Step::Remove, "remove " + path)) return EIO;
  int e = base_.Remove(path);
  if (e == 0) unsynced_.erase(path);
  return e;
}

int FaultyFiles::SyncDirectory(const std::string& directory) {
  if (Fails(Step::SyncDirectory, "sync directory " + directory)) return EIO;
  return base_.SyncDirectory(directory);
}

int FaultyFiles::OpenHandle(const std::string& path, const platform::OpenOptions& options,
                            int& handle) {
  // Opening for reading is neither counted nor remembered, so such a handle has no path here and
  // its close is no step.
  const bool writing = options.access != platform::OpenOptions::Access::Read;
  if (writing && Fails(Step::Open, "open " + path)) return options.create ? ENOSPC : EIO;
  int e = base_.OpenHandle(path, options, handle);
  if (e == 0 && writing) {
    writable_[handle] = path;
    if (options.truncate) Dirty(handle);
  }
  return e;
}

int FaultyFiles::ReadHandle(int handle, int64_t offset, void* buffer, std::size_t n,
                            std::size_t& got) {
  got = 0;
  if (Fails(Step::Read, "read")) return EIO;
  return base_.ReadHandle(handle, offset, buffer, n, got);
}

int FaultyFiles::WriteHandle(int handle, int64_t offset, const void* data, std::size_t n,
                             std::size_t& done) {
  done = 0;
  const std::string path = PathOf(handle);
  if (Fails(Step::Write, "write " + path)) {
    // A disk that fills up takes part of the bytes first.
    base_.WriteHandle(handle, offset, data, n / 2, done);
    // The half that was stored is unsynced too: of 5 bytes, 2 are passed on before the error.
    Dirty(handle);
    return ENOSPC;
  }
  int e = base_.WriteHandle(handle, offset, data, n, done);
  Dirty(handle);
  return e;
}

int FaultyFiles::SyncHandle(int handle) {
  if (Fails(Step::Sync, "sync " + PathOf(handle))) return EIO;
  int e = base_.SyncHandle(handle);
  if (e == 0) unsynced_.erase(PathOf(handle));
  return e;
}

int FaultyFiles::TruncateHandle(int handle, uint64_t size) {
  if (Fails(Step::Truncate, "truncate " + PathOf(handle))) return EIO;
  int e = base_.TruncateHandle(handle, size);
  Dirty(handle);
  return e;
}

int FaultyFiles::ReserveHandle(int handle, uint64_t size) {
  if (Fails(Step::Reserve, "reserve " + PathOf(handle))) return ENOSPC;
  return base_.ReserveHandle(handle, size);
}

int FaultyFiles::AttributesHandle(int handle, const platform::FileInfo& info) {
  if (Fails(Step::Attributes, "attributes " + PathOf(handle))) return EPERM;
  return base_.AttributesHandle(handle, info);
}

int FaultyFiles::CloseHandle(int handle) {
  auto it = writable_.find(handle);
  if (it == writable_.end()) return base_.CloseHandle(handle);
  const std::string path = it->second;
  // The entry goes even when the close is to fail, and the base handle is closed below in both
  // cases, so a reused handle number finds no old path. The file stays in unsynced_, as closing is
  // no sync.
  writable_.erase(it);
  // The descriptor is gone either way, as with close(2).
  const bool fail = Fails(Step::Close, "close " + path);
  int e = base_.CloseHandle(handle);
  return fail ? EIO : e;
}

}  // namespace test
