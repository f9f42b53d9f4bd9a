#pragma once
// The output channel: everything the program prints leaves through here, to
// the target chosen by the driver's port — a printer port (LST1, LST2), a
// serial port (COM1, COM2), or the print file "name.TXT" (control codes left
// out) or "name.ASC" (control codes written). It watches the printer's
// status, shows the printer windows in which the user waits or aborts with
// ESC, and keeps the abort flag that silences the ports for the rest of a job.
//
// One print command is one job on its target: the command holds a PrintJob
// while it prints, and the job ends when the outermost PrintJob goes.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/printer_ports.h"
#include "print/driver.h"

namespace ui {
struct Ui;
}

namespace print {

class PrintSink;
class PageLayout;

class OutputChannel {
 public:
  OutputChannel(ui::Ui& ui, PrinterDriver& driver);
  ~OutputChannel();
  OutputChannel(const OutputChannel&) = delete;
  OutputChannel& operator=(const OutputChannel&) = delete;

  // The printer targets; nothing reaches a port while none are set.
  void SetPorts(platform::PrinterPorts* ports) { ports_ = ports; }
  // Where the print files are written (a test may put a double here).
  void SetFiles(platform::Files& files) { files_ = &files; }

  // OpenOutputChannel: (re)opens the channel from the driver. A TXT or ASC
  // file is created anew and kept open, so every printout until the next
  // open is appended to it.
  void Open();
  // The end of the program: the job ended, the print file closed.
  void Close();

  // Sends the bytes (nothing when empty); waits in the printer windows.
  void SendRaw(std::string_view s);
  // SendRaw of s, then CR LF.
  void SendLine(std::string_view s);
  // The parallel status byte, or 0x90 for the other channels and /NOSTAT.
  uint8_t PrinterStatus();
  // Shows the printer error window while the printer reports off-line or
  // out of paper; false only when the user had aborted before.
  bool CheckPrinterReady();
  void ResetAbort() { printAborted = false; }

  // 0, 1 parallel printer 1 and 2; 2 TXT file; 3 ASC file; 4, 5 serial 1 and 2.
  int channelIndex = 0;
  bool printAborted = false;
  bool noStatusCheck = false;  // "/NOSTAT"

  // The print file's name while a file channel is open.
  const std::string& FileName() const { return fileName_; }

  // When the port's target takes pages (a PDF to CUPS or to a file): the
  // layout that the job's lines go to instead of bytes; null otherwise. The
  // pages are rendered and delivered when the job ends.
  PrintSink* PageSink();
  // The document's name: a PDF file is named after it.
  std::function<std::string()> documentName;

 private:
  friend class PrintJob;
  void EndJob();
  // The job left by an exception (the program's end, a fatal error): the
  // target's job is cancelled and held output dropped, with no window and no
  // wait, and nothing thrown.
  void AbandonJob() noexcept;
  bool IsFile() const { return channelIndex == 2 || channelIndex == 3; }
  int Target() const { return channelIndex < 2 ? channelIndex : channelIndex - 2; }
  void WriteFile(std::string_view s);
  bool FlushFile(bool report = true);
  void CloseFile();
  void ReportFileError();
  void Offer(const std::function<bool()>& taken);
  bool EscapeWaiting();
  void SendSerial(std::string_view s);
  void SendParallel(std::string_view s);
  // Offers the target's held bytes until they are taken or the user aborts.
  void FlushPort();
  void TellJobResult(const platform::JobResult& r);
  void DeliverPages();
  void WritePdfFile(std::string_view pdf);

  ui::Ui& ui_;
  PrinterDriver& driver_;
  platform::PrinterPorts* ports_ = nullptr;
  int jobDepth_ = 0;
  std::unique_ptr<PageLayout> pages_;

  // The print file, written through a buffer of its own.
  platform::Files* files_ = &platform::SystemFiles();
  platform::File file_;
  std::string fileName_;
  bool fileOpen_ = false;
  uint64_t fileOffset_ = 0;
  std::string fileBuffer_;
  int fileError_ = 0;          // the errno of the first failure
  bool fileReported_ = false;  // told once per job
};

// One print command: the job on the channel's target ends when the outermost
// PrintJob goes (also after ESC); held bytes are delivered or, after an
// abort, dropped.
//
// Ending a job may wait for the printer or show a message, and a wait ends
// the program when it has been told to end (it throws): so the end of a job
// left normally may throw, and a job left by an exception is given up
// without waiting or showing anything.
class PrintJob {
 public:
  explicit PrintJob(OutputChannel& channel)
      : channel_(channel), exceptions_(std::uncaught_exceptions()) {
    ++channel_.jobDepth_;
  }
  ~PrintJob() noexcept(false) {
    if (--channel_.jobDepth_ != 0) return;
    if (std::uncaught_exceptions() > exceptions_)
      channel_.AbandonJob();
    else
      channel_.EndJob();
  }
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

 private:
  OutputChannel& channel_;
  int exceptions_;  // in flight when the job began
};

}  // namespace print
