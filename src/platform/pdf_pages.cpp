/*
 * Reads a paper size name and hands PDF rendering to a module loaded at run time, so a missing
 * renderer becomes an error code.
 */
#include "platform/pdf_pages.h"

#include <dlfcn.h>

#include <cerrno>
#include <string_view>

#include "platform/install_dirs.h"

namespace platform {

// On false, paper keeps its former value.
bool ParsePaperSize(std::string_view text, PaperSize& paper) {
  std::string upper;
  for (char c : text) upper += char(c >= 'a' && c <= 'z' ? c - 32 : c);
  if (upper == "A4")
    paper = PaperSize::A4;
  else if (upper == "LETTER")
    paper = PaperSize::Letter;
  else
    return false;
  return true;
}

int RenderPdf(const std::vector<Page>& pages, const PageGeometry& geometry, std::string& pdf) {
  pdf.clear();
  // Loaded once and kept (RTLD_NODELETE): fontconfig and cairo keep data of
  // their own.
  const std::string path = ModulePath("ra-zodo-pdf.so");
  if (path.empty()) return ELIBACC;
  // RTLD_NOW resolves the module's functions here, so an unresolved one fails the load instead of
  // a later call.
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!module) return ELIBACC;
  using Render = int (*)(const std::vector<Page>*, const PageGeometry*, std::string*);
  // A module without this symbol counts as not loadable.
  auto render = reinterpret_cast<Render>(::dlsym(module, "RazodoRenderPdf"));
  const int error = render ? render(&pages, &geometry, &pdf) : ELIBACC;
  ::dlclose(module);
  return error;
}

}  // namespace platform
