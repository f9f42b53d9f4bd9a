#pragma once
// Documents on disk. The text file: one document line per file line, trailing
// blanks removed, the paragraph mark (255) directly before CR LF on a line
// that ends a paragraph; a Ctrl-Z ends the file; lines over 140 characters
// are cut. The export file (".ASC"): each paragraph one line ending in the
// mark, CR, LF; leading and trailing blanks removed (inner runs too with
// automatic justification).
#include <string>
#include <vector>

#include "editor/editor.h"

namespace editor {

enum class FileFormat { Text, Export };

// Load text with the "Text laden" prompt (wildcards through the file box).
void LoadTextWithPrompt(Editor& ed);
// Load text without a prompt; a file that cannot be opened leaves the text
// as it was and still names the document.
void LoadText(Editor& ed, const std::string& name);
// ^K R: a file inserted before the cursor line as a block.
void LoadBlock(Editor& ed);
// Writes lines first..last; false when nothing was written.
bool SaveText(Editor& ed, bool prompt, int first, int last, FileFormat format);
void SaveAll(Editor& ed);
// Asks to save a changed text; saves on "Ja".
void UnsavedChangesWarning(Editor& ed);

// The file formats on their own.
struct ReadResult {
  std::vector<std::string> lines;  // cut to 140, trailing blanks kept
  std::vector<int> lengths;        // each line's length before cutting
  bool complete = true;            // false: the file has more than maxLines
};
ReadResult ReadTextFile(std::FILE* f, int maxLines);
std::string TextFileLine(const std::string& line);  // with CR LF
std::string ExportFileLine(const std::string& line, bool squeeze);

// Where a document's recovery copy goes (beside it, never over it or an
// older copy): "NAME.R01", ".R02", ...
std::string RecoveryName(const std::string& document);
// The recovery copies that exist for a document.
std::vector<std::string> RecoveryFiles(const std::string& document);
// Writes the text to its recovery file; the name used, "" when it failed.
std::string WriteRecoveryFile(Editor& ed);

}  // namespace editor
