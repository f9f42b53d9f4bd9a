#pragma once
// A file system that fails when told to: the real one (tests work in a
// temporary directory) with every step that changes the disk counted, so a
// test can fail step k — a full disk at the k-th write, a rename or a sync
// that does not happen — for every k of an operation, and look at what the
// disk holds afterwards.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/files.h"

namespace test {

class FaultyFiles : public platform::Files {
 public:
  // The kinds of step. A failing step reports what the system would: a
  // create, write or reserve ENOSPC (a write after storing half its bytes),
  // an attribute change EPERM, everything else EIO. Reads are not counted
  // unless asked for.
  enum class Step {
    Open,  // a file opened for writing
    Write,
    Reserve,
    Truncate,
    Attributes,
    Sync,
    Close,  // of a file opened for writing
    Rename,
    Remove,
    SyncDirectory,
    Read,
  };
  static std::set<Step> Changing();

  explicit FaultyFiles(platform::Files& base = platform::SystemFiles()) : base_(base) {}

  // From now on the k-th step (1-based) of the given kinds fails; `lasting`:
  // every later one of them too (a disk that stays full, a device gone).
  void FailAt(int k, std::set<Step> kinds = Changing(), bool lasting = false);
  void FailNothing() { failAt_ = 0; }
  // Steps of the chosen kinds since the last FailAt (all changing steps
  // without one), and how many of them failed.
  int Steps() const { return steps_; }
  int Failures() const { return failures_; }
  // Every step, "write RA-ZODO.CFG.$$S" style, for messages of failed tests.
  std::vector<std::string> journal;
  std::string Journal() const;

  // What a power failure now would leave: every file written since its last
  // sync loses its content.
  void LoseUnsyncedData();

  int Rename(const std::string& from, const std::string& to) override;
  int Remove(const std::string& path) override;
  int Stat(const std::string& path, platform::FileInfo& info, bool followLinks) override {
    return base_.Stat(path, info, followLinks);
  }
  int Access(const std::string& path, int how) override { return base_.Access(path, how); }
  int RealPath(const std::string& path, std::string& resolved) override {
    return base_.RealPath(path, resolved);
  }
  int List(const std::string& directory, std::vector<platform::NativeEntry>& entries) override {
    return base_.List(directory, entries);
  }
  int SyncDirectory(const std::string& directory) override;

  int OpenHandle(const std::string& path, const platform::OpenOptions& options,
                 int& handle) override;
  int ReadHandle(int handle, int64_t offset, void* buffer, std::size_t n,
                 std::size_t& got) override;
  int WriteHandle(int handle, int64_t offset, const void* data, std::size_t n,
                  std::size_t& done) override;
  int SyncHandle(int handle) override;
  int TruncateHandle(int handle, uint64_t size) override;
  int ReserveHandle(int handle, uint64_t size) override;
  int InfoHandle(int handle, platform::FileInfo& info) override {
    return base_.InfoHandle(handle, info);
  }
  int AttributesHandle(int handle, const platform::FileInfo& info) override;
  int CloseHandle(int handle) override;

 private:
  // Counts a step; true when it is to fail.
  bool Fails(Step step, const std::string& what);
  void Dirty(int handle);
  std::string PathOf(int handle) const;

  platform::Files& base_;
  int failAt_ = 0;
  bool lasting_ = false;
  std::set<Step> kinds_ = Changing();
  int steps_ = 0, failures_ = 0;
  std::map<int, std::string> writable_;  // handle -> path it was opened under
  // Files written since their last sync: path -> inode.
  std::map<std::string, uint64_t> unsynced_;
};

}  // namespace test
