/*
 * Finds the help file, loads one topic into memory and lets the user scroll through it in the
 * shared help window. ShowHelp does this in order: build the key, find the file, charge the memory
 * budget, read the topic, pad it to ten lines and run the Viewer. A failure on the way ends in a
 * message box and no help window opens. The Viewer keeps just the number of its first visible line
 * and redraws when that number changes.
 */
#include "ui/help_viewer.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos_names.h"
#include "ui/help_file.h"
#include "ui/strings.h"
#include "ui/ui.h"

namespace ui {

namespace {

constexpr int kWindowWidth = HelpWindow::kColumns + 2;
constexpr int kWindowHeight = HelpWindow::kRows + 2;
constexpr int kWindowLeft = (80 - kWindowWidth) / 2;  // the text from column 15 to 64
// Comes to 99 * 51 = 5049 bytes, the amount ShowHelp charges to the budget before it reads a
// topic.
constexpr std::size_t kLineTableBytes = std::size_t(help::kMaxLines) * (help::kLineLength + 1);
constexpr char kHorizontal = '\xC4';

// The topic as read from the file: the title and lines 1..count (index 0 is
// not used). At least 10 lines; a line never filled is empty.
struct Topic {
  std::string title;
  std::array<std::string, help::kMaxLines + 1> lines;
  int count = 0;
};

// A read error and a short last record both count as the end of the file, so a cut-off record is
// never decoded.
bool ReadRecord(platform::File& f, help::Record& r) {
  std::size_t got = 0;
  return f.Read(r.data(), r.size(), got) == 0 && got == r.size();
}

// Reads the topic of `key` ("* 0 0": from the first record on). False when the
// file has no such topic.
bool ReadTopic(platform::File& f, const std::string& key, Topic& topic) {
  help::Record r;
  // The search compares the first five characters, so a note behind the key does no harm, and it
  // leaves the file just after the marker. For "* 0 0" there is no search: if the first record is
  // itself a marker, the topic comes back empty but still counts as found.
  if (key != help::TopicKey(0, 0)) {
    bool found = false;
    while (!found && ReadRecord(f, r)) found = help::Decode(r).substr(0, help::kKeyLength) == key;
    if (!found) return false;
  }
  // Title records do not count towards the 99 lines, and a later title replaces an earlier one.
  while (topic.count < help::kMaxLines && ReadRecord(f, r)) {
    const std::string line = help::Decode(r);
    switch (help::KindOf(line)) {
      case help::Kind::Marker:
        return true;
      case help::Kind::Title: {
        std::string title = line.substr(1);
        if (!title.empty() && title.back() == '\xFF') title.pop_back();
        topic.title = "M/ " + title + " ";
        break;
      }
      case help::Kind::Text:
        topic.lines[std::size_t(++topic.count)] = line;
        break;
    }
  }
  return true;
}

// Holds references only, so the topic must outlive the Viewer. The window is the shared one from
// the dialog layer; its position and title are set anew in Run.
class Viewer {
 public:
  Viewer(Ui& ui, const Topic& topic) : ui_(ui), topic_(topic), window_(ui.dialogs.helpWindow) {}
  void Run();

 private:
  void Draw();
  void Scroll(int lines);
  void Marker(int column, int row, bool shown, std::string_view text);

