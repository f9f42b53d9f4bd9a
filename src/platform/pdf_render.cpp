// The PDF renderer, a module of its own (ra-zodo-pdf.so) that the program
// loads the first time it prints pages: cairo and fontconfig bring twenty
// libraries, a few megabytes of memory and start-up time that a session which
// never prints as PDF should not pay (platform/pdf_pages.cpp loads it).
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <string_view>

#include "platform/cp437.h"
#include "platform/pdf_pages.h"

namespace platform {

namespace ps = page_style;

namespace {

constexpr double kPointsPerInch = 72;
constexpr double kPicaWidth = kPointsPerInch / 10;  // a column of 10 to the inch
// Where column 0 begins: the quarter inch a printer cannot reach, so that 80
// columns of 10 to the inch fit on A4 as on Letter.
constexpr double kLeftEdge = kPointsPerInch / 4;

struct PaperPoints {
  double width, height;
};

PaperPoints Points(PaperSize paper) {
  if (paper == PaperSize::Letter) return {8.5 * kPointsPerInch, 11 * kPointsPerInch};
  return {210 / 25.4 * kPointsPerInch, 297 / 25.4 * kPointsPerInch};
}

// A monospaced face of that weight and slant as fontconfig matches it.
cairo_font_face_t* MatchFace(FcConfig* config, bool bold, bool italic) {
  FcPattern* want = FcPatternCreate();
  if (!want) return nullptr;
  for (const char* family : {"DejaVu Sans Mono", "monospace"})
    FcPatternAddString(want, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(want, FC_SPACING, FC_MONO);
  FcPatternAddInteger(want, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(want, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(config, want, FcMatchPattern);
  FcDefaultSubstitute(want);
  FcResult result;
  FcPattern* match = FcFontMatch(config, want, &result);
  FcPatternDestroy(want);
  if (!match) return nullptr;
  cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(match);
  FcPatternDestroy(match);
  if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(face);
    return nullptr;
  }
  return face;
}

cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// The four faces and the advance of their characters (in ems).
class Fonts {
 public:
  // A configuration of its own, given back at the end: fontconfig's
  // default one is never freed.
  explicit Fonts(cairo_t* cr) : config_(FcInitLoadConfigAndFonts()) {
    for (int i = 0; i < 4 && config_; ++i) {
      faces_[i] = MatchFace(config_, i & 1, i & 2);
      if (!faces_[i]) continue;
      cairo_set_font_face(cr, faces_[i]);
      cairo_set_font_size(cr, 1000);
      cairo_text_extents_t e;
      cairo_text_extents(cr, "M", &e);
      advance_[i] = e.x_advance > 0 ? e.x_advance / 1000 : 0.6;
    }
  }
  ~Fonts() {
    for (cairo_font_face_t* f : faces_)
      if (f) cairo_font_face_destroy(f);
    if (config_) FcConfigDestroy(config_);
  }
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;

  bool Complete() const {
    return std::all_of(faces_, faces_ + 4, [](auto* f) { return f; });
  }
  static int Index(uint8_t style) {
    return ((style & (ps::kBold | ps::kDoubleStrike)) ? 1 : 0) | ((style & ps::kItalic) ? 2 : 0);
  }
  cairo_font_face_t* Face(uint8_t style) const { return faces_[Index(style)]; }
  double Advance(uint8_t style) const { return advance_[Index(style)]; }

 private:
  FcConfig* config_;
  cairo_font_face_t* faces_[4] = {};
  double advance_[4] = {0.6, 0.6, 0.6, 0.6};
};

}  // namespace

namespace {

int RenderPdfPages(const std::vector<Page>& pages, const PageGeometry& geometry, std::string& pdf) {
  pdf.clear();
  const PaperPoints sheet = Points(geometry.paper);
  const double lineHeight = sheet.height / std::max(1, geometry.linesPerPage);
  cairo_surface_t* surface =
      cairo_pdf_surface_create_for_stream(Append, &pdf, sheet.width, sheet.height);
  cairo_t* cr = cairo_create(surface);
  int error = 0;
  {
    Fonts fonts(cr);
    if (!fonts.Complete()) error = ENOENT;
    for (std::size_t i = 0; i < pages.size() && error == 0; ++i) {
      for (const PageRun& run : pages[i].runs) {
        const double pitch = CharacterWidth(run.style) * kPicaWidth;
        const double x = kLeftEdge + run.column * kPicaWidth;
        const double baseline = (run.line + 0.78) * lineHeight;
        // The glyphs are stretched to the pitch; their height follows the
        // line height, as a printer's condensed or wide characters keep theirs.
        const double height = std::min(lineHeight, kPicaWidth / fonts.Advance(0));
        cairo_matrix_t m;
        cairo_matrix_init_scale(&m, pitch / fonts.Advance(run.style), height);
        cairo_set_font_face(cr, fonts.Face(run.style));
        cairo_set_font_matrix(cr, &m);
        if (run.text.find_first_not_of(' ') != std::string::npos) {
          cairo_move_to(cr, x, baseline);
          cairo_show_text(cr, Cp437ToUtf8(run.text).c_str());
        }
        if (run.style & ps::kUnderline) {
          cairo_set_line_width(cr, height / 16);
          cairo_move_to(cr, x, baseline + height / 8);
          cairo_line_to(cr, x + pitch * double(run.text.size()), baseline + height / 8);
          cairo_stroke(cr);
        }
      }
      cairo_show_page(cr);
    }
  }
  if (error == 0 && cairo_status(cr) != CAIRO_STATUS_SUCCESS) error = EIO;
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  if (error == 0 && cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) error = EIO;
  cairo_surface_destroy(surface);
  if (error != 0) pdf.clear();
  return error;
}

}  // namespace
}  // namespace platform

// The one name the module exports (built with hidden visibility otherwise).
// The program carries its own copy of the C++ runtime and the module uses
// the shared one: no exception crosses between them.
extern "C" __attribute__((visibility("default"))) int RazodoRenderPdf(
    const std::vector<platform::Page>* pages, const platform::PageGeometry* geometry,
    std::string* pdf) {
  try {
    return platform::RenderPdfPages(*pages, *geometry, *pdf);
  } catch (const std::bad_alloc&) {
    return ENOMEM;
  } catch (...) {
    return EIO;
  }
}
