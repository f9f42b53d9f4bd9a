#pragma once
// Where the program's own files (the help file, model drivers) are kept
// apart from the user's: beside the running executable, and in the data
// directory of an installation. Names are program names (CP437, "/").
#include <string>
#include <vector>

namespace platform {

// The directory of the running executable; empty when it cannot be found.
std::string ProgramDirectory();
// The data directories of an installation, most likely first: the one the
// program was built for, and "share/ra-zodo" beside the executable's "bin"
// (an installation moved to another prefix).
std::vector<std::string> InstalledDataDirectories();

}  // namespace platform