  Ui& ui_;
  const Topic& topic_;
  HelpWindow& window_;
  int top_ = 1;
};

void Viewer::Marker(int column, int row, bool shown, std::string_view text) {
  // A hidden marker is overwritten with as many horizontal line characters, which closes the frame
  // again where an arrow stood before.
  ui_.screen.WriteAt(column, row, window_.foreground, window_.background,
                     shown ? std::string(text) : std::string(text.size(), kHorizontal));
}

void Viewer::Draw() {
  Screen& s = ui_.screen;
  for (int i = 0; i < HelpWindow::kRows; ++i) {
    const int n = top_ + i;
    // The two branches differ in kind, so the expression yields a temporary string, which the
    // reference keeps alive to the end of the loop body.
    const std::string& line = n <= help::kMaxLines ? topic_.lines[std::size_t(n)] : std::string();
    s.WriteInWindow(1, i + 1, window_.foreground, window_.background,
                    AlignLeft(line, HelpWindow::kColumns));
  }
  // The markers sit on the window's own frame rows, wherever the window is
  // centred on a taller screen.
  const int arrowColumn = window_.right - 3;
  Marker(arrowColumn, window_.top, top_ > 1, "\xB4\x18\xC3");
  Marker(arrowColumn, window_.bottom, top_ + 10 < topic_.count, "\xB4\x19\xC3");
  Marker(window_.left + 1, window_.bottom, true,
         "\xB4"
         "F1"
         "\xC3");
}

void Viewer::Scroll(int lines) {
  // Moves line by line so that a page stops at the limit: with 25 lines and top_ at 10, a page
  // down ends at 15 after five of its eleven steps.
  for (; lines > 0 && top_ + 10 < topic_.count; --lines) ++top_;
  for (; lines < 0 && top_ > 1; ++lines) --top_;
}

void Viewer::Run() {
  Screen& s = ui_.screen;
  // Centres the 13 rows: on 25 lines (25 - 13) / 2 + 1 = 7, so the frame runs from row 7 to row
  // 19.
  const int top = (s.ScreenLines() - kWindowHeight) / 2 + 1;
  window_.SetPosition(kWindowLeft, top, kWindowLeft + kWindowWidth - 1, top + kWindowHeight - 1);
  window_.SetTitle(topic_.title);
  window_.OpenStored();
  s.CursorOff();
  Draw();
  Keyboard& kb = ui_.keyboard;
  for (;;) {
    const int before = top_;
    switch (kb.GetKey()) {
      case key::kDown:
      case key::kMouseDown:
        Scroll(1);
        break;
      case key::kUp:
      case key::kMouseUp:
        Scroll(-1);
        break;
      case key::kPgDn:
        Scroll(HelpWindow::kRows);
        break;
      case key::kPgUp:
        Scroll(-HelpWindow::kRows);
        break;
      case key::kHome:
        top_ = 1;
        break;
      case key::kEnd:
        // A topic of ten lines has nothing below its first screen.
        top_ = std::max(1, topic_.count - 10);
        break;
      case key::kF1:
        ShowHelpOnHelp(ui_);
        break;
      case key::kEnter:
      case key::kEsc:
      case key::kF10:
      case key::kMouseLeftButton:
      case key::kMouseRightButton:
        window_.Close();
        return;
      default:
        break;
    }
    if (top_ != before) Draw();
  }
}

}  // namespace

void HelpWindow::Init(int f, int b, bool withShadow) {
  // Row 7 is a first position; Run centres the window for the actual screen height before opening
  // it.
  FrameWindow::Init(kWindowLeft, 7, kWindowLeft + kWindowWidth - 1, 7 + kWindowHeight - 1, f, b, 1,
                    "", true, withShadow);
}

std::string FindHelpFile(const Ui& ui) {
  const std::string name(help::kFileName);
  std::vector<std::string> candidates = {name};
  for (std::string dir : ui.help.directories)
    if (!dir.empty()) candidates.push_back(dir + (dir.back() == '/' ? "" : "/") + name);
  // Only a regular file: a directory, a device or a pipe of that name is
  // passed over (a pipe would never answer).
  for (const std::string& candidate : candidates) {
    const std::string native = platform::NativePath(candidate);
    platform::FileInfo info;
    if (ui.files->Stat(native, info) == 0 && info.Regular()) return native;
  }
  return {};
}

void ShowHelp(Ui& ui, int menu, int item) {
  const std::string key = help::TopicKey(menu, item);
  const std::string name = FindHelpFile(ui);
  MessageBox& box = ui.dialogs.messageBox;
  if (name.empty()) {
    box.Tell("Hilfedatei kann nicht gefunden werden!");
    return;
  }
  // The charge stays in scope until ShowHelp returns, so it covers the whole time the topic is on
  // show.
  platform::BudgetCharge lineTable(ui.screen.Budget(), kLineTableBytes);
  if (!lineTable) {
    box.Tell("Nicht genug freier Speicher!");
    return;
  }
  auto topic = std::make_unique<Topic>();
  {
    platform::File f;
    if (ui.files->Open(name, platform::OpenOptions::ForReading(), f) != 0) {
      box.Tell("Hilfedatei kann nicht gefunden werden!");
      return;
    }
    const bool found = ReadTopic(f, key, *topic);
    f.Close();
    if (!found) {
      box.Tell("Es ist kein Hilfetext definiert!");
      return;
    }
  }
  // Empty lines among the first ten become a single blank and the count rises to at least ten. A
  // topic of three lines thus has count 10, and as 1 + 10 < 10 is false, it neither scrolls nor
  // shows a down arrow.
  for (int i = 1; i <= 10; ++i) {
    std::string& line = topic->lines[std::size_t(i)];
    if (line.empty()) line.assign(1, ' ');
  }
  topic->count = std::max(topic->count, 10);
  Viewer(ui, *topic).Run();
}

void ShowHelpOnHelp(Ui& ui) {
  MessageBox& box = ui.dialogs.messageBox;
  const std::string lines[] = {
      "Hilfe zur Hilfe",
      std::string(40, kHorizontal),
      "\x18......: Hilfetext nach oben rollen     ",
      "\x19......: Hilfetext nach unten rollen    ",
      "Bild\x18..: Eine Seite nach oben blättern  "_cp,
      "Bild\x19..: Eine Seite nach unten blättern "_cp,
      "Pos1...: An den Anfang springen         ",
      "Ende...: An das Ende springen           ",
      "\x11\xD9, ESC: Anzeige des Hilfetextes beenden",
  };
  int i = 0;
  for (const std::string& line : lines) box.SetLine(i++, line);
  box.Tell();
}

}  // namespace ui
