#include "print/channel.h"

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/cp437.h"
#include "platform/dos_names.h"
#include "platform/pdf_pages.h"
#include "print/pages.h"
#include "ui/message_box.h"
#include "ui/strings.h"
#include "ui/ui.h"

namespace print {

namespace ps = platform::printer_status;

namespace {

constexpr int kRetryMs = 100;  // between two offers of a byte the printer refused
constexpr int kStatusPollMs = 200;
constexpr std::size_t kFileBuffer = 64 * 1024;

std::string Rule(int n) {
  return std::string(std::size_t(n), char(196));
}

// A printer window: a text box in yellow on red, centred, for as long as the
// condition lasts.
class PrinterWindow {
 public:
  PrinterWindow(ui::Ui& ui, std::string_view title, const std::vector<std::string>& lines)
      : box_(ui) {
    box_.Init(14, 4, 1, 1, true, ui.colours.shadows);
    box_.SetTitle(title);
    SetLines(lines);
    box_.Show();
  }
  ~PrinterWindow() { box_.Hide(); }
  PrinterWindow(const PrinterWindow&) = delete;
  PrinterWindow& operator=(const PrinterWindow&) = delete;
  // Draws the window again with line i changed.
  void ChangeLine(int i, std::string_view text) {
    if (box_.Line(i) == text) return;
    box_.Hide();
    box_.SetLine(i, text);
    box_.Show();
  }

 private:
  void SetLines(const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) box_.SetLine(int(i), lines[i]);
  }
  ui::TextBox box_;
};

PrinterWindow SerialWindow(ui::Ui& ui) {
  return PrinterWindow(
      ui, "M/ Druckerfehler ",
      std::vector<std::string>{"Am seriellen Port kann nicht gedruckt werden!",
                               "Evtl. ist auch nur der Druckerpuffer voll!",
                               "Bitte warten Sie noch einen Moment...", Rule(47),
                               "Fehler beheben oder mit [ESC] abbrechen"});
}

PrinterWindow ParallelWindow(ui::Ui& ui) {
  return PrinterWindow(
      ui, "M/ Druckermeldung ",
      std::vector<std::string>{"Auf dem Drucker kann nicht gedruckt werden!", Rule(55),
                               "Ihr Drucker scheint gerade beschäftigt zu sein"_cp,
                               "und der interne Druckerpuffer ist voll...",
                               "Der Ausdruck wird gleich fortgesetzt...", Rule(55),
                               "Wenn der Drucker nicht beschäftigt ist,"_cp,
                               "prüfen Sie bitte, ob der Drucker richtig angeschlossen,"_cp,
                               "OnLine geschaltet und Papier eingelegt ist!", Rule(55),
                               "Fehler beheben oder mit [ESC] abbrechen"});
}

}  // namespace

OutputChannel::OutputChannel(ui::Ui& ui, PrinterDriver& driver) : ui_(ui), driver_(driver) {}

// Without the program's end (a fatal end), the print file keeps what was
// printed; a job on a port is left to the ports, which end it themselves.
OutputChannel::~OutputChannel() {
  if (fileOpen_) {
    FlushFile(false);  // nobody is there to be told
    file_.Close();
  }
}

void OutputChannel::Open() {
  CloseFile();
  fileOpen_ = false;
  fileName_.clear();
  fileBuffer_.clear();
  fileError_ = 0;
  if (CurrentDriverName(driver_).empty()) driver_.port() = kPortLst1;
  int port = driver_.port();
  if (port < kPortLst1 || port > kPortCom2) port = kPortLst1;  // a damaged driver file
  channelIndex = port - 1;
  if (!IsFile()) return;
  fileName_ = PlainName(CurrentDriverName(driver_)) + (port == kPortTxt ? ".TXT" : ".ASC");
  fileOffset_ = 0;
  // Created anew; a device or pipe at the name is refused rather than waited on.
  platform::OpenOptions options;
  options.access = platform::OpenOptions::Access::Write;
  options.create = options.truncate = options.regularOnly = true;
  fileError_ = files_->Open(platform::NativePath(fileName_), options, file_);
  fileOpen_ = fileError_ == 0;
}

void OutputChannel::Close() {
  if (jobDepth_ == 0) EndJob();
  CloseFile();
}

