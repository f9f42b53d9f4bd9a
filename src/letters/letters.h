#pragma once
// Letters of one run: the letterhead kept in memory, the letter frame built
// from it and the current address card, and the form letters printed from a
// data file or to the marked cards. The editor's document is the letter;
// printing goes through the current printer driver.
#include <array>
#include <string>

#include "address/module.h"
#include "editor/editor.h"
#include "print/printing.h"

namespace letters {

constexpr int kLetterheadLines = 9;

struct Letters {
  Letters(editor::Editor& editorOfRun, print::Printing& printingOfRun,
          address::Module& addressOfRun)
      : ed(editorOfRun), printing(printingOfRun), address(addressOfRun) {}
  Letters(const Letters&) = delete;
  Letters& operator=(const Letters&) = delete;

  editor::Editor& ed;
  print::Printing& printing;
  address::Module& address;

  // The letterhead file (line 2 of the configuration): a name chosen in the
  // file box is kept with its full path, so that it is found again from any
  // directory.
  std::string letterheadFile;
  std::array<std::string, kLetterheadLines> letterheadLines;
  int letterheadCount = 0;
};

}  // namespace letters
