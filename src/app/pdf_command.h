#pragma once
// The program without the terminal: "ra-zodo --pdf AUSGABE.pdf DOKUMENT"
// renders a document through the printer driver to a PDF file and ends, for
// scripts; "ra-zodo --help" says how the program is called.
#include <optional>
#include <string>
#include <vector>

#include "app/main_program.h"

namespace app {

// Exit codes of --pdf.
constexpr int kPdfDone = 0, kPdfDocumentUnread = 1, kPdfFailed = 2;

// The exit code when the arguments (CP437) ask for --pdf or --help (messages
// to `out`); nothing when the program is to run as usual. The settings are
// read where the program reads them: in `settingsDirectory` (the user's),
// unless the current directory holds an RA-ZODO.CFG.
std::optional<int> RunCommandLine(const std::vector<std::string>& arguments,
                                  const std::string& settingsDirectory, const TextOut& out);

}  // namespace app