void OutputChannel::CloseFile() {
  if (fileOpen_ && FlushFile()) {
    if (int e = file_.Close()) {
      fileError_ = e;
      ReportFileError();
    }
  }
  file_ = platform::File();
  fileOpen_ = false;
}

void OutputChannel::SendRaw(std::string_view s) {
  if (s.empty()) return;
  if (IsFile()) {
    WriteFile(s);
  } else if (printAborted) {
    return;
  } else if (channelIndex >= 4) {
    SendSerial(s);
  } else {
    SendParallel(s);
  }
}

void OutputChannel::SendLine(std::string_view s) {
  SendRaw(s);
  SendRaw("\r\n");
}

uint8_t OutputChannel::PrinterStatus() {
  if (noStatusCheck || channelIndex >= 2) return ps::kReady;
  return ports_ ? ports_->ParallelStatus(Target()) : ps::kIoError;
}

bool OutputChannel::CheckPrinterReady() {
  if (printAborted) return false;
  if ((PrinterStatus() & 0x28) == 0) return true;
  PrinterWindow window(ui_, "M/ Druckerfehler ", {" ", " ", Rule(47),
                                                  "Fehler beheben oder mit [ESC] abbrechen"});
  // The status is read anew for every test: a printer that came back
  // between two reads shows its number.
  do {
    const uint8_t status = PrinterStatus();
    std::string text;
    if (status & ps::kPaperOut)
      text = "\"Drucker hat kein Papier mehr\"";
    else if (status & ps::kIoError)
      text = "\"Drucker ist Off-Line geschaltet\"";
    else
      text = "Fehlernummer: " + ui::IntToText(status);
    window.ChangeLine(1, text);
    if (EscapeWaiting()) printAborted = true;
    if (!printAborted) ui_.screen.Delay(kStatusPollMs);
  } while (!printAborted && (PrinterStatus() & 0x28) != 0);
  return true;
}

// Offers the same thing again (a byte, the held bytes) until the target takes
// it or the user presses ESC, with the port's window on the screen.
void OutputChannel::Offer(const std::function<bool()>& taken) {
  if (taken()) return;
  PrinterWindow window = channelIndex >= 4 ? SerialWindow(ui_) : ParallelWindow(ui_);
  for (;;) {
    ui_.screen.Delay(kRetryMs);
    const bool done = taken();
    if (EscapeWaiting()) printAborted = true;
    if (printAborted || done) return;
  }
}

void OutputChannel::SendSerial(std::string_view s) {
  for (char c : s) {
    Offer([&] {
      return ports_ && !(ports_->SerialSend(Target(), uint8_t(c)) & ps::kSerialTimeOut);
    });
    if (printAborted) return;
  }
}

void OutputChannel::SendParallel(std::string_view s) {
  if (!CheckPrinterReady() || printAborted) return;
  for (char c : s) {
    Offer([&] { return ports_ && !(ports_->ParallelPrint(Target(), uint8_t(c)) & ps::kNotTaken); });
    if (printAborted) return;
  }
}

void OutputChannel::FlushPort() {
  const uint8_t failed = channelIndex >= 4 ? ps::kSerialTimeOut : ps::kNotTaken;
  Offer([&] { return !(ports_->Flush(Target()) & failed); });
}

bool OutputChannel::EscapeWaiting() {
  return ui_.keyboard.KeyWaiting() && ui_.keyboard.GetKey() == 27;
}

PrintSink* OutputChannel::PageSink() {
  if (IsFile() || !ports_ || ports_->PagesTo(Target()) == platform::PrinterPorts::PageOutput::None)
    return nullptr;
  if (!pages_) pages_ = std::make_unique<PageLayout>(driver_.paperLength());
  return pages_.get();
}

void OutputChannel::DeliverPages() {
  const platform::PageGeometry geometry{ports_->Paper(), pages_->LinesPerPage()};
  const std::vector<platform::Page> pages = pages_->Finish();
  pages_.reset();
  if (printAborted) return;
  std::string pdf;
  if (const int error = platform::RenderPdf(pages, geometry, pdf); error != 0) {
    ui_.dialogs.messageBox.Tell(PdfFailureText(error));
    return;
  }
  if (ports_->PagesTo(Target()) == platform::PrinterPorts::PageOutput::Cups)
    TellJobResult(ports_->SubmitPdf(Target(), pdf));
  else
    WritePdfFile(pdf);
}

