#pragma once
// The help texts' source form and the help file "RA-ZODO.HLP" (format in
// ui/help_file.h).
//
// A source file is UTF-8 text with one line per record of the help file:
//   "* 5 3 note"   a topic marker (menu 5, item 3; the note is for readers)
//   ".Title"       the window title of the topic
//   anything else  a line of help text (an empty line is an empty line)
// Dumping a help file gives the same form back, so a source compiled and
// dumped again is the source.
//
// The compiler refuses, naming file and line: bytes that are not UTF-8, a
// character code page 437 lacks (a tab is one), a line longer than 50
// characters, a marker whose key is not two right-aligned numbers 0..99 (or
// is "* 0 0", the start of the file), a key used twice, a second title or
// one after text lines, a title longer than the window frame shows (36
// characters), and a topic of more than 99 text lines.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace hilfwerk {

struct Problem {
  std::string file;
  int line = 0;
  std::string message;  // German
};

class Compiler {
 public:
  // Adds the lines of one source file; a CR before a line end is dropped.
  void Add(std::string_view fileName, std::string_view utf8);
  // The help file of everything added (valid only without problems).
  const std::string& Output() const { return output_; }
  const std::vector<Problem>& Problems() const { return problems_; }

 private:
  void Line(std::string_view fileName, int number, std::string_view utf8);
  void Report(std::string_view fileName, int number, std::string message);

  std::string output_;
  std::vector<Problem> problems_;
  // Where each key was defined, for a key used twice.
  std::map<std::string, std::string> keys_;
  // The topic being read.
  std::string topicKey_;
  int textLines_ = 0;
  bool titled_ = false;
};

// The help file as source text. `problem` is set (German) when the file does
// not end on a record boundary; the whole records are dumped all the same.
std::string Dump(std::string_view helpFile, std::string& problem);

}  // namespace hilfwerk
