#pragma once
// Printed pages as a PDF, drawn through cairo with a monospaced font that
// fontconfig finds (DejaVu Sans Mono where installed): the printing layer lays
// the pages out in printer lines and character columns; this file turns them
// into points on A4 or Letter paper.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// How a run of text is printed; several may be set.
namespace page_style {
constexpr uint8_t kElite = 0x01;         // 12 characters an inch
constexpr uint8_t kDoubleStrike = 0x02;  // drawn in the bold face
constexpr uint8_t kCondensed = 0x04;     // 17 (Elite: 20) characters an inch
constexpr uint8_t kBold = 0x08;
constexpr uint8_t kDoubleWidth = 0x10;
constexpr uint8_t kItalic = 0x20;
constexpr uint8_t kUnderline = 0x40;
}  // namespace page_style

// The width of a character of that style in columns of 10 to the inch.
inline double CharacterWidth(uint8_t style) {
  namespace ps = page_style;
  double w = (style & ps::kCondensed) ? ((style & ps::kElite) ? 0.5 : 10 / 17.14)
                                      : ((style & ps::kElite) ? 10.0 / 12 : 1.0);
  return (style & ps::kDoubleWidth) ? 2 * w : w;
}

// Text printed on one line of a page from a column on.
struct PageRun {
  int line = 0;       // 0-based printer line of the page
  double column = 0;  // 0-based, in columns of 10 to the inch
  uint8_t style = 0;  // page_style bits
  std::string text;   // CP437, each byte one character (0..31 as their glyphs)
};

struct Page {
  std::vector<PageRun> runs;
};

enum class PaperSize : uint8_t { A4, Letter };

struct PageGeometry {
  PaperSize paper = PaperSize::A4;
  // Printer lines spread over the height of a sheet (the driver's paper
  // length).
  int linesPerPage = 72;
};

// The paper size a setting names ("A4", "Letter", any case); false when none.
bool ParsePaperSize(std::string_view text, PaperSize& paper);

// Renders the pages into `pdf`. 0, or an errno-like code when cairo or the
// font could not do it (ENOENT: no monospaced font), ELIBACC when the
// renderer module (ra-zodo-pdf.so) cannot be loaded (`pdf` is then empty).
int RenderPdf(const std::vector<Page>& pages, const PageGeometry& geometry, std::string& pdf);

}  // namespace platform
