#include "platform/install_dirs.h"

#include <unistd.h>

#include <vector>

#include "platform/cp437.h"

#ifndef RAZODO_DATA_DIR
#define RAZODO_DATA_DIR "/usr/local/share/ra-zodo"
#endif

namespace platform {

std::string ProgramDirectory() {
  std::vector<char> buf(4096);
  ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return "";
  std::string path(buf.data(), std::size_t(n));
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return NameFromNative(path.substr(0, slash == 0 ? 1 : slash));
}

std::string InstalledDataDirectory() {
  return NameFromNative(RAZODO_DATA_DIR);
}

}  // namespace platform
