#pragma once
// The forms a document has on disk. The program's own form is CP437 with CR LF
// line ends and the paragraph mark (255) before the line end of a paragraph's
// last line. A text of a Linux system is UTF-8 and ends its lines with LF
// alone; its paragraphs are blocks of lines between empty lines. Such a text
// is turned into the program's own form for editing, and a document is
// written back in the form it was loaded in.
#include <string>
#include <string_view>

namespace editor {

struct TextForm {
  bool utf8 = false;  // else CP437
  bool lf = false;    // line ends LF alone, else CR LF
  bool bom = false;   // UTF-8 beginning with a byte order mark
  // Paragraphs are blocks of lines between empty lines: no byte 255 in the
  // file; loading marks the last line of each block.
  bool blankLineParagraphs = false;
  bool operator==(const TextForm&) const = default;

  static TextForm Dos() { return {}; }
  static TextForm Linux() { return {true, true, false, true}; }
};

// The form of a file's bytes (up to a Ctrl-Z, which ends a text). UTF-8 when
// the bytes are UTF-8 and hold characters beyond ASCII or end their lines
// with LF; LF when the first line end is LF alone. A file without a line end
// takes the line end of `fallback` (the form of new documents).
TextForm DetectTextForm(std::string_view bytes, const TextForm& fallback);

// DetectTextForm over a file taken in pieces from its start. A file in the
// program's own form is known as soon as its first line end (CR) and a byte
// sequence UTF-8 cannot hold (or a paragraph mark) have been seen, which a
// German text shows in its first lines: the rest need not be looked at.
class TextFormProbe {
 public:
  explicit TextFormProbe(const TextForm& fallback) : fallback_(fallback) {}
  // The next bytes of the file; false once the form is settled.
  bool Feed(std::string_view bytes);
  // The form, from what was fed (all of the file, unless Feed said settled).
  TextForm Form() const;

 private:
  bool Settled() const;
  TextForm fallback_;
  std::string head_;   // the first bytes (a byte order mark)
  std::string carry_;  // the start of a UTF-8 sequence the next piece completes
  bool lineEnd_ = false, lf_ = false;
  bool mark_ = false, beyondAscii_ = false, utf8_ = true;
  bool ended_ = false;  // a Ctrl-Z ended the text
};

// A text in the program's own form.
struct DecodedText {
  std::string text;          // CP437, CR LF line ends, paragraph marks set
  int missing = 0;           // characters CP437 lacks, now the stand-in
  int firstMissingLine = 0;  // the file line that holds the first of them
};
DecodedText DecodeText(std::string_view bytes, const TextForm& form);

// A decoded text of paragraphs between empty lines with each paragraph on
// one line (its lines joined by a blank), as a DTP text has them.
std::string JoinParagraphLines(std::string_view decoded);

// One document line (CP437, trailing blanks removed) as a file line of the
// form, with its line end.
std::string EncodeLine(std::string_view line, const TextForm& form);
// What a file of the form begins with (the byte order mark).
std::string FileStart(const TextForm& form);

// What a character CP437 lacks becomes: "¿", as in a paste.
constexpr char kStandIn = '\xA8';
// The CP437 byte a Unicode character is kept as in a UTF-8 document, when
// the code page has one that is written back as that character: the marks
// and symbols that CP437 shows for its control bytes (other than ¶ and §)
// and the blank of byte 255 (the paragraph mark) are not.
bool CharFromUnicode(char32_t c, char& out);

// The form for documents started new, from the settings file
// (kTextSettingsFile: "NEWTEXT = utf-8" or "cp437", "#" begins a comment).
// Lines that are not understood are named in `problems`.
constexpr const char* kTextSettingsFile = "RA-ZODO.LINUX";
TextForm ParseTextSettings(std::string_view text, std::string& problems);

// The short name of a form for the status line ("" for the program's own).
std::string FormLabel(const TextForm& form);

}  // namespace editor
