// kittwerk: the repair program for card files of RA-ZODO.
//
//   kittwerk check [BASIS]         check BASIS.DAT, BASIS.ZPA and BASIS.TAG
//   kittwerk rebuild [BASIS]       build BASIS.ZPA and BASIS.TAG anew
//   kittwerk export [BASIS]        all cards as CSV on standard output
//   kittwerk export --vcard [BASIS]  all cards as vCards on standard output
//   kittwerk import BASIS DATEI    add the cards of a CSV or vCard file
//
// BASIS is "VU-ZEV" when omitted.
#include <iostream>
#include <string>
#include <vector>

#include "commands.h"

int main(int argc, char** argv) {
  return kittwerk::RunCommand(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                              std::cerr);
}
