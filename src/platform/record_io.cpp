#include "platform/record_io.h"

#include <setjmp.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/dos_names.h"

namespace platform {

namespace {

// The copy out of a mapping in progress on this thread. A file cut short
// behind the program's back (by another program ignoring the lock) makes the
// copy meet SIGBUS: the handler jumps back, and the read is made again with
// a system call, which reports the missing bytes as a read that failed. A
// signal handler can reach nothing else, hence this one variable of the
// thread.
thread_local sigjmp_buf* volatile copyInProgress = nullptr;

extern "C" void OnBusError(int signo, siginfo_t*, void*) {
  if (copyInProgress) siglongjmp(*copyInProgress, 1);
  // Not a copy of ours: the system's own action.
  signal(signo, SIG_DFL);
  raise(signo);
}

void CatchBusErrors() {
  static const bool installed = [] {
    struct sigaction sa {};
    sa.sa_sigaction = OnBusError;
    sigemptyset(&sa.sa_mask);
    // Not blocked while handled: the jump back does not restore the mask.
    sa.sa_flags = SA_SIGINFO | SA_NODEFER;
    return sigaction(SIGBUS, &sa, nullptr) == 0;
  }();
  (void)installed;
}

// A copy into or out of a mapping; false when the mapped bytes are no longer
// there, or the file system found no room for a change.
bool CopyGuarded(void* to, const void* from, std::size_t n) {
  sigjmp_buf jump;
  if (sigsetjmp(jump, 0) != 0) {
    copyInProgress = nullptr;
    return false;
  }
  copyInProgress = &jump;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::memcpy(to, from, n);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  copyInProgress = nullptr;
  return true;
}

}  // namespace

int DosErrorCode(int e) {
  struct Map {
    int errnoValue;
    int dos;
  };
  static constexpr Map kMap[] = {
      {ENOENT, 2}, {ENOTDIR, 3}, {ENAMETOOLONG, 3}, {ELOOP, 3},    {EMFILE, 4},  {ENFILE, 4},
      {EACCES, 5}, {EPERM, 5},   {EROFS, 5},        {EISDIR, 5},   {ETXTBSY, 5}, {EBADF, 6},
      {ENOMEM, 8}, {ENXIO, 15},  {ENODEV, 15},      {ENOSPC, 101}, {EFBIG, 101}, {EDQUOT, 101},
  };
  for (const Map& m : kMap)
    if (m.errnoValue == e) return m.dos;
  return 162;  // hardware failure: nothing more specific to say
}

int RecordIo::OpenWith(std::string_view name, const OpenOptions& options) {
  Abandon();
  File f;
  if (int e = files_->Open(NativePath(name), options, f)) return DosErrorCode(e);
  FileInfo info;
  if (int e = f.Info(info)) return DosErrorCode(e);
  file_ = std::move(f);
  size_ = info.size;
  writable_ = options.access != OpenOptions::Access::Read;
  return 0;
}

int RecordIo::Create(std::string_view name) {
  OpenOptions o;
  o.access = OpenOptions::Access::ReadWrite;
  o.create = o.truncate = true;
  o.mode = 0644;
  int code = OpenWith(name, o);
  return code == 2 ? 3 : code;  // a create fails on the path, never on the file
}

int RecordIo::Open(std::string_view name) {
  OpenOptions o;
  o.access = OpenOptions::Access::ReadWrite;
  return OpenWith(name, o);
}

int RecordIo::OpenReadOnly(std::string_view name) {
  OpenOptions o;
  o.access = OpenOptions::Access::Read;
  return OpenWith(name, o);
}

int RecordIo::Lock(bool exclusive, bool wait) {
  if (!file_.IsOpen()) return 6;
  const int e = file_.Lock(exclusive, wait);
  if (e == 0) return 0;
  return e == EWOULDBLOCK ? kLocked : DosErrorCode(e);
}

int RecordIo::Close() {
  if (!file_.IsOpen()) return 6;
  Unmap();
  size_ = 0;
  int e = file_.Close();
  return e == 0 ? 0 : DosErrorCode(e);
}

void RecordIo::Abandon() {
  Unmap();
  mapRefused_ = false;
  file_ = File();
  size_ = 0;
}

std::size_t RecordIo::ReadAt(uint64_t offset, void* buffer, std::size_t n, int& code) {
  code = 0;
  if (!file_.IsOpen()) {
    code = 6;
    return 0;
  }
  if (offset <= size_ && n <= size_ - offset && MappedTo(offset + n)) {
    if (CopyGuarded(buffer, map_ + offset, n)) return n;
    // The file is shorter than this handle knows: no more reads through
    // the mapping.
    Unmap();
    mapRefused_ = true;
  }
  std::size_t got = 0;
  if (int e = file_.ReadAt(offset, buffer, n, got)) code = DosErrorCode(e);
  return got;
}

void RecordIo::Prefetch(uint64_t offset, std::size_t n) const {
  if (offset > size_ || n > size_ - offset || offset + n > mapLength_) return;
  for (std::size_t i = 0; i < n; i += 64) __builtin_prefetch(map_ + offset + i);
}

bool RecordIo::MappedTo(uint64_t end) {
  if (end <= mapLength_) return true;
  if (mapRefused_) return false;
  Unmap();
  // Twice the file's size, so that a growing file is mapped anew only now
  // and then; only the part inside the file is ever read.
  const uint64_t length = std::max<uint64_t>(size_, uint64_t(1) << 20) * 2;
  const void* address = nullptr;
  void* writable = nullptr;
  mapWritable_ = storeThroughMapping_ && writable_ && file_.MapForWriting(length, writable) == 0;
  if (mapWritable_) {
    address = writable;
  } else if (file_.MapForReading(length, address) != 0) {
    mapRefused_ = true;
    return false;
  }
  CatchBusErrors();
  map_ = static_cast<uint8_t*>(const_cast<void*>(address));
  mapLength_ = length;
  return end <= mapLength_;
}

void RecordIo::Unmap() {
  if (map_) file_.Unmap(map_, mapLength_);
  map_ = nullptr;
  mapLength_ = 0;
  mapWritable_ = false;
}

std::size_t RecordIo::WriteAt(uint64_t offset, const void* buffer, std::size_t n, int& code) {
  code = 0;
  if (!file_.IsOpen()) {
    code = 6;
    return 0;
  }
  if (storeThroughMapping_ && offset <= size_ && n <= size_ - offset && MappedTo(offset + n) &&
      mapWritable_) {
    // Inside the file: into the page cache at once, as by a write call.
    if (CopyGuarded(map_ + offset, buffer, n)) return n;
    // No room for the change, or the file is shorter than this handle
    // knows: a failed write, and no more writes through the mapping.
    Unmap();
    mapRefused_ = true;
    code = 101;
    return 0;
  }
  const uint64_t sizeBefore = size_;
  std::size_t done = 0;
  if (int e = file_.WriteAt(offset, buffer, n, done)) code = DosErrorCode(e);
  if (done == n) {
    if (offset + n > size_) size_ = offset + n;
    return n;
  }
  if (code == 0) code = 101;
  if (offset + done > sizeBefore) {
    // Take back the part that lengthened the file: the end of the file keeps
    // whole records only.
    if (file_.Truncate(sizeBefore) != 0) size_ = offset + done;
  }
  return done;
}

int RecordIo::Truncate(uint64_t size) {
  if (!file_.IsOpen()) return 6;
  if (size >= size_) return 0;
  Unmap();
  if (int e = file_.Truncate(size)) return DosErrorCode(e);
  size_ = size;
  return 0;
}

}  // namespace platform
