#pragma once
// Printed pages from the line pipeline's events: the page renderer takes the
// text runs, dot-command entries, control characters, line ends and form
// feeds that the byte encoder turns into a printer's bytes, and lays them out
// as a printer would — whatever codes the driver holds, also none. The pages
// become a PDF (platform/pdf_pages.h) or the print preview on the screen.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pdf_pages.h"
#include "print/driver.h"
#include "print/pipeline.h"

namespace print {

using platform::Page;
using platform::PageRun;

// A sink of the pipeline that lays out pages of `linesPerPage` printer lines
// (the driver's paper length): a page ends after that many lines or at a form
// feed. The document's text is taken as it stands (CP437), not as the
// driver's table maps it; the entries 1..15 set the style (".IN" resets it).
class PageLayout : public PrintSink {
 public:
  explicit PageLayout(int linesPerPage) : linesPerPage_(linesPerPage < 1 ? 1 : linesPerPage) {}
  void Text(std::string_view source, std::string_view mapped) override;
  void Command(int entry) override;
  void Control(uint8_t source, uint8_t mapped) override;
  void LineEnd() override;
  void FormFeed() override;

  // The pages so far; at least one. A last page that the page filling left
  // without any character is dropped.
  std::vector<Page> Finish();
  int LinesPerPage() const { return linesPerPage_; }

 private:
  void Put(std::string_view text);
  void NewPage();
  int linesPerPage_;
  std::vector<Page> pages_;
  bool pageOpen_ = false;
  std::vector<bool> inked_;  // per page: something other than blanks is on it
  int line_ = 0;
  double column_ = 0;
  uint8_t style_ = 0;
};

// The lines PrintDocument prints for a document of `count` lines, page fill
// and perforation included: print(line) for each, stop() asked before each
// document line (true ends the document there; the page is still filled).
// Returns false when stop() ended it.
bool DocumentPrintLines(const PrinterDriver& d, int count,
                        const std::function<std::string(int)>& documentLine,
                        const std::function<bool()>& stop,
                        const std::function<void(std::string_view)>& print);

// Why pages could not become a PDF (CP437), for an error of platform::RenderPdf.
std::string PdfFailureText(int error);

// The pages of a whole document through the driver, as PrintDocument would
// print them.
std::vector<Page> LayOutDocument(const PrinterDriver& d, CommandMatcher& m, int count,
                                 const std::function<std::string(int)>& documentLine);

}  // namespace print
