#pragma once
// The program's one way to the file system. Every file the program reads or
// writes — documents, blocks, text modules, the configuration, the pick list,
// the record files of the database — goes through a `Files`, so that tests
// can put a double in its place that fails a chosen step (a full disk, a
// failing rename or sync) and show that no step can lose a text.
//
// Paths are native (the bytes the system takes; see dos_names.h for turning
// the program's names into them). Results are 0 or an errno value.
#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class Files;

struct FileInfo {
  enum class Kind { Regular, Directory, Link, Other };
  Kind kind = Kind::Other;
  uint64_t size = 0;
  unsigned mode = 0;  // permission bits (07777)
  unsigned owner = 0, group = 0;
  uint64_t links = 0;
  uint64_t device = 0, inode = 0;
  int64_t modified = 0;  // nanoseconds since 1970

  bool Regular() const { return kind == Kind::Regular; }
  bool Directory() const { return kind == Kind::Directory; }
  bool SameFile(const FileInfo& other) const {
    return device == other.device && inode == other.inode;
  }
};

struct OpenOptions {
  enum class Access { Read, Write, ReadWrite };
  Access access = Access::Read;
  bool create = false;       // make the file when it is missing
  bool exclusive = false;    // with create: fail (EEXIST) when anything has the name
  bool truncate = false;     // cut an existing file to 0 bytes
  bool followLinks = true;   // false: a link at the name fails (ELOOP)
  bool regularOnly = false;  // a directory, device or pipe fails (EISDIR, ENODEV) without
                             // waiting on it
  unsigned mode = 0666;      // of a created file, before the umask

  // A document or setting to be read: regular files only, never blocking.
  static OpenOptions ForReading() {
    OpenOptions o;
    o.regularOnly = true;
    return o;
  }
  // A file of the program's own that must not exist yet: never over a file,
  // never through a link planted at its name.
  static OpenOptions NewFile(unsigned mode = 0666) {
    OpenOptions o;
    o.access = Access::Write;
    o.create = o.exclusive = true;
    o.followLinks = false;
    o.mode = mode;
    return o;
  }
};

// One open file. Closing is the owner's duty and is checked: Close reports
// what the system reports (a delayed write error of a network file system
// shows up there). A File given up without Close (an error path, an
// exception) is closed by its destructor without a report.
class File {
 public:
  File() = default;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  bool IsOpen() const { return files_ != nullptr; }

  // Reads from the file's position (Read) or an explicit offset (ReadAt);
  // `got` < n only at the end of the file or with an error.
  int Read(void* buffer, std::size_t n, std::size_t& got);
  int ReadAt(uint64_t offset, void* buffer, std::size_t n, std::size_t& got);
  // Writes all bytes at the file's position, or gives the error.
  int Write(std::string_view bytes);
  // `done` < n only with an error.
  int WriteAt(uint64_t offset, const void* data, std::size_t n, std::size_t& done);
  // What was written reaches the disk.
  int Sync();
  int Truncate(uint64_t size);
  // Reserves room for `size` bytes without changing the file's length, so
  // that a rewrite cannot run out of space halfway. ENOTSUP/EOPNOTSUPP where
  // the file system cannot tell in advance.
  int Reserve(uint64_t size);
  int Info(FileInfo& info);
  // Gives the file the permission bits and owner of `info` (the owner as far
  // as the system allows the caller).
  int TakeAttributes(const FileInfo& info);
  // An advisory lock on the whole file (flock), shared or exclusive;
  // EWOULDBLOCK when another open file holds a conflicting one and `wait`
  // is false. It ends with the file or its process.
  int Lock(bool exclusive, bool wait);
  // Maps the first `length` bytes of the file for reading: a shared mapping,
  // showing every later write to the file. Only bytes inside the file may be
  // read through it (beyond its end the system raises SIGBUS). ENOTSUP where
  // the file system maps nothing (a test double); the mapping outlives the
  // file and ends with Unmap.
  int MapForReading(uint64_t length, const void*& address);
  // The same, also for writing (a file opened for writing): a byte stored
  // there is in the file at once, as by WriteAt. Storing may raise SIGBUS
  // too: beyond the file's end, or where the file system finds no room for
  // the change (a hole, a copy-on-write block on a full disk).
  int MapForWriting(uint64_t length, void*& address);
  void Unmap(const void* address, uint64_t length);
  int Close();

 private:
  friend class Files;
  File(Files* files, int handle) : files_(files), handle_(handle) {}
  Files* files_ = nullptr;
  int handle_ = -1;
};

struct NativeEntry {
  std::string name;        // native bytes
  bool directory = false;  // a directory or a link to one
};

class Files {
 public:
  virtual ~Files() = default;

  int Open(const std::string& path, const OpenOptions& options, File& file);

