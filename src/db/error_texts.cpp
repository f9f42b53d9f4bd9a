/*
 * Maps failure codes to German text in two forms: a list of box lines for a few codes, and a
 * single sentence of advice that exists for any code. Both results are CP437, but they get there
 * differently: the box lines are converted literal by literal, the advice table is kept in UTF-8
 * and converted on return.
 */
#include "db/error_texts.h"

#include "db/database.h"
#include "platform/cp437.h"

namespace db {

// Code 101, for example, gives "Datenverwaltungsfehler : TAE! 101E!".
std::string FailureHeading(int code) {
  return "Datenverwaltungsfehler : TAE! " + std::to_string(code) + "E!";
}

// An empty result is the signal that a code has no explanation, and callers test for it before
// they open the message box. A new code therefore needs its own case here to get more than its
// number shown.
std::vector<std::string> DbErrorLines(int code) {
  std::vector<std::string> lines;
  switch (code) {
    case kReadFailed:
      lines = {FailureHeading(code),
               " ",
               "In der ausgewählten Kartei befindet sich ein Fehler, der die Integrität"_cp,
               "der Datenstruktur durcheinandergebracht hat! In der Regel wurde ein"_cp,
               "solcher Fehler durch ein früheres Ausschalten oder Resetten des Computers"_cp,
               "während des Programmlaufes erzeugt. Versuchen Sie mit Hilfe des"_cp,
               "\"Kittwerk\" Programmes die Daten wiederherzustellen."_cp};
      break;
    case kWriteFailed:
      lines = {FailureHeading(code), " ",
               "Es können keine Daten auf Ihre Festplatte oder Diskette geschrieben"_cp,
               "werden! Vergewissern Sie sich, daß genügend freier Speicherplatz auf"_cp,
               "der Platte vorhanden ist und daß sie nicht schreibgeschützt ist!"_cp};
      break;
    case kTooManyOpenFiles:
      lines = {FailureHeading(code), " ",
               "Es können keine zusätzlichen Dateien geöffnet werden! Vergewissern Sie"_cp,
               "sich bitte, daß genügend FILES in der Datei CONFIG.SYS angegben sind"_cp,
               "und erhöhen Sie diesen Wert ggf.!"_cp};
      break;
    default:
      break;
  }
  return lines;
}

std::string DbErrorAdvice(int code) {
  struct Advice {
    int code;
    const char* text;
  };
  // The plain numbers are DOS error codes from file calls, the named ones come from the database
  // itself. The table is searched from the top and the first match wins, so a code should appear
  // once.
  static constexpr Advice kAdvice[] = {
      {2, "Eine Datei der Kartei wurde nicht gefunden."},
      {3, "Das Verzeichnis wurde nicht gefunden, oder der Name ist zu lang."},
      {kTooManyOpenFiles, "Es sind zu viele Dateien geöffnet. Bitte andere Programme beenden."},
      {5, "Zugriff verweigert: die Datei ist schreibgeschützt oder gehört einem anderen Benutzer."},
      {kReadFailed,
       "Die Kartei ist beschädigt. Mit \"kittwerk rebuild\" lässt sie sich wiederherstellen."},
      {kWriteFailed,
       "Die Daten konnten nicht geschrieben werden: der Datenträger ist voll oder "
       "schreibgeschützt. Bitte Platz schaffen und noch einmal versuchen."},
      {kRecordTooLong, "Die Satzlänge der Datei ist größer als 512 Bytes."},
      {kRecordTooShort, "Die Satzlänge der Datei ist kleiner als 14 Bytes."},
      {kKeyTooLong, "Ein Index mit Schlüsseln über 37 Zeichen ist nicht möglich."},
      {kLengthMismatch,
       "Die Datei hat eine andere Satzlänge als erwartet: sie ist keine Kartei dieses Programms."},
      {kPageSizeMismatch,
       "Die Indexdatei hat eine andere Seitengröße als erwartet: bitte mit \"kittwerk rebuild\" "
       "neu aufbauen."},
      {kNoCacheMemory, "Für den Seitenpuffer der Datenbank ist nicht genügend Speicher frei."},
      {kIndexFull,
       "Der Index ist voll (mehr als 742 584 Schlüssel). Es können keine weiteren Karten "
       "aufgenommen werden."},
  };
  for (const Advice& a : kAdvice)
    if (a.code == code) return platform::Utf8ToCp437(a.text);
  // Codes outside the table still get a usable sentence: 32 gives "Dateifehler 32. Bitte die
  // Dateien der Kartei prüfen."
  return "Dateifehler "_cp + std::to_string(code) + ". Bitte die Dateien der Kartei prüfen."_cp;
}

}  // namespace db
