#pragma once
// The lock file that tells a second running RA-ZODO — a user's other
// terminal — that a document is being edited: ".~lock.NAME#" beside the
// document (the name other editors use too), holding the process number and
// the host of the program that has it open. A lock whose process is gone is
// taken over silently; the lock file goes at every way out of the program
// (a crash leaves one whose process is gone).
#include <string>

#include "platform/files.h"

namespace platform {

struct LockHolder {
  long process = 0;
  std::string host;
};

class DocumentLock {
 public:
  enum class State {
    Taken,
    HeldElsewhere,  // another running program has the document open
    Unavailable,    // no lock file can be made there: edited without one
  };

  explicit DocumentLock(Files& files) : files_(&files) {}
  ~DocumentLock() { Release(); }
  DocumentLock(const DocumentLock&) = delete;
  DocumentLock& operator=(const DocumentLock&) = delete;

  // Locks the document at `path` (native) in place of the one held before.
  // HeldElsewhere: `holder` says who has it; nothing changes then (the lock
  // held before stays). Unavailable: the lock held before is given up.
  State Take(const std::string& path, LockHolder& holder);
  // Locks it although another program holds it: the user chose to edit it
  // all the same.
  State TakeOver(const std::string& path);
  // Removes the lock file, when it is still this program's.
  void Release();
  bool Holds() const { return !lockPath_.empty(); }
  const std::string& LockPath() const { return lockPath_; }

 private:
  State Create(const std::string& lock);
  void Hold(const std::string& lock, const std::string& content);

  Files* files_;
  std::string lockPath_;  // "" when none is held
  std::string content_;
};

// ".~lock.NAME#" beside the native path.
std::string LockFileFor(const std::string& path);

}  // namespace platform
