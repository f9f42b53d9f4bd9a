#pragma once
// Cards as vCards. Written as vCard 3.0 (UTF-8, CR LF, lines folded at 75
// bytes), one vCard per card:
//
//   card field            vCard
//   name, firstName       N:name;firstName;;;  (FN: "firstName name")
//   company               ORG
//   addition              ADR, extended address
//   street                ADR, street
//   town "12345 Ort"      ADR, postal code "12345" and locality "Ort"
//                         (the first word is the postal code when it holds
//                         a digit and a locality follows)
//   phone                 TEL;TYPE=voice
//   fax                   TEL;TYPE=fax
//   remarks 1..3          NOTE, one line each
//   accessCode            X-RA-ZODO-CODE
//   mark "*"              X-RA-ZODO-MARK:*
//
// Read are vCard 2.1, 3.0 and 4.0: folded lines, quoted-printable values
// with their CHARSET (UTF-8, ISO-8859-1, Windows-1252, US-ASCII), escaped
// commas, semicolons and line breaks, property groups ("item1.TEL"), TYPE
// parameters in every form, TEL as a tel: URI, several vCards per file.
// Reading the other way round: the family name with a suffix is the name;
// prefix, given and additional names the first name; the first ORG
// component the company, a department (further ORG components) the
// addition when the address has no extended part; a post-office box the
// street when there is none; the preferred or first voice number the phone,
// the preferred or first fax number the fax; a NOTE wrapped at blanks onto
// the three remark lines. A vCard without an access code gets one from its
// name ("Name, Vorname"; the company or FN when there is no name).
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "address/card_record.h"

namespace kittwerk {

// A card read from an import file, or why it cannot be one.
struct ImportedCard {
  int line = 0;       // where it begins in the file, from 1
  std::string where;  // how messages name it (UTF-8)
  bool ok = false;
  address::CardRecord card;
  std::string why;           // UTF-8, when not ok
  bool codeDerived = false;  // the access code was made from the name
};

struct VCardFile {
  std::vector<ImportedCard> cards;
  // Properties with no field on the card: name -> number of vCards.
  std::map<std::string, int> notTaken;
  // Lines outside any vCard (UTF-8 messages).
  std::vector<std::string> strayLines;
};

// Told by content: the first line that is not empty is BEGIN:VCARD.
bool LooksLikeVCard(std::string_view text);

// One card as a vCard 3.0.
std::string VCardOf(const address::CardRecord& card);

VCardFile ReadVCards(std::string_view text);

}  // namespace kittwerk