// A PDF file is named after the document, in the target's directory; one
// that is there already is replaced only when the user says so.
void OutputChannel::WritePdfFile(std::string_view pdf) {
  std::string directory = ports_->PageDirectory(Target());
  if (directory.starts_with("~/")) {
    const char* home = std::getenv("HOME");
    directory = std::string(home ? home : "") + directory.substr(1);
  }
  std::string document = documentName ? documentName() : std::string();
  std::string base = platform::WithoutExtension(platform::FileNamePart(document));
  if (base.empty()) base = "NONAME";
  std::string name = base + ".pdf";
  if (!directory.empty()) name = directory + (directory.back() == '/' ? "" : "/") + name;
  auto& dialogs = ui_.dialogs;
  const std::string shown = platform::ShownName(name);
  if (platform::PathExists(name) &&
      dialogs.questionBox.AskFromFirst("Die Datei " + shown + " gibt es schon. Überschreiben?"_cp) !=
          1) {
    dialogs.messageBox.Tell("Die Seiten wurden nicht gespeichert.");
    return;
  }
  if (platform::ReplaceFile(*files_, platform::NativePath(name), pdf) != 0)
    dialogs.messageBox.Tell("Die PDF-Datei " + shown + " kann nicht geschrieben werden!");
  else
    dialogs.messageBox.Tell("Die Seiten stehen in " + shown + ".");
}

void OutputChannel::EndJob() {
  if (pages_ && ports_) {
    DeliverPages();
    return;
  }
  if (IsFile()) {
    FlushFile();
    fileReported_ = false;
    return;
  }
  if (!ports_) return;
  const int target = Target();
  const bool hadJob = ports_->JobOpen(target);
  if (hadJob && !printAborted) FlushPort();
  platform::JobResult r = ports_->EndJob(target, printAborted);
  if (hadJob) TellJobResult(r);
}

void OutputChannel::AbandonJob() noexcept {
  printAborted = true;
  try {
    pages_.reset();
    if (IsFile()) {
      FlushFile(false);  // what the job wrote stays in the file
    } else if (ports_) {
      ports_->EndJob(Target(), true);
    }
  } catch (...) {
    // Already on the way out through an exception: nothing more to do here.
  }
}

void OutputChannel::TellJobResult(const platform::JobResult& r) {
  if (r.ok) return;
  if (r.exitStatus >= 0)
    ui_.dialogs.messageBox.Tell("Der Druckbefehl meldete den Fehler " + ui::IntToText(r.exitStatus) +
                                "!");
  else
    ui_.dialogs.messageBox.Tell("Der Druckauftrag konnte nicht abgeschlossen werden!");
}

void OutputChannel::WriteFile(std::string_view s) {
  if (!fileOpen_) {
    ReportFileError();
    return;
  }
  fileBuffer_.append(s);
  if (fileBuffer_.size() >= kFileBuffer) FlushFile();
}

bool OutputChannel::FlushFile(bool report) {
  if (!fileOpen_ || fileBuffer_.empty()) return fileError_ == 0;
  const std::size_t size = fileBuffer_.size();
  std::size_t n = 0;
  int error = file_.WriteAt(fileOffset_, fileBuffer_.data(), size, n);
  fileOffset_ += n;
  fileBuffer_.clear();
  if (error != 0 || n < size) {
    fileError_ = error != 0 ? error : ENOSPC;
    if (report) ReportFileError();
    return false;
  }
  return true;
}

// A print file that cannot be written is told once per job; the rest of the
// job goes on (into what the disk still takes).
void OutputChannel::ReportFileError() {
  if (fileReported_) return;
  fileReported_ = true;
  std::string name = fileName_;
  if (fileError_ == ENOSPC || fileError_ == EDQUOT || fileError_ == EFBIG)
    ui_.dialogs.messageBox.Tell("Die Druckdatei " + name +
                                " ist unvollständig: der Datenträger ist voll!"_cp);
  else
    ui_.dialogs.messageBox.Tell("Die Druckdatei " + name + " kann nicht geschrieben werden!");
}

}  // namespace print
