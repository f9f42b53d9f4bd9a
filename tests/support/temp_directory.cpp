#include "support/temp_directory.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace test {

namespace fs = std::filesystem;

namespace {

// A test may have taken write or search rights away from a directory in the
// tree; the owner gets them back so that everything can go.
void GrantOwner(const fs::path& directory) {
  std::error_code ec;
  fs::permissions(directory, fs::perms::owner_all, fs::perm_options::add, ec);
  for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_directory(ec) && !it->is_symlink(ec)) GrantOwner(it->path());
}

}  // namespace

TempDirectory::TempDirectory(Mode mode, const fs::path& parent) {
  std::string pattern =
      ((parent.empty() ? fs::temp_directory_path() : parent) / "ra-zodo-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("no scratch directory: mkdtemp " + pattern);
  path_ = pattern;
  // mkdtemp makes it the owner's alone; a check run as another user
  // (support/other_user.h) or a server's user must be able to enter it.
  fs::permissions(path_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  if (mode == kEnter) {
    previous_ = fs::current_path();
    fs::current_path(path_);
  }
}

TempDirectory::~TempDirectory() {
  std::error_code ec;
  if (!previous_.empty()) fs::current_path(previous_, ec);
  GrantOwner(path_);
  fs::remove_all(path_, ec);
}

std::string TempDirectory::Read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void TempDirectory::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream(path_ / name, std::ios::binary | std::ios::trunc) << bytes;
}

bool TempDirectory::Exists(const std::string& name) const {
  std::error_code ec;
  return fs::exists(path_ / name, ec);
}

}  // namespace test
