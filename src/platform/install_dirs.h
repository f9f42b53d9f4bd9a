#pragma once
// Where the program's own files lie besides the current directory: the
// directory of the running executable (the model drivers are built beside
// it) and the data directory it was installed with.
#include <string>

namespace platform {

// The directory of the running executable as a program name, without a
// trailing "/"; empty when it cannot be found.
std::string ProgramDirectory();
// The installed data directory (e.g. /usr/local/share/ra-zodo).
std::string InstalledDataDirectory();
// The native path of a loadable module of the program (e.g. "ra-zodo-pdf.so"):
// beside the running program, else in the installed library directory, else
// in the build tree (where the test programs run); empty when in none.
std::string ModulePath(const std::string& file);

}  // namespace platform
