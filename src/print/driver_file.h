#pragma once
// Driver files (*.PRN, exactly 1004 bytes) and the two ways of choosing a
// driver: from the files on disk and from the list of printer models.
#include <string>
#include <string_view>

#include "print/printing.h"

namespace print {

// LoadDriver: "name.PRN" (the name cut to 8 characters) from the current
// directory, else from the program's directory or the installed data
// directory. True when a file was found and read whole; the channel is then
// opened for the new port. A file of another size is refused with
// "Inkompatibler Druckertreiber!"; a missing file is silent.
bool LoadDriver(Printing& p, std::string_view name);
// SaveDriver: writes the record to "name.PRN", in the directory it was loaded
// from when that was the program's. A driver installed read-only is saved to
// the current directory instead, with a message. False (after the disk-error
// box) when it could not be written.
bool SaveDriver(Printing& p, std::string_view name);
// At start-up: the configured driver, "Druckerdatei nicht gefunden!" when a
// named one cannot be loaded.
void LoadConfiguredDriver(Printing& p, const std::string& name);

// The hint line at the bottom row: text from column 2, the key hint ending
// at column 79.
void ShowHintLine(ui::Ui& ui, std::string_view text, std::string_view keyHint);

// "drucker Wählen": a driver file from the file-selection box.
void ChooseDriverFile(Printing& p);
// "Druckertreiber wählen...": one of the eight printer models (then its
// character set), or another driver file.
void ChooseListedDriver(Printing& p);

// The base names of the model drivers, in the order of the list.
extern const char* const kModelDrivers[8];

}  // namespace print
