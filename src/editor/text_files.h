#pragma once
// Documents on disk. The text file: one document line per file line, trailing
// blanks removed, the paragraph mark (255) directly before CR LF on a line
// that ends a paragraph; a Ctrl-Z ends the file. The export file (".ASC"):
// each paragraph one line ending in the mark, CR, LF; leading and trailing
// blanks removed (inner runs too with automatic justification).
//
// Reading never drops text: a file line longer than 140 characters is
// wrapped onto the following lines (at its last blank before the limit),
// and a paragraph mark inside a file line ends the document line there.
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor.h"
#include "editor/text_form.h"
#include "platform/files.h"

namespace editor {

enum class FileFormat { Text, Export };

// Load text with the "Text laden" prompt (wildcards through the file box).
void LoadTextWithPrompt(Editor& ed);
// Load text without a prompt; a file that cannot be opened leaves the text
// as it was and still names the document.
void LoadText(Editor& ed, const std::string& name);
// ^K R: a file inserted before the cursor line as a block.
void LoadBlock(Editor& ed);
// Text pasted in the terminal (UTF-8), inserted as ^K R inserts a file
// holding it, whatever the insert/overwrite mode. Characters the character
// set lacks are inserted as "¿" and reported once.
void PasteText(Editor& ed, const std::string& utf8);
// Writes lines first..last; false when the file was not written (the user
// has been told why and what the disk holds).
bool SaveText(Editor& ed, bool prompt, int first, int last, FileFormat format);
bool SaveAll(Editor& ed);
// Writes lines first..last to the file `name` (with its backup, as a save
// does) without renaming the document; false when it was not written (the
// user has been told why).
bool WriteTextFile(Editor& ed, const std::string& name, int first, int last, FileFormat format);
// Asks to save a changed text. True when the caller may go on and drop the
// text: it was unchanged, saved, or the answer was "Nein". False after
// "Zurück" (Esc) and after a save that failed.
bool UnsavedChangesWarning(Editor& ed);

// A file read whole from its start (up to kLongestTextFile bytes), in the
// program's own form.
struct ReadText {
  TextForm form;         // the form the file has
  DecodedText decoded;   // its text as the program keeps it
  bool complete = true;  // false: a read failed or the file is longer still
  int error = 0;         // the errno of a read that failed
};
constexpr std::size_t kLongestTextFile = std::size_t(16) << 20;
// `fallback`: the form of a file without line ends (see DetectTextForm);
// `known`: the form when ProbeTextForm has found it already.
ReadText ReadWholeText(platform::File& file, const TextForm& fallback,
                       std::optional<TextForm> known = std::nullopt);
// The form of a file (as DetectTextForm), reading from its start only as far
// as needed.
TextForm ProbeTextForm(platform::File& file, const TextForm& fallback);

// Tells the user of characters CP437 lacks that a text held: how many, and
// the line of the first; `heading` names the text.
void TellMissing(Editor& ed, const std::string& heading, int missing, int line,
                 const std::string& more = "");

// Document lines from a text file, one at a time.
class TextFileReader {
 public:
  explicit TextFileReader(platform::FileReader& in) : in_(in) {}
  // The next line (at most 140 characters, trailing blanks kept); false at
  // the end of the text (the end of the file or a Ctrl-Z).
  bool Next(std::string& line);
  // The length of the file line the last line came from, as far as it
  // counts for the right margin (141 for a line that was wrapped).
  int Length() const { return length_; }
  // File lines that were longer than 140 characters and were wrapped.
  int Wrapped() const { return wrapped_; }
  // 0, or the errno of a read that failed (the text is then incomplete).
  int Error() const { return in_.Error(); }
  // The number (from 1) of the line given out first from file line
  // `fileLine`, once that line has been read; 0 before.
  void Watch(int fileLine) { watched_ = fileLine; }
  int WatchedLine() const { return watchedLine_; }

 private:
  platform::FileReader& in_;
  std::string raw_;                  // the file line read last
  std::deque<std::string> pending_;  // its document lines, when more than one
  int length_ = 0;
  int wrapped_ = 0;
  int fileLines_ = 0, linesGiven_ = 0;
  int watched_ = 0, watchedLine_ = 0;
};

// A file line as document lines: split after each paragraph mark, and
// wrapped where longer than 140 characters (`wrapped` then set). Trailing
// blanks are removed.
std::vector<std::string> WrapFileLine(std::string_view raw, bool& wrapped);
// A file line longer than this (a file without line ends) is taken in parts.
constexpr std::size_t kLongestFileLine = 64 * 1024;

// The file formats on their own.
struct ReadResult {
  std::vector<std::string> lines;  // at most 140 characters, trailing blanks kept
  std::vector<int> lengths;        // TextFileReader::Length of each
  bool complete = true;            // false: more than maxLines, or a read error
  int wrapped = 0;
};
ReadResult ReadTextFile(platform::FileReader& in, int maxLines);
// Lines first..last of the document as a text file of the document's form.
std::string TextFileBytes(Editor& ed, int first, int last);
std::string ExportFileLine(const std::string& line, bool squeeze);

// The recovery copies of a document's unsaved text ("NAME.R01" .. ".R99"
// beside it) that exist, in number order.
std::vector<std::string> RecoveryFiles(const std::string& document);
// The copy written last (by time), "" when there is none.
std::string NewestRecoveryFile(Editor& ed, const std::string& document);
// Writes the text to a new recovery copy: mode 0600, never over a file or
// through a link (a number taken, a dangling link too, gives the next one),
// complete and synced before its name is returned. A copy that could not be
// written whole is removed. The name, or "" when none could be written.
// `as`: a name to number the copy after instead of the document's (a copy
// put elsewhere when the document's directory takes no file).
std::string WriteRecoveryFile(Editor& ed, const std::string& as = "");

}  // namespace editor
