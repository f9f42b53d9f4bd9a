/*
 * Recognises the options that need no terminal and, for a PDF, carries one document along the
 * whole path: port settings and printer driver, decoding to CP437, splitting into lines, layout
 * into pages, PDF bytes in memory and finally the output file. A stage that fails writes one
 * message and returns its exit code, so the next stage starts from a complete result. The one
 * exception is a configured driver that is missing, which costs only a message.
 */
#include "app/pdf_command.h"

#include "editor/configuration.h"
#include "editor/text_files.h"
#include "platform/cp437.h"
#include "platform/dos_names.h"
#include "platform/files.h"
#include "platform/install_dirs.h"
#include "platform/pdf_pages.h"
#include "platform/printer_ports.h"
#include "print/driver_file.h"
#include "print/pages.h"

namespace app {

namespace {

constexpr int kMaxDocumentLines = 9999;

const char* const kUsage =
    "Aufruf: ra-zodo [DOKUMENT]              das Dokument bearbeiten\n"
    "        ra-zodo /NOSTAT                 ohne Abfrage des Druckerstatus\n"
    "        ra-zodo --pdf AUSGABE.pdf DOKUMENT [--driver NAME]\n"
    "                                        das Dokument über den Druckertreiber\n"
    "                                        (eingestellt oder NAME) als PDF setzen\n"
    "        ra-zodo --help                  diese Hilfe\n"
    "Ende von --pdf: 0 fertig, 1 Dokument nicht ganz gelesen,\n"
    "                2 falscher Aufruf oder PDF nicht geschrieben.\n";

struct PdfRequest {
  std::string output, document, driver;
  bool driverGiven = false;
  std::string settingsDirectory;  // "" the current directory
};

// Messages are written as the terminal shows them.
void Say(const TextOut& out, const std::string& cp437) {
  out(platform::Cp437ToUtf8(cp437) + "\n");
}

int RenderDocument(const PdfRequest& r, const TextOut& out) {
  platform::Files& files = platform::SystemFiles();
  // The settings where the program reads them itself.
  auto setting = [&r](const std::string& name) {
    return r.settingsDirectory.empty() ? name : r.settingsDirectory + "/" + name;
  };
  const platform::PortSettings settings =
      platform::ReadPortSettings(files, setting(platform::kPortSettingsFile));
  // These defaults stay in force when no driver name is set or the configured driver file is
  // missing.
  print::PrinterDriver driver;
  print::ResetDriver(driver);
  // A name from --driver wins, and the configuration is read only without one. An empty name,
  // given or configured, skips the driver file altogether.
  const std::string name =
      r.driverGiven ? r.driver
                    : editor::ReadConfiguration(files, setting(editor::kConfigurationFile),
                                                editor::Configuration{})
                          .printerName;
  if (!name.empty()) {
    std::string foundIn;
    switch (print::ReadDriverFile(
        files, {platform::ProgramDirectory(), platform::InstalledDataDirectory()}, name, driver,
        foundIn)) {
      case print::DriverRead::Ok:
        break;
      case print::DriverRead::Missing:
        Say(out, "Druckertreiber " + name + " nicht gefunden!");
        if (r.driverGiven) return kPdfFailed;
        break;  // the configured one: the defaults, as the program does
      case print::DriverRead::WrongSize:
        Say(out, "Inkompatibler Druckertreiber!");
        return kPdfFailed;
      case print::DriverRead::ReadError:
        Say(out, "Druckertreiber konnte nicht geladen werden!");
        return kPdfFailed;
    }
  }

  std::string bytes;
  if (platform::ReadWholeFile(files, platform::NativePath(r.document), bytes) != 0) {
    Say(out, "Das Dokument " + r.document + " kann nicht gelesen werden!");
    return kPdfDocumentUnread;
  }
  // In whatever form the document has; characters CP437 lacks come out as
  // the stand-in.
  const std::string own = editor::DecodeText(bytes, editor::DetectTextForm(bytes, {})).text;
  // The reader is handed a view of the decoded text, so that text stays a named local until the
  // lines have been read.
  platform::FileReader reader{std::string_view(own)};
  const editor::ReadResult text = editor::ReadTextFile(reader, kMaxDocumentLines);
  if (!text.complete) {
    Say(out, "Das Dokument " + r.document + " hat mehr als 9999 Zeilen!");
    return kPdfDocumentUnread;
  }

  print::CommandMatcher matcher;
  const std::vector<platform::Page> pages =
      print::LayOutDocument(driver, matcher, int(text.lines.size()),
                            [&](int n) { return text.lines[std::size_t(n - 1)]; });
  std::string pdf;
  if (const int error = platform::RenderPdf(pages, {settings.paper, driver.paperLength()}, pdf);
      error != 0) {
    Say(out, print::PdfFailureText(error));
    return kPdfFailed;
  }
  // The output is touched only here, after rendering has succeeded in memory, so an earlier
  // failure leaves an existing PDF as it was.
  if (platform::ReplaceFile(files, platform::NativePath(r.output), pdf) != 0) {
    Say(out, "Die PDF-Datei " + r.output + " kann nicht geschrieben werden!");
    return kPdfFailed;
  }
  return kPdfDone;
}

}  // namespace

std::optional<int> RunCommandLine(const std::vector<std::string>& arguments,
                                  const std::string& settingsDirectory, const TextOut& out) {
  bool any = false;
  // One argument beginning with "--" in any position is enough to stay out of the terminal; with
  // none, as in "/NOSTAT BRIEF.TXT", the program starts as usual.
  for (const std::string& a : arguments) any = any || a.starts_with("--");
  if (!any) return std::nullopt;
  PdfRequest r;
  bool pdf = false;
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    // An option's value is the argument after it, and the ++i below both fetches it and steps over
    // it. For "--pdf A.PDF BRIEF.TXT" the index moves from 0 to 1 for the output, and BRIEF.TXT at
    // 2 lands in rest.
    const bool hasValue = i + 1 < arguments.size();
    if (a == "--help") {
      out(kUsage);
      return kPdfDone;
    } else if (a == "--pdf" && hasValue && !pdf) {
      pdf = true;
      r.output = arguments[++i];
    } else if (a == "--driver" && hasValue && !r.driverGiven) {
      r.driverGiven = true;
      r.driver = arguments[++i];
    } else if (a.starts_with("--")) {
      // The empty entry makes the check after the loop fail: alone it is an empty rest[0], after a
      // document it makes rest two entries long. A second --pdf or --driver ends here too, since
      // the branches above accept each of them once.
      rest.push_back("");  // an unknown option or one without its value
      break;
    } else {
      rest.push_back(a);
    }
  }
  if (!pdf || rest.size() != 1 || rest[0].empty() || r.output.empty()) {
    out(kUsage);
    return kPdfFailed;
  }
  r.document = rest[0];
  r.settingsDirectory = editor::SettingsDirectoryFor(settingsDirectory, editor::kConfigurationFile);
  return RenderDocument(r, out);
}

}  // namespace app
