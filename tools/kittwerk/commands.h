#pragma once
// The commands of kittwerk on a card file BASE: BASE.DAT (cards), BASE.ZPA
// (index of the access codes) and BASE.TAG (index of the marked cards),
// over the card-file library (address/card_file.h). Messages are German,
// UTF-8. Exit codes: 0 sound / done, 1 damaged or not everything done, 2
// cannot run (missing file, unusable input, a file failure of the database,
// whose report goes to `err`).
#include <iosfwd>
#include <string>
#include <vector>

namespace kittwerk {

constexpr int kExitSound = 0;
constexpr int kExitDamaged = 1;
constexpr int kExitCannotRun = 2;

// The command line without the program name.
int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// `base` is the name without extension as the user gave it (UTF-8).
int Check(const std::string& base, std::ostream& out);
int Rebuild(const std::string& base, std::ostream& out, std::ostream& err);
enum class ExportFormat { kCsv, kVCard };
// The cards as CSV (a header, then one line per card) or as vCards (see
// vcard.h).
int Export(const std::string& base, std::ostream& cards, std::ostream& messages,
           ExportFormat format = ExportFormat::kCsv);
// Adds the cards of a CSV file (as export writes it) or a vCard file, told
// apart by content. Every card not taken is named with the reason.
int Import(const std::string& base, const std::string& file, std::ostream& out, std::ostream& err);

}  // namespace kittwerk
