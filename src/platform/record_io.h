#pragma once
// A file of fixed-length records, read and written at explicit positions.
// Every write is one positioned call through the program's `Files`: there is
// no file offset shared between calls and no buffering of our own, so what a
// call reports is what reached the file. Reads inside the file come from a
// shared read-only mapping of it where the file system gives one (no system
// call per record; it shows every write at once), else from positioned
// reads. A file cut short by another program while it is open here (the
// lock ignored) gives short reads either way.
//
// Failures are given as the DOS error numbers the program's messages are
// written for (2 file not found, 4 too many open files, 5 access denied,
// 101 disk full ...), not as errno values.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/files.h"

namespace platform {

// The DOS error number for an errno value (ENOENT 2, EMFILE/ENFILE 4,
// EACCES/EROFS 5, ENOSPC/EFBIG/EDQUOT 101, anything unknown 162).
int DosErrorCode(int errnoValue);

class RecordIo {
 public:
  explicit RecordIo(Files& files = SystemFiles()) : files_(&files) {}
  RecordIo(const RecordIo&) = delete;
  RecordIo& operator=(const RecordIo&) = delete;
  ~RecordIo() { Unmap(); }

  // The file system the next Create or Open goes to (a test double).
  void UseFiles(Files& files) { files_ = &files; }
  // See WriteAt; kept across opens.
  void StoreThroughMapping(bool on) { storeThroughMapping_ = on; }

  // Name as the program spells it (CP437, "/" separated); an existing file is
  // found case-insensitively. Results: 0 or a DOS error number.
  int Create(std::string_view name);  // an existing file is truncated
  int Open(std::string_view name);    // read and write
  int OpenReadOnly(std::string_view name);
  int Close();
  // Closes without reporting anything (a handle given up after a failure).
  void Abandon();
  bool IsOpen() const { return file_.IsOpen(); }

  // Bytes transferred, 0..n. A short count comes with `code` set (0 at the
  // end of the file for reads). A write that could not be completed is taken
  // back as far as it made the file longer, so no partial record stays
  // behind at the end of the file.
  //
  // With StoreThroughMapping, a write wholly inside the file goes into a
  // writable shared mapping where the file system gives one: in the file at
  // once, like a write call, without one. Where storing there faults (the
  // file system finds no room for the change, or the file was cut short
  // behind the program's back) the write fails with code 101 and the handle
  // goes back to write calls. A write call of a range inside one memory page
  // reaches the file whole even when the process is killed; a store can be
  // cut anywhere, so only a file that can be made anew after a kill may
  // use it. Off by default; writes past the end are always write calls.
  std::size_t ReadAt(uint64_t offset, void* buffer, std::size_t n, int& code);
  std::size_t WriteAt(uint64_t offset, const void* buffer, std::size_t n, int& code);
  // A hint that n bytes at offset will be read soon: where they are mapped,
  // the processor starts fetching them.
  void Prefetch(uint64_t offset, std::size_t n) const;

  // An advisory lock on the whole file (flock): shared for readers,
  // exclusive for a writer. 0, or kLocked when another open file holds a
  // conflicting lock and `wait` is false. The kernel drops the lock when
  // the file is closed or its process ends, so a killed process never
  // leaves it behind.
  static constexpr int kLocked = 33;  // DOS "lock violation"
  int Lock(bool exclusive, bool wait);

  // Current length in bytes.
  uint64_t Size() const { return size_; }
  // Cuts the file to `size` bytes (never lengthens it). 0 or an error number.
  int Truncate(uint64_t size);

 private:
  int OpenWith(std::string_view name, const OpenOptions& options);
  // True when the mapping reaches `end`, mapping the file anew if need be.
  bool MappedTo(uint64_t end);
  void Unmap();

  Files* files_;
  File file_;
  uint64_t size_ = 0;
  bool storeThroughMapping_ = false;
  bool writable_ = false;  // opened for writing
  uint8_t* map_ = nullptr;
  uint64_t mapLength_ = 0;
  bool mapWritable_ = false;
  bool mapRefused_ = false;
};

}  // namespace platform
