/*
 * Callers work with files through a movable handle object that holds a file-system pointer and a
 * descriptor and passes its operations on to that file system's virtual handle functions. The
 * implementation here turns them into POSIX calls and hands back 0 or errno, so errors travel as
 * return values and results through reference parameters. On top of the interface stand helpers
 * that read, create, copy and replace whole files in steps whose order protects the old content,
 * and a buffered reader that serves single bytes or line pieces. A handle object must be filled by
 * Open before use; without a file system its operations give EBADF.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace platform {

// --- File --------------------------------------------------------------------

File::File(File&& other) noexcept : files_(other.files_), handle_(other.handle_) {
  // The source gives up the handle, so that its destructor does not close a descriptor that now
  // belongs to this object.
  other.files_ = nullptr;
  other.handle_ = -1;
}

File& File::operator=(File&& other) noexcept {
  // Without this test a move onto itself would close the handle and then forget it. Otherwise the
  // file held so far is closed first, and the result of that close is dropped; call Close before
  // assigning where it matters.
  if (this != &other) {
    if (files_) files_->CloseHandle(handle_);
    files_ = other.files_;
    handle_ = other.handle_;
    other.files_ = nullptr;
    other.handle_ = -1;
  }
  return *this;
}

File::~File() {
  if (files_) files_->CloseHandle(handle_);
}

int File::Read(void* buffer, std::size_t n, std::size_t& got) {
  // Set before the handle is looked at, so the caller finds a defined count even with EBADF.
  got = 0;
  return files_ ? files_->ReadHandle(handle_, -1, buffer, n, got) : EBADF;
}

int File::ReadAt(uint64_t offset, void* buffer, std::size_t n, std::size_t& got) {
  got = 0;
  if (!files_) return EBADF;
  // A larger offset would turn negative in the cast, and ReadHandle takes a negative offset as "at
  // the file's position": the read would silently come from the wrong place.
  if (offset > uint64_t(INT64_MAX)) return EINVAL;
  return files_->ReadHandle(handle_, int64_t(offset), buffer, n, got);
}

int File::Write(std::string_view bytes) {
  if (!files_) return EBADF;
  std::size_t done = 0;
  return files_->WriteHandle(handle_, -1, bytes.data(), bytes.size(), done);
}

int File::WriteAt(uint64_t offset, const void* data, std::size_t n, std::size_t& done) {
  done = 0;
  if (!files_) return EBADF;
  if (offset > uint64_t(INT64_MAX)) return EINVAL;
  return files_->WriteHandle(handle_, int64_t(offset), data, n, done);
}

int File::Sync() {
  return files_ ? files_->SyncHandle(handle_) : EBADF;
}

int File::MapForReading(uint64_t length, const void*& address) {
  // The handle function fills a plain void pointer, so the result passes through a local one; the
  // caller gets null when the mapping fails.
  void* p = nullptr;
  const int e = files_ ? files_->MapHandle(handle_, length, false, p) : EBADF;
  address = p;
  return e;
}

int File::MapForWriting(uint64_t length, void*& address) {
  address = nullptr;
  return files_ ? files_->MapHandle(handle_, length, true, address) : EBADF;
}

void File::Unmap(const void* address, uint64_t length) {
  if (files_ && address) files_->UnmapMemory(address, length);
}

int File::Truncate(uint64_t size) {
  return files_ ? files_->TruncateHandle(handle_, size) : EBADF;
}

int File::Reserve(uint64_t size) {
  return files_ ? files_->ReserveHandle(handle_, size) : EBADF;
}

int File::Info(FileInfo& info) {
  return files_ ? files_->InfoHandle(handle_, info) : EBADF;
}

int File::TakeAttributes(const FileInfo& info) {
  return files_ ? files_->AttributesHandle(handle_, info) : EBADF;
}

int File::Lock(bool exclusive, bool wait) {
  return files_ ? files_->LockHandle(handle_, exclusive, wait) : EBADF;
}

int File::Close() {
  if (!files_) return EBADF;
  // The object is emptied before the close, so a failing close is not tried again by the
  // destructor, and a second Close gives EBADF.
  Files* files = files_;
  files_ = nullptr;
  return files->CloseHandle(std::exchange(handle_, -1));
}

int Files::Open(const std::string& path, const OpenOptions& options, File& file) {
  // Whatever `file` held is closed before the new open, so after a failure it is not open, rather
  // than still holding the earlier file.
  file = File();
  int handle = -1;
  if (int e = OpenHandle(path, options, handle)) return e;
  file = File(this, handle);
  return 0;
}

// --- The real file system ------------------------------------------------------

namespace {

// Devices, pipes and sockets match none of the tests and keep the kind Other. Links can show up
// only from an lstat, since stat reports what they point to.
FileInfo InfoOf(const struct stat& st) {
  FileInfo info;
  if (S_ISREG(st.st_mode))
    info.kind = FileInfo::Kind::Regular;
  else if (S_ISDIR(st.st_mode))
    info.kind = FileInfo::Kind::Directory;
  else if (S_ISLNK(st.st_mode))
    info.kind = FileInfo::Kind::Link;
  info.size = uint64_t(st.st_size);
  info.mode = unsigned(st.st_mode & 07777);
  info.owner = unsigned(st.st_uid);
  info.group = unsigned(st.st_gid);
  info.links = uint64_t(st.st_nlink);
  info.device = uint64_t(st.st_dev);
  info.inode = uint64_t(st.st_ino);
  // Seconds and nanoseconds in one number: 2 s and 5 ns give 2000000005. The cast comes first so
  // that the product is computed in 64 bits.
  info.modified = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return info;
}

class SystemFileSystem final : public Files {
 public:
  int Rename(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  }

  int Remove(const std::string& path) override { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

  int Stat(const std::string& path, FileInfo& info, bool followLinks) override {
    struct stat st {};
    int r = followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    if (r != 0) return errno;
    info = InfoOf(st);
    return 0;
  }

  int Access(const std::string& path, int how) override {
    return ::access(path.c_str(), how) == 0 ? 0 : errno;
  }

  int RealPath(const std::string& path, std::string& resolved) override {
    char* p = ::realpath(path.c_str(), nullptr);
    if (!p) return errno;
    resolved = p;
    std::free(p);
    return 0;
  }

  int List(const std::string& directory, std::vector<NativeEntry>& entries) override {
    entries.clear();
    DIR* d = ::opendir(directory.empty() ? "." : directory.c_str());
    if (!d) return errno;
    const int fd = ::dirfd(d);
    // readdir returns null both at the end and on an error; only errno tells them apart, so it
    // must be 0 before the call.
    errno = 0;
    while (dirent* e = ::readdir(d)) {
      std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      NativeEntry entry;
      entry.name = std::move(name);
      struct stat st {};
      // A link counts as what it points to; a dangling one as a file.
      if (::fstatat(fd, e->d_name, &st, 0) == 0)
        entry.directory = S_ISDIR(st.st_mode);
      else
        entry.directory = e->d_type == DT_DIR;
      entries.push_back(std::move(entry));
      // A failed fstatat (a dangling link) leaves its errno behind, which would look like a
      // readdir error once the directory ends.
      errno = 0;
    }
    // Kept before closedir can change it. After a read error `entries` still holds what was
    // gathered up to then.
    int e = errno;
    ::closedir(d);
    return e;
  }

  int SyncDirectory(const std::string& directory) override {
    int fd =
        ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int e = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;  // EINVAL: nothing to sync
    ::close(fd);
    return e;
  }

  int OpenHandle(const std::string& path, const OpenOptions& o, int& handle) override {
    int flags = O_CLOEXEC;
    switch (o.access) {
      case OpenOptions::Access::Read:
        flags |= O_RDONLY;
        break;
      case OpenOptions::Access::Write:
        flags |= O_WRONLY;
        break;
      case OpenOptions::Access::ReadWrite:
        flags |= O_RDWR;
        break;
    }
    if (o.create) flags |= O_CREAT;
    // O_EXCL has a defined meaning only together with O_CREAT, so `exclusive` alone is ignored.
    if (o.create && o.exclusive) flags |= O_EXCL;
    if (o.truncate) flags |= O_TRUNC;
    if (!o.followLinks) flags |= O_NOFOLLOW;
    // A pipe or device opened for reading must not make the open wait.
    if (o.regularOnly) flags |= O_NONBLOCK;
    int fd;
    do {
      fd = ::open(path.c_str(), flags, o.mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno;
    // The open descriptor is examined, not the path, so the check is about the very file that was
    // opened even if the name has changed hands since.
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
      int e = errno;
      ::close(fd);
      return e;
    }
    // A directory can be opened read-only without an error, so it is refused here whatever the
    // options say; other kinds are refused only with `regularOnly`.
    if (S_ISDIR(st.st_mode) || (o.regularOnly && !S_ISREG(st.st_mode))) {
      ::close(fd);
      return S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
    }
    // The flag was meant for the open alone; it is taken off again, the other status flags staying
    // as they are.
    if (o.regularOnly) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    handle = fd;
    return 0;
  }

  int ReadHandle(int fd, int64_t offset, void* buffer, std::size_t n, std::size_t& got) override {
    got = 0;
    auto* p = static_cast<char*>(buffer);
    // The system may deliver less than asked, so the loop goes on behind what it has: with n =
    // 10000 and 4096 bytes delivered, the next pread asks for 5904 bytes at offset + 4096. Thus a
    // short count without an error means the end of the file. After an error `got` still counts
    // the bytes read before it.
    while (got < n) {
      ssize_t r = offset < 0 ? ::read(fd, p + got, n - got)
                             : ::pread(fd, p + got, n - got, off_t(offset) + off_t(got));
      if (r < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      if (r == 0) break;
      got += std::size_t(r);
    }
    return 0;
  }

  int WriteHandle(int fd, int64_t offset, const void* data, std::size_t n,
                  std::size_t& done) override {
    done = 0;
    auto* p = static_cast<const char*>(data);
    while (done < n) {
      ssize_t r = offset < 0 ? ::write(fd, p + done, n - done)
                             : ::pwrite(fd, p + done, n - done, off_t(offset) + off_t(done));
      if (r < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      // A write that takes nothing and reports no error would keep this loop running forever, so
      // it is given out as a full disk.
      if (r == 0) return ENOSPC;
      done += std::size_t(r);
    }
    return 0;
  }

  int SyncHandle(int fd) override { return ::fsync(fd) == 0 ? 0 : errno; }

  int TruncateHandle(int fd, uint64_t size) override {
    return ::ftruncate(fd, off_t(size)) == 0 ? 0 : errno;
  }

  int ReserveHandle(int fd, uint64_t size) override {
    // fallocate rejects a length of 0 with EINVAL, though reserving nothing should succeed.
    if (size == 0) return 0;
    return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(size)) == 0 ? 0 : errno;
  }

  int InfoHandle(int fd, FileInfo& info) override {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return errno;
    info = InfoOf(st);
    return 0;
  }

  int AttributesHandle(int fd, const FileInfo& info) override {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return errno;
    // The owner first: a change of owner clears the set-id bits, which the
    // mode then puts back.
    if ((st.st_uid != info.owner || st.st_gid != info.group) &&
        ::fchown(fd, info.owner, info.group) != 0) {
      // Not allowed to give the file away; the group alone may still be ours
      // to set.
      if (st.st_gid != info.group) (void)::fchown(fd, uid_t(-1), info.group);
    }
    // Only the mode decides the result; an owner or group that could not be set is not reported.
    return ::fchmod(fd, mode_t(info.mode & 07777)) == 0 ? 0 : errno;
  }

  int LockHandle(int fd, bool exclusive, bool wait) override {
    const int operation = (exclusive ? LOCK_EX : LOCK_SH) | (wait ? 0 : LOCK_NB);
    int r;
    do {
      r = ::flock(fd, operation);
    } while (r != 0 && errno == EINTR);
    return r == 0 ? 0 : errno;
  }

  int MapHandle(int fd, uint64_t length, bool writable, void*& address) override {
    // mmap refuses an empty mapping. The second test matters where size_t is narrower than 64
    // bits: the cast below would cut the length and map too little.
    if (length == 0 || length > uint64_t(SIZE_MAX)) return EINVAL;
    const int protection = writable ? PROT_READ | PROT_WRITE : PROT_READ;
    void* p = ::mmap(nullptr, std::size_t(length), protection, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) return errno;
    address = p;
    return 0;
  }

  void UnmapMemory(const void* address, uint64_t length) override {
    ::munmap(const_cast<void*>(address), std::size_t(length));
  }

  int CloseHandle(int fd) override {
    // After EINTR the descriptor is gone on Linux; retrying could close
    // another file.
    return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
  }
};

}  // namespace

Files& SystemFiles() {
  // Made at the first call and shared by all callers, so the reference stays valid until the
  // program's static objects are destroyed.
  static SystemFileSystem files;
  return files;
}

std::string NativeDirectory(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // The root keeps its slash: "/x" gives "/", where cutting at the slash would leave an empty
  // text. "a/b/c" gives "a/b".
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

int ReadWholeFile(Files& files, const std::string& path, std::string& bytes, uint64_t limit) {
  bytes.clear();
  File f;
  if (int e = files.Open(path, OpenOptions::ForReading(), f)) return e;
  // Straight into the result, piece by piece (no buffer on the stack, whose
  // pages would stay with the process).
  constexpr std::size_t kPiece = 16384;
  for (;;) {
    const std::size_t had = bytes.size();
    bytes.resize(had + kPiece);
    std::size_t got = 0;
    int e = f.Read(bytes.data() + had, kPiece, got);
    // Cuts the piece back to what was really read, so no zero bytes from the resize remain at the
    // end.
    bytes.resize(had + (e ? 0 : got));
    if (e) {
      bytes.clear();
      return e;
    }
    // Tested after each piece, so a file of exactly `limit` bytes passes and memory runs over the
    // limit by one piece at most, even when the file grows while it is read.
    if (bytes.size() > limit) {
      bytes.clear();
      return EFBIG;
    }
    // Read comes up short only at the end. A file of 16484 bytes takes a full piece, then 100
    // bytes, and stops without another read.
    if (got < kPiece) break;
  }
  return f.Close();
}

int CreateFresh(Files& files, const std::string& path, unsigned mode, File& file) {
  int e = files.Open(path, OpenOptions::NewFile(mode), file);
  // Success and all errors but "the name is taken" go straight back; only that case is worth
  // clearing the name for.
  if (e != EEXIST) return e;
  FileInfo there;
  // Links are not followed here, so a link to a directory counts as a link and is removed, while a
  // real directory is left alone.
  if (files.Stat(path, there, false) == 0 && there.Directory()) return EEXIST;
  if (files.Remove(path) != 0) return EEXIST;
  // Still exclusive: if something takes the name between the removal and this open, the result is
  // EEXIST and that file is not overwritten.
  return files.Open(path, OpenOptions::NewFile(mode), file);
}

int CopyNewFile(Files& files, const std::string& from, const std::string& to) {
  File in, out;
  FileInfo info;
  int e = files.Open(from, OpenOptions::ForReading(), in);
  if (e == 0) e = in.Info(info);
  if (e != 0) return e;
  // Readable by the owner alone while it is being filled; the mode of `from` comes at the end,
  // once the content is complete.
  e = files.Open(to, OpenOptions::NewFile(0600), out);
  // Leaves without removing `to`: with EEXIST it is somebody's existing file, not a copy begun
  // here.
  if (e != 0) return e;
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    std::size_t got = 0;
    e = in.Read(buffer.data(), buffer.size(), got);
    if (e != 0 || got == 0) break;
    e = out.Write(std::string_view(buffer.data(), got));
    if (e != 0) break;
  }
  if (e == 0) e = out.TakeAttributes(info);
  // Closed even after an error, before the removal. The first error is the one returned; a close
  // error counts only if all went well until then.
  const int closed = out.Close();
  if (e == 0) e = closed;
  if (e != 0) files.Remove(to);
  return e;
}

int ReplaceFile(Files& files, const std::string& path, std::string_view bytes) {
  std::string target = path;
  FileInfo old;
  bool hadFile = false;
  // No link is followed, so `old` describes the name itself. If Stat fails, the name is treated as
  // new.
  if (files.Stat(path, old, false) == 0) {
    // The user's own link to a file of theirs is followed (settings kept in
    // a dotfiles folder); a link someone else placed is replaced, not
    // followed.
    if (old.kind == FileInfo::Kind::Link && old.owner == unsigned(::geteuid())) {
      std::string resolved;
      FileInfo pointed;
      if (files.RealPath(path, resolved) == 0 && files.Stat(resolved, pointed) == 0 &&
          pointed.Regular()) {
        target = resolved;
        old = pointed;
      }
    }
    // False for a link that is not followed, whose own mode and owner must not pass to the new
    // file; it then gets the attributes of a fresh one.
    hadFile = old.Regular();
  }
  // Built from the resolved target, so the temporary file lies in the same directory as the file
  // it replaces; rename works only within one file system.
  const std::string temporary = target + ".$$S";
  File f;
  int e = CreateFresh(files, temporary, 0600, f);
  if (e) return e;
  FileInfo attributes;
  if (hadFile) {
    attributes = old;
  } else {
    // A new file gets what an ordinary creation would give it.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // With a mask of 022 this gives 0644.
    attributes.mode = 0666 & ~unsigned(mask);
    attributes.owner = unsigned(::geteuid());
    attributes.group = unsigned(::getegid());
  }
  if (!e) e = f.Write(bytes);
  if (!e) e = f.TakeAttributes(attributes);
  // Before the rename: otherwise, after a crash, the name could stand for a file whose content had
  // not reached the disk.
  if (!e) e = f.Sync();
  if (int c = f.Close(); !e) e = c;
  if (!e) e = files.Rename(temporary, target);
  if (e) {
    // The old file has not been touched up to here, so dropping the temporary one restores the
    // earlier state.
    files.Remove(temporary);
    return e;
  }
  // The new content already stands under the name, so a failure here does not change the result.
  files.SyncDirectory(NativeDirectory(target));
  return 0;
}

// --- FileReader ------------------------------------------------------------------

bool FileReader::Fill() {
  // Bytes held in memory start with `atEnd_` set, so for them no file is ever read.
  if (atEnd_ || error_) return false;
  std::size_t got = 0;
  if (at_) {
    error_ = file_.ReadAt(*at_, buffer_, sizeof buffer_, got);
    *at_ += got;
  } else {
    error_ = file_.Read(buffer_, sizeof buffer_, got);
  }
  data_ = buffer_;
  begin_ = 0;
  end_ = got;
  // A short read means the end or an error, so no further read is tried. Bytes that arrived before
  // an error are still served; the -1 follows after them. A file of exactly 8192 bytes needs a
  // second, empty read to find its end.
  if (got < sizeof buffer_) atEnd_ = true;
  return got > 0;
}

int FileReader::Next() {
  if (begin_ == end_ && !Fill()) return -1;
  ++position_;
  // Through unsigned char, so that byte 0xFF comes out as 255 and not as the -1 of the end.
  return static_cast<unsigned char>(data_[begin_++]);
}

int FileReader::Peek() {
  if (begin_ == end_ && !Fill()) return -1;
  return static_cast<unsigned char>(data_[begin_]);
}

int FileReader::TakeLine(std::string& out, std::size_t limit) {
  // `limit` counts what `out` already held, so a full `out` returns 0 without reading. A line
  // longer than the buffered rest goes round again after a refill.
  while (out.size() < limit) {
    if (begin_ == end_ && !Fill()) return -1;
    const char* from = data_ + begin_;
    const char* to = from + std::min(end_ - begin_, limit - out.size());
    // The line end first (a text has one every few dozen bytes), then
    // whether an LF or a Ctrl-Z comes before it.
    const char* stop = to;
    for (char c : {'\r', '\n', char(26)})
      if (const void* p = std::memchr(from, c, std::size_t(stop - from)))
        stop = static_cast<const char*>(p);
    out.append(from, stop);
    begin_ += std::size_t(stop - from);
    position_ += uint64_t(stop - from);
    // If no stop byte was found, the buffer ran out or the limit was reached, and the loop
    // condition tells which. With limit 2 and "ab" before a CR the result is 0; the CR is reported
    // by the next call that has room.
    if (stop != to) return static_cast<unsigned char>(*stop);
  }
  return 0;
}

}  // namespace platform
