/*
 * Keeps at most one lock file at a time, recording its path and exact content. Take and TakeOver
 * both go through Create, which writes a new file and passes it to Hold; Hold gives up the former
 * lock only then, so a refused Take leaves it in place. Release compares the file with the
 * recorded content before removing it.
 */
#include "platform/document_lock.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {

namespace {

std::string HostName() {
  // Zeroed and filled to one byte less than its size, so a cut name still ends in a null.
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return "localhost";
  return name;
}

std::string OwnContent() {
  return std::to_string(long(::getpid())) + " " + HostName() + "\n";
}

// "4711 host" gives process 4711 and host "host". Text without a leading number gives process 0
// and becomes the host up to the line end; empty text leaves both unset.
LockHolder Parse(const std::string& content) {
  LockHolder h;
  char* end = nullptr;
  h.process = std::strtol(content.c_str(), &end, 10);
  std::string rest = end ? std::string(end) : std::string();
  std::size_t from = rest.find_first_not_of(' ');
  std::size_t to = rest.find_first_of("\r\n", from);
  if (from != std::string::npos)
    h.host = rest.substr(from, to == std::string::npos ? to : to - from);
  return h;
}

// Whether a process of this host still runs (one of another user counts).
bool Running(long process) {
  // For kill, zero and negative numbers mean process groups, not one process.
  if (process <= 0) return false;
  return ::kill(pid_t(process), 0) == 0 || errno == EPERM;
}

}  // namespace

std::string LockFileFor(const std::string& path) {
  auto slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return dir + ".~lock." + name + "#";
}

DocumentLock::State DocumentLock::Create(const std::string& lock) {
  File f;
  int e = files_->Open(lock, OpenOptions::NewFile(0644), f);
  if (e) return e == EEXIST ? State::HeldElsewhere : State::Unavailable;
  const std::string content = OwnContent();
  e = f.Write(content);
  // Close runs even after a failed write, and the first error is the one kept.
  if (int c = f.Close(); !e) e = c;
  if (e) {
    files_->Remove(lock);
    return State::Unavailable;
  }
  Hold(lock, content);
  return State::Taken;
}

// The arguments must not be the members themselves, since Release clears those before they are
// copied.
void DocumentLock::Hold(const std::string& lock, const std::string& content) {
  Release();
  lockPath_ = lock;
  content_ = content;
}

DocumentLock::State DocumentLock::Take(const std::string& path, LockHolder& holder) {
  const std::string lock = LockFileFor(path);
  // Going on would meet the program's own file, and Hold would then have Release delete it.
  if (lock == lockPath_) return State::Taken;
  // The second round is for a lock file that vanished or was removed as stale in the first.
  for (int attempt = 0; attempt < 2; ++attempt) {
    State s = Create(lock);
    if (s == State::Unavailable) Release();  // the document changes all the same
    if (s != State::HeldElsewhere) return s;
    std::string content;
    FileInfo info;
    if (files_->Stat(lock, info, false) != 0) continue;  // gone meanwhile
    if (info.Regular()) ReadWholeFile(*files_, lock, content, 4096);
    holder = Parse(content);
    const bool here = holder.host == HostName();
    if (here && holder.process == long(::getpid())) {  // left by this program
      Hold(lock, content);
      return State::Taken;
    }
    // Process numbers mean something only on their own host, so a lock from another host always
    // counts as held.
    if (!here || Running(holder.process)) return State::HeldElsewhere;
    files_->Remove(lock);  // its program is gone
  }
  return State::HeldElsewhere;
}

DocumentLock::State DocumentLock::TakeOver(const std::string& path) {
  const std::string lock = LockFileFor(path);
  if (lock == lockPath_) return State::Taken;
  // Create reports an existing file as held elsewhere, so the other program's file has to go
  // first.
  files_->Remove(lock);
  State s = Create(lock);
  if (s != State::Taken) Release();
  return s;
}

void DocumentLock::Release() {
  if (lockPath_.empty()) return;
  // Only a lock file that still says this program is removed: another
  // program may have taken the document over.
  std::string content;
  if (ReadWholeFile(*files_, lockPath_, content, 4096) == 0 && content == content_)
    files_->Remove(lockPath_);
  lockPath_.clear();
  content_.clear();
}

}  // namespace platform
