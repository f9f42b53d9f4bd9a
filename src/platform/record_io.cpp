#include "platform/record_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/dos_names.h"

namespace platform {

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

RecordIo::~RecordIo() {
  Abandon();
}

namespace {

int OpenWith(const std::string& native, int flags, int& fd, uint64_t& size) {
  int f;
  do {
    f = ::open(native.c_str(), flags | O_CLOEXEC, 0644);
  } while (f < 0 && errno == EINTR);
  if (f < 0) return DosErrorCode(errno);
  struct stat st {};
  if (::fstat(f, &st) != 0) {
    int code = DosErrorCode(errno);
    ::close(f);
    return code;
  }
  if (S_ISDIR(st.st_mode)) {
    ::close(f);
    return 5;
  }
  fd = f;
  size = uint64_t(st.st_size);
  return 0;
}

}  // namespace

int RecordIo::Create(std::string_view name) {
  Abandon();
  int code = OpenWith(NativePath(name), O_RDWR | O_CREAT | O_TRUNC, fd_, size_);
  return code == 2 ? 3 : code;  // a create fails on the path, never on the file
}

int RecordIo::Open(std::string_view name) {
  Abandon();
  return OpenWith(NativePath(name), O_RDWR, fd_, size_);
}

int RecordIo::OpenReadOnly(std::string_view name) {
  Abandon();
  return OpenWith(NativePath(name), O_RDONLY, fd_, size_);
}

int RecordIo::Lock(bool exclusive, bool wait) {
  if (fd_ < 0) return 6;
  const int operation = (exclusive ? LOCK_EX : LOCK_SH) | (wait ? 0 : LOCK_NB);
  int r;
  do {
    r = ::flock(fd_, operation);
  } while (r != 0 && errno == EINTR);
  if (r == 0) return 0;
  return errno == EWOULDBLOCK ? kLocked : DosErrorCode(errno);
}

int RecordIo::Close() {
  if (fd_ < 0) return 6;
  int r = ::close(fd_);
  fd_ = -1;
  size_ = 0;
  return r == 0 || errno == EINTR ? 0 : DosErrorCode(errno);
}

void RecordIo::Abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
}

std::size_t RecordIo::ReadAt(uint64_t offset, void* buffer, std::size_t n, int& code) {
  code = 0;
  if (fd_ < 0) {
    code = 6;
    return 0;
  }
  auto* p = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < n) {
    ssize_t r = ::pread(fd_, p + done, n - done, off_t(offset + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      code = DosErrorCode(errno);
      break;
    }
    if (r == 0) break;
    done += std::size_t(r);
  }
  return done;
}

std::size_t RecordIo::WriteAt(uint64_t offset, const void* buffer, std::size_t n, int& code) {
  code = 0;
  if (fd_ < 0) {
    code = 6;
    return 0;
  }
  const uint64_t sizeBefore = size_;
  auto* p = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < n) {
    ssize_t r = ::pwrite(fd_, p + done, n - done, off_t(offset + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      code = DosErrorCode(errno);
      break;
    }
    if (r == 0) {
      code = 101;
      break;
    }
    done += std::size_t(r);
  }
  if (done == n) {
    if (offset + n > size_) size_ = offset + n;
    return n;
  }
  if (code == 0) code = 101;
  if (offset + done > sizeBefore) {
    // Take back the part that lengthened the file: the end of the file keeps
    // whole records only.
    if (::ftruncate(fd_, off_t(sizeBefore)) != 0) size_ = offset + done;
  }
  return done;
}

int RecordIo::Truncate(uint64_t size) {
  if (fd_ < 0) return 6;
  if (size >= size_) return 0;
  if (::ftruncate(fd_, off_t(size)) != 0) return DosErrorCode(errno);
  size_ = size;
  return 0;
}

}  // namespace platform
