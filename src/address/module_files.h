#pragma once
// Opening and closing the module's card file (VU-ZEV.DAT, .ZPA, .TAG), the
// module's status line and its database error hook.
//
// Opening never loses a card:
// - no VU-ZEV.DAT: the three files are created empty and the user is led
//   to the first card (the "A C H T U N G !" box);
// - a VU-ZEV.DAT that another program holds, that is not a card file, or
//   that cannot be written is left alone with a German message;
// - a missing or damaged index (or a data file an opening would stop on,
//   see ProbeCardFile) is rebuilt from the cards as "kittwerk rebuild"
//   does, the old files kept as .BAK, and the user is told;
// - a missing marks file is created empty (the cards' marks stay as they
//   are).
#include "address/module.h"

namespace address {

// Opens the files and makes the first card current (showing it when the
// card form is in use); false, after a message, when the module cannot
// work with them. An empty card file asks for its first card, unless the
// card form is not in use (the address selection), which says there are no
// addresses.
bool OpenCardFiles(Module& m);
void CloseCardFiles(Module& m);

// Row 1: the number of cards, of marked cards and the free memory.
void ShowStatus(Module& m);

// Program start: the module's hook closes the card files when the database
// reports a failure, before the program ends.
void InstallAddressHook(Module& m);
void ModuleErrorHook(Module& m);

// Closes whatever card files are open while an end of the program passes
// through the scope (a signal, a fatal error), so that what is in memory
// reaches the disk; a failure then shows nothing more.
class CardFilesGuard {
 public:
  explicit CardFilesGuard(Module& m) : m_(m) {}
  ~CardFilesGuard();
  CardFilesGuard(const CardFilesGuard&) = delete;
  CardFilesGuard& operator=(const CardFilesGuard&) = delete;

 private:
  Module& m_;
};

}  // namespace address
