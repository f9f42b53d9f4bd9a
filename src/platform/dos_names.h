#pragma once
// DOS file names on a case-sensitive file system. The program keeps names as
// CP437 texts with "/" between directories (where DOS had "\"). A name the
// user types is looked up exactly first, then case-insensitively in its
// directory, so that "brief.txt" opens BRIEF.TXT. New names are formed as the
// program forms them (upper-cased), but the case of directories and of
// existing files is never changed.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// A name without directories is cut to this length (the DOS limit). A path
// with directories is kept whole: the directory the program stands in may lie
// deeper than DOS allowed, and a cut path would name another file.
constexpr std::size_t kMaxFileName = 79;

// The on-disk spelling of a name: every component that exists (exactly or
// case-insensitively) as it is on disk, the rest as given.
std::string ResolveName(std::string_view name);
// The native (UTF-8) path to hand to the system for a program name.
std::string NativePath(std::string_view name);

bool FileExists(std::string_view name);
bool DirectoryExists(std::string_view name);
// The name without its extension: searching back from the end to the last
// "/", the part before a "." met on the way; else the whole name.
std::string WithoutExtension(std::string_view name);
std::string FileNamePart(std::string_view path);
std::string DirectoryPart(std::string_view path);
// A name without "/" gets the current directory in front; a new file's name
// is upper-cased, an existing one keeps its spelling on disk.
std::string MakeFullPath(std::string_view name);
void DeleteFile(std::string_view name);
// The existing file renamed to WithoutExtension(name) + ".BAK" (an older
// backup in any spelling of that name deleted first), unless the file's own
// name contains ".BAK" (any case). False when the file existed and could not
// be renamed; it then keeps its name. Nothing to do counts as success.
bool MakeBackup(std::string_view name);
uint64_t FileSize(std::string_view name);
// The whole content of a file; false (and `bytes` empty) when it cannot be
// read (missing, a directory, no permission).
bool ReadFileBytes(std::string_view name, std::string& bytes);
// Creates or replaces a file; false when it could not be written completely.
bool WriteFileBytes(std::string_view name, std::string_view bytes);

// Current directory as a program name (CP437), without a trailing "/"
// except for the root.
std::string CurrentDirectory();
bool ChangeDirectory(std::string_view name);

}  // namespace platform
