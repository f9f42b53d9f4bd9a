/*
 * Locates files through the path of the running executable and directories fixed at compile time.
 * ModulePath turns the result of ProgramDirectory back into a native path, which stat needs.
 */
#include "platform/install_dirs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/cp437.h"
#include "platform/dos_names.h"

#ifndef RAZODO_DATA_DIR
#define RAZODO_DATA_DIR "/usr/local/share/ra-zodo"
#endif
#ifndef RAZODO_MODULE_DIR
#define RAZODO_MODULE_DIR "/usr/local/lib/ra-zodo"
#endif
#ifndef RAZODO_BUILD_DIR
#define RAZODO_BUILD_DIR ""
#endif

namespace platform {

std::string ProgramDirectory() {
  std::vector<char> buf(4096);
  ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return "";
  // readlink writes no terminating zero, so the length comes from n.
  std::string path(buf.data(), std::size_t(n));
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  // "/opt/x/prog" is cut to "/opt/x", but "/prog" keeps its slash and gives "/".
  return NameFromNative(path.substr(0, slash == 0 ? 1 : slash));
}

std::string InstalledDataDirectory() {
  return NameFromNative(RAZODO_DATA_DIR);
}

std::string ModulePath(const std::string& file) {
  const std::string program = ProgramDirectory();
  for (std::string dir : {program.empty() ? std::string() : NativePath(program),
                          std::string(RAZODO_MODULE_DIR), std::string(RAZODO_BUILD_DIR)}) {
    // An empty directory would otherwise make the path "/" + file, a lookup in the root.
    if (dir.empty()) continue;
    const std::string path = dir + "/" + file;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return path;
  }
  return "";
}

}  // namespace platform
