/*
 * Opens, mends, creates and closes the card file, draws the status row and handles database
 * failures. OpenCardFiles branches on whether the data file exists: CreateCardFile makes a new
 * set, while OpenExisting locks, probes, rebuilds if needed and then opens. Each step that fails
 * tells the user itself, so callers get a bare false and need no message of their own. The open
 * file, the current card and the showCards switch live in the Module that is passed to the
 * functions.
 */
#include "address/module_files.h"

#include <utility>

#include "address/card_form.h"
#include "address/card_operations.h"
#include "platform/cp437.h"
#include "platform/dos_names.h"
#include "ui/strings.h"

namespace address {

namespace {

// Keeps the repair box to a bounded height: of 15 steps, 12 are listed and one further line says
// that 3 more exist.
constexpr std::size_t kMaxShownSteps = 12;

// Why a file could not be opened or created (a DOS error number).
std::string Reason(int code) {
  switch (code) {
    case 2:
    case 3:
      return "Datei oder Verzeichnis nicht gefunden";
    case 4:
      return "zu viele offene Dateien";
    case 5:
      return "kein Zugriff (schreibgeschützt?)"_cp;
    case 101:
      return "Datenträger voll"_cp;
    // An unlisted code still reaches the user as a number: 13 gives "Fehler 13".
    default:
      return "Fehler " + std::to_string(code);
  }
}

void TellLocked(Module& m) {
  TellLines(m, {"Die Adressdatei VU-ZEV.DAT wird gerade von einem anderen",
                "Programm benutzt. Bitte später noch einmal versuchen."_cp});
}

void TellCannotOpen(Module& m, const CardFileNames& n, int code) {
  TellLines(m, {n.data + " kann nicht geöffnet werden:"_cp, Reason(code)});
}

bool CreateCardFile(Module& m, const CardFileNames& n) {
  const OpenResult r = m.cards.Create(n);
  if (r == OpenResult::kOpened) return true;
  if (r == OpenResult::kLocked)
    TellLocked(m);
  else
    TellLines(
        m, {"Die Adressdatei " + n.data + " kann nicht angelegt werden:", Reason(m.db.dbStatus)});
  return false;
}

// The indexes built anew from the cards (see card_file.h); false when that
// did not succeed, after the user was told what happened.
bool RebuildIndex(Module& m, const CardFileNames& n) {
  TellLines(m, {"Der Index der Adressdatei " + n.base + " fehlt oder ist beschädigt."_cp,
                "Er wird jetzt aus den Karten in " + n.data + " neu aufgebaut;",
                "keine Karte geht dabei verloren."});
  ShowMessage(m, "Bitte warten...");
  // The analysis must come before the rebuild, which takes it as input. The report carries the
  // outcome back, and its failed flag alone decides the return value.
  const CardFileAnalysis analysis = AnalyseCardFile(n);
  RebuildReport report;
  RebuildCardFile(n, analysis, m.db, report);
  ui::MessageBox& box = m.ui.dialogs.messageBox;
  int line = 0;
  box.SetLine(line++, report.failed ? "Der Index konnte nicht neu aufgebaut werden:"
                                    : "Die Adressdatei wurde repariert:");
  for (std::size_t i = 0; i < report.steps.size() && i < kMaxShownSteps; ++i)
    box.SetLine(line++, report.steps[i]);
  if (report.steps.size() > kMaxShownSteps)
    box.SetLine(line++, "... und " + std::to_string(report.steps.size() - kMaxShownSteps) +
                            " weitere Meldungen (kittwerk check " + n.base + ")");
  // Cards left out are only reported; they do not make the rebuild count as failed.
  if (report.cardsLeftOut > 0)
    box.SetLine(line++, std::to_string(report.cardsLeftOut) +
                            " Karten mit doppeltem Zugriffscode fehlen im Index.");
  box.Tell();
  return !report.failed;
}

// The card file opened for the module, mended first when it needs it.
bool OpenExisting(Module& m, const CardFileNames& n) {
  // Taken before the probe and moved into Open at the end, so the file stays locked from the first
  // look at it, through a rebuild, until it is open.
  CardFileLock lock;
  if (const int code = lock.Acquire(n, true); code != 0) {
    if (code == platform::RecordIo::kLocked)
      TellLocked(m);
    else
      TellCannotOpen(m, n, code);
    return false;
  }
  const CardFileProbe probe = ProbeCardFile(n);
  // Tested before needsRebuild, so a file that is no card file never gets as far as being
  // rewritten.
  if (!probe.dataReadable) {
    TellLines(m, {n.data + " ist keine lesbare Adressdatei.",
                  "Die Datei bleibt unverändert; bitte mit kittwerk prüfen."_cp});
    return false;
  }
  // RebuildIndex has already told the user when it fails, so this return adds no message.
  if (probe.needsRebuild && !RebuildIndex(m, n)) return false;
  if (m.cards.Open(n, db::Access::kReadWrite, true, std::move(lock)) == OpenResult::kOpened)
    return true;
  TellCannotOpen(m, n, m.db.dbStatus);
  return false;
}

}  // namespace

bool OpenCardFiles(Module& m) {
  // A card deleted during an earlier opening is not carried into this one.
  ClearCard(m.deletedCard);
  const CardFileNames n = ModuleCardFile();
  ShowMessage(m, "Bitte warten...");
  const bool opened = platform::FileExists(n.data) ? OpenExisting(m, n) : CreateCardFile(m, n);
  if (!opened) return false;
  m.currentCard.accessCode.Set("");
  ShowStatus(m);
  m.cards.Rewind();
  // Next right after Rewind gives the first card; a false here means the file is empty.
  if (!m.cards.Next(m.currentCard)) {
    if (!m.showCards) {
      Tell(m, "Keine Adressendaten gefunden!");
      // The files are open by now and the callers simply return on false, so they are closed here
      // first.
      CloseCardFiles(m);
      return false;
    }
    TellLines(m, {"A C H T U N G !", "Es ist noch keine Adresse in der Datenbank enthalten!",
                  "Sie müssen nun eine Adresse eingeben, um arbeiten zu können!"_cp});
    FirstCardEntry(m);
  }
  if (m.showCards) ShowCard(m);
  return true;
}

void CloseCardFiles(Module& m) {
  ShowMessage(m, "Datenbank wird geschlossen");
  m.cards.Close();
}

void ShowStatus(Module& m) {
  ui::Screen& s = m.ui.screen;
  const ui::Colours& c = m.ui.colours;
  // Blanks columns 1 to 72 first, so that no digits of an earlier, longer text stay behind.
  s.WriteAt(1, 1, c.statusFg, c.statusBg, std::string(72, ' '));
  s.WriteAt(4, 1, c.statusFg, c.statusBg,
            "Karten:" + ui::AlignRight(ui::IntToText(m.cards.CardCount()), 6) +
                ", davon markiert:" + ui::AlignRight(ui::IntToText(m.MarkedCount()), 6));
  // The division rounds down: 200000 free bytes are shown as 195 KB.
  const auto freeKb = int32_t(s.Budget().FreeBytes() / 1024);
  s.WriteAt(60, 1, c.statusFg, c.statusBg, ui::IntToText(freeKb) + " KB  ");
}

void InstallAddressHook(Module& m) {
  // The hook holds a reference to the module, which must therefore live as long as the database
  // can call it.
  m.db.dbErrorHook = [&m] { ModuleErrorHook(m); };
  ClearCard(m.currentCard);
}

void ModuleErrorHook(Module& m) {
  Tell(m, "Datenverwaltungs-Fehler. Programm wird angehalten!");
  // The screen is cleared after this, since closing still writes a message.
  CloseCardFiles(m);
  m.letters.cards.Close();
  ui::Screen& s = m.ui.screen;
  s.SetFullTextWindow();
  s.ClearArea(1, 1, 80, s.ScreenLines(), 7, 0);
}

CardFilesGuard::~CardFilesGuard() {
  // After a normal end both files are closed already and the guard has nothing to do.
  if (!m_.cards.IsOpen() && !m_.letters.cards.IsOpen()) return;
  db::Database& db = m_.db;
  // The callbacks are taken out while closing: a failure would otherwise run ModuleErrorHook,
  // which shows a message and closes the same files again.
  auto report = std::exchange(db.reportError, nullptr);
  auto hook = std::exchange(db.dbErrorHook, nullptr);
  // The destructor can run while an exception is passing; a second one leaving it would terminate
  // the program at once.
  try {
    m_.cards.Close();
    m_.letters.cards.Close();
  } catch (...) {
    // The end under way keeps its exit code and text.
  }
  db.reportError = std::move(report);
  db.dbErrorHook = std::move(hook);
}

}  // namespace address
