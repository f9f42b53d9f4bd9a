#pragma once
// A fresh scratch directory (mkdtemp: a name no other test run has), removed
// with everything in it when the helper goes. By default it is the current
// directory for the helper's lifetime; the one before is current again
// afterwards.
#include <filesystem>
#include <string>

namespace test {

class TempDirectory {
 public:
  enum Mode {
    kEnter,  // made the current directory
    kAside,  // only made (a child process's directory, a server's root)
  };
  // In `parent`, the system's temporary directory when empty.
  explicit TempDirectory(Mode mode = kEnter, const std::filesystem::path& parent = {});
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string Read(const std::string& name) const;  // "" when missing
  void Write(const std::string& name, const std::string& bytes) const;
  bool Exists(const std::string& name) const;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;  // empty when not entered
};

}  // namespace test
