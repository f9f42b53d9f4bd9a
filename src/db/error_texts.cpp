#include "db/error_texts.h"

#include "db/database.h"
#include "platform/cp437.h"

namespace db {

std::string FailureHeading(int code) {
  return "Datenverwaltungsfehler : TAE! " + std::to_string(code) + "E!";
}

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

}  // namespace db