  virtual int Rename(const std::string& from, const std::string& to) = 0;
  // Removes a file or a link (never what a link points to).
  virtual int Remove(const std::string& path) = 0;
  virtual int Stat(const std::string& path, FileInfo& info, bool followLinks = true) = 0;
  // 0 when the caller may write (W_OK) or read (R_OK) the file.
  virtual int Access(const std::string& path, int how) = 0;
  // The path with every link and "." / ".." resolved (the file's own place).
  virtual int RealPath(const std::string& path, std::string& resolved) = 0;
  // Every entry but "." and "..", in no particular order.
  virtual int List(const std::string& directory, std::vector<NativeEntry>& entries) = 0;
  // Makes the renames and creations in a directory durable.
  virtual int SyncDirectory(const std::string& directory) = 0;

  // The operations on an open file, by handle. File calls them; a test
  // double overrides them. Not for other callers.
  virtual int OpenHandle(const std::string& path, const OpenOptions& options, int& handle) = 0;
  // offset < 0: at the file's position.
  virtual int ReadHandle(int handle, int64_t offset, void* buffer, std::size_t n,
                         std::size_t& got) = 0;
  virtual int WriteHandle(int handle, int64_t offset, const void* data, std::size_t n,
                          std::size_t& done) = 0;
  virtual int SyncHandle(int handle) = 0;
  virtual int TruncateHandle(int handle, uint64_t size) = 0;
  virtual int ReserveHandle(int handle, uint64_t size) = 0;
  virtual int InfoHandle(int handle, FileInfo& info) = 0;
  virtual int AttributesHandle(int handle, const FileInfo& info) = 0;
  virtual int CloseHandle(int handle) = 0;
  // A file system without mappings (a test double) reads through ReadHandle
  // and writes through WriteHandle.
  virtual int MapHandle(int handle, uint64_t length, bool writable, void*& address) {
    (void)handle, (void)length, (void)writable, (void)address;
    return ENOTSUP;
  }
  virtual void UnmapMemory(const void* address, uint64_t length) { (void)address, (void)length; }
  // A file system without locks (a test double) grants every lock.
  virtual int LockHandle(int handle, bool exclusive, bool wait) {
    (void)handle, (void)exclusive, (void)wait;
    return 0;
  }
};

// The real file system. It keeps no state of its own.
Files& SystemFiles();

// The directory part of a native path ("." for a bare name).
std::string NativeDirectory(const std::string& path);

// The whole content of a regular file, at most `limit` bytes (EFBIG beyond).
int ReadWholeFile(Files& files, const std::string& path, std::string& bytes,
                  uint64_t limit = uint64_t(64) << 20);

// Creates a new file of the program's own at `path` (NewFile with `mode`).
// One left there by a run that ended halfway, or a link placed there, is
// removed first (a link is never followed); a directory there is not.
int CreateFresh(Files& files, const std::string& path, unsigned mode, File& file);

// Replaces a file of the program's own (a setting) atomically: the bytes go
// to a new file beside it, are synced and renamed over the name. A link
// planted at the name is replaced, never followed; nothing but the whole new
// content ever stands under the name. The permission bits of the file that
// was there are kept.
int ReplaceFile(Files& files, const std::string& path, std::string_view bytes);

// Copies the file `from` to a new file `to` (which must not exist: EEXIST),
// with the permission bits of `from`. A copy that could not be made whole is
// removed again. 0 or the errno of the step that failed.
int CopyNewFile(Files& files, const std::string& from, const std::string& to);

// Buffered reading byte by byte (documents, text modules): of a file it
// owns, or of bytes held in memory (a harness feeding the readers).
class FileReader {
 public:
  // Reads `file` from its position on, or from offset `at` on.
  explicit FileReader(File file, std::optional<uint64_t> at = std::nullopt)
      : file_(std::move(file)), at_(at) {}
  explicit FileReader(std::string_view bytes)
      : data_(bytes.data()), end_(bytes.size()), atEnd_(true) {}
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  // The next byte, or -1 at the end of the file or after an error.
  int Next();
  // The next byte without taking it.
  int Peek();
  // Takes the bytes before the next CR, LF or Ctrl-Z onto `out` until it
  // holds `limit` bytes; the byte that stopped it (not taken), 0 at the
  // limit, -1 at the end of the file or after an error.
  int TakeLine(std::string& out, std::size_t limit);
  // 0, or the errno of the read that failed.
  int Error() const { return error_; }
  // Bytes taken so far.
  uint64_t Position() const { return position_; }
  // Closes the file (checked); nothing to do for bytes in memory.
  int Close() { return file_.IsOpen() ? file_.Close() : 0; }

 private:
  bool Fill();
  File file_;
  std::optional<uint64_t> at_;
  char buffer_[8192];
  const char* data_ = buffer_;
  std::size_t begin_ = 0, end_ = 0;
  uint64_t position_ = 0;
  int error_ = 0;
  bool atEnd_ = false;
};

}  // namespace platform
