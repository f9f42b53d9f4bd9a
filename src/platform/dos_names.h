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
#include <vector>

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

// A readable file (not a directory) has the name.
bool FileExists(std::string_view name);
// Anything has the name: also a file the user may not read, a directory, a
// device, or a link (a dangling one too).
bool PathExists(std::string_view name);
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
// Where a document's backup goes: WithoutExtension(name) + ".BAK", spelt as
// an existing backup of that name is; "" when the file's own name contains
// ".BAK" (any case), which gets no backup of itself.
std::string BackupName(std::string_view name);
// The other spellings of a name in its directory (native paths of regular
// files): DOS had one backup "BRIEF.BAK", so "brief.bak" beside it is an
// older backup too.
std::vector<std::string> OtherSpellings(std::string_view name);
// For each of `names` (without directories) the name in `directory` as
// ResolveName finds it (the exact spelling when it exists, else the first
// case-insensitive match in byte order), "" when there is none: one scan of
// the directory however many names are asked for, so that looking for many
// names costs the same in a directory of 20 000 files as one lookup.
std::vector<std::string> FindInDirectory(std::string_view directory,
                                         const std::vector<std::string>& names);
uint64_t FileSize(std::string_view name);

// Current directory as a program name (CP437), without a trailing "/"
// except for the root.
std::string CurrentDirectory();
bool ChangeDirectory(std::string_view name);

}  // namespace platform
