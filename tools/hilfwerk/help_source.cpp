/*
 * Translates help texts between their UTF-8 source and the fixed-size records of the help file.
 * Add cuts a source into lines, and Line converts each to code page 437, checks it against the
 * topic being read and appends one record. The topic state carries over from line to line and from
 * one Add to the next, so the order of the files matters. A refused line is reported and adds no
 * record, but reading goes on, so one run can collect several problems. Dump works the other way
 * and needs no compiler.
 */
#include "help_source.h"

#include <cstdio>
#include <optional>

#include "platform/cp437.h"
#include "platform/utf8.h"
#include "ui/frame_window.h"
#include "ui/help_file.h"

namespace hilfwerk {

namespace help = ui::help;

namespace {

std::string CodePointName(char32_t c) {
  std::string name = platform::CodePointName(c);
  // Control characters are named by their code alone, as they would garble the message.
  if (c >= 0x20 && c != 0x7F) {
    name += " \"";
    platform::AppendUtf8(name, c);
    name += '"';
  }
  return name;
}

// The window title is "M/ " + title + " ", at most ui::FrameWindow::kMaxTitle
// characters.
constexpr int kMaxTitle = ui::FrameWindow::kMaxTitle - 4;

// The title's characters as shown: without the "." and a byte 255 at the end.
int TitleLength(std::string_view line) {
  // The line must not be empty, since back() needs a character; a title line has at least its ".".
  // ".Title" gives 6 - 1 = 5.
  int n = int(line.size()) - 1;
  if (line.back() == '\xFF') --n;
  return n;
}

}  // namespace

void Compiler::Report(std::string_view fileName, int number, std::string message) {
  problems_.push_back({std::string(fileName), number, std::move(message)});
}

void Compiler::Add(std::string_view fileName, std::string_view utf8) {
  int number = 0;
  std::size_t start = 0;
  // A newline at the very end starts no further line, while an empty line in between is passed on
  // and becomes a record.
  while (start < utf8.size()) {
    std::size_t end = utf8.find('\n', start);
    if (end == std::string_view::npos) end = utf8.size();
    std::string_view line = utf8.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    Line(fileName, ++number, line);
    start = end + 1;
  }
}

void Compiler::Line(std::string_view fileName, int number, std::string_view utf8) {
  const std::string where = std::string(fileName) + ":" + std::to_string(number);
  std::string cp437;
  for (std::size_t i = 0; i < utf8.size();) {
    // NextUtf8 moves i on, so the loop has no step of its own. The first bad character ends the
    // work on this line.
    const std::optional<char32_t> c = platform::NextUtf8(utf8, i);
    if (!c) return Report(fileName, number, "kein gültiges UTF-8");
    const std::optional<uint8_t> b = platform::UnicodeToCp437(*c);
    if (!b)
      return Report(fileName, number,
                    "das Zeichen " + CodePointName(*c) + " gibt es in Codepage 437 nicht");
    cp437 += char(*b);
  }
  // Counted after the conversion, so an umlaut is one character here although it takes two bytes
  // in UTF-8.
  if (cp437.size() > help::kLineLength)
    return Report(fileName, number,
                  "die Zeile hat " + std::to_string(cp437.size()) + " Zeichen, erlaubt sind " +
                      std::to_string(help::kLineLength));

  switch (help::KindOf(cp437)) {
    case help::Kind::Marker: {
      // Leaves out the note behind the key, so two markers that differ only in their notes count
      // as the same topic.
      const std::string key = cp437.substr(0, help::kKeyLength);
      if (!help::IsWellFormedKey(key))
        return Report(fileName, number,
                      "eine Themenmarke ist \"*\" mit zwei rechtsbündigen Zahlen 0..99, "
                      "z. B. \"* 5 3\" oder \"*1012\" (eine Textzeile, die mit \"*\" "
                      "beginnt, braucht eine Leerstelle davor)");
      if (key == help::TopicKey(0, 0))
        return Report(fileName, number,
                      "\"* 0 0\" steht für den Anfang der Datei und ist keine Themenmarke");
      // emplace keeps an existing entry, so the message names the place where the key was first
      // defined.
      if (auto [it, added] = keys_.emplace(key, where); !added)
        return Report(fileName, number, "das Thema \"" + key + "\" steht schon in " + it->second);
      // A new topic begins only after the checks above; lines behind a refused marker still count
      // for the topic before it.
      topicKey_ = key;
      textLines_ = 0;
      titled_ = false;
      break;
    }
    case help::Kind::Title:
      if (titled_) return Report(fileName, number, "das Thema hat schon einen Titel");
      if (textLines_ > 0)
        return Report(fileName, number,
                      "der Titel muss vor dem Text stehen (eine Textzeile, die mit \".\" "
                      "beginnt, braucht eine Leerstelle davor)");
      if (TitleLength(cp437) > kMaxTitle)
        return Report(fileName, number,
                      "der Titel hat " + std::to_string(TitleLength(cp437)) +
                          " Zeichen, der Fensterrahmen zeigt höchstens " +
                          std::to_string(kMaxTitle));
      titled_ = true;
      break;
    case help::Kind::Text:
      if (++textLines_ == help::kMaxLines + 1)
        return Report(fileName, number,
                      "das Thema \"" +
                          (topicKey_.empty() ? std::string("Dateianfang") : topicKey_) +
                          "\" hat mehr als " + std::to_string(help::kMaxLines) + " Zeilen");
      break;
  }
  const help::Record r = help::Encode(cp437);
  output_.append(reinterpret_cast<const char*>(r.data()), r.size());
}

std::string Dump(std::string_view helpFile, std::string& problem) {
  problem.clear();
  std::string text;
  std::size_t at = 0;
  // Stops before an incomplete record, so afterwards at is the start of the leftover bytes, or the
  // file size if there are none.
  for (; at + help::kRecordSize <= helpFile.size(); at += help::kRecordSize) {
    help::Record r;
    for (std::size_t i = 0; i < r.size(); ++i) r[i] = uint8_t(helpFile[at + i]);
    text += platform::Cp437ToUtf8(help::Decode(r)) + "\n";
  }
  if (at < helpFile.size())
    problem = "die Datei endet mit einem unvollständigen Datensatz (" +
              std::to_string(helpFile.size() - at) + " Bytes)";
  return text;
}

}  // namespace hilfwerk
