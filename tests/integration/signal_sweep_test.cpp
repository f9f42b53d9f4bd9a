// SIGTERM, or a fatal end, at every point where the program looks for
// input, along sessions through the whole program: whatever it was doing (a
// dialog, a card being stored, a print job waiting for the printer, a form
// letter), it ends with that end's exit code, leaves at most one recovery
// copy and a card file that passes the card-file analysis. A second end
// thrown while the first one unwinds would abort this test program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "address/card_file.h"
#include "platform/cp437.h"
#include "platform/program_exit.h"
#include "platform/signals.h"
#include "support/program.h"
#include "support/scripted_printer_ports.h"
#include "ui/keys.h"

namespace {

namespace k = ui::key;

// The program in a fresh directory with the configured printer "LISTE"
// (writes LISTE.ASC) and scripted printer ports; keys come as a person types
// them, each after a moment of idle time.
struct Session {
  test::ProgramRun p;
  std::shared_ptr<test::ScriptedPrinterPorts> ports =
      std::make_shared<test::ScriptedPrinterPorts>();

  Session() {
    p.prepare = [this](app::App& a) { a.printerPorts = ports; };
  }
  void AscPrinter() { p.UseAscPrinter(); }
  void Keys(std::initializer_list<int> codes) { p.KeysOneByOne(codes); }
  void Type(const std::string& utf8) { p.TypeOneByOne(utf8); }
  void Card(const std::string& code, std::vector<std::string> lines) {
    p.TypeCard(code, std::move(lines));
  }
};

struct Flow {
  const char* name;
  std::function<void(Session&)> script;
};

const Flow kFlows[] = {
    {"editing, blocks, undo, help and the file box",
     [](Session& s) {
       s.Type("e");  // "Editieren"
       s.Type("Sehr geehrte Frau Abel,");
       s.Keys({k::kEnter});
       s.Type("vielen Dank.");
       s.Keys({k::kHome, k::Ctrl('K'), 'B', k::kUp, k::Ctrl('K'), 'K'});
       s.Keys({k::kDown, k::kDown, k::Ctrl('K'), 'C'});
       s.Keys({k::AltLetter('U'), k::AltLetter('Y')});
       s.Keys({k::F(1), k::kEsc, k::F(3), k::kEsc});
       s.Keys({k::F(2)});
       s.Type("brief.txt");
       s.Keys({k::kEnter, k::kEnter});
       s.Type("neu");
       s.Keys({k::AltLetter('X')});
     }},
    {"keys through the file box, the menu's file items, block files and Neu",
     [](Session& s) {
       s.p.dir.Write("ALT.TXT", "Erste Zeile\r\nZweite Zeile\xff\r\n");
       s.Type("l");  // "Laden": the file box
       s.Keys({k::kDown, k::kUp, k::kTab, k::kTab, k::kEsc});
       s.Type("l");
       s.Type("ALT.TXT");
       s.Keys({k::kEnter});
       s.Type("t");  // "dTp speichern"
       s.Type("alt.asc");
       s.Keys({k::kEnter});
       s.Type("u");  // "steUercodes"
       s.Keys({k::kDown, k::kEnter});
       s.Keys({k::kEsc, k::Ctrl('K'), 'B', k::kDown, k::Ctrl('K'), 'K', k::Ctrl('K'), 'W'});
       s.Type("block.txt");
       s.Keys({k::kEnter, k::Ctrl('K'), 'R'});
       s.Type("block.txt");
       s.Keys({k::kEnter, k::kEsc});
       s.Type("n");  // "Neu"
       s.Keys({k::kEnter});
     }},
    {"a print job held up by the printer",
     [](Session& s) {
       const uint8_t ready = platform::printer_status::kReady;
       const uint8_t busy = platform::printer_status::kNotTaken;
       auto& lst1 = s.ports->targets[platform::kLst1];
       lst1.send = {ready, ready, ready, busy, busy, busy, ready};
       lst1.flush = {busy, busy, 0};
       lst1.result = {false, 3};
       s.Type("e");
       s.Type("Ein Brief");
       s.Keys({k::kEsc});
       s.Type("d");  // "Drucken"
       s.Keys({k::kEnter});
       s.Keys({k::kEnter, k::kEsc});
     }},
    {"form letters from a data file",
     [](Session& s) {
       s.AscPrinter();
       s.p.dir.Write("DATEN.TXT", "Anna\r\nAbel\r\nOtto\r\nKunz\r\n");
       s.Type("e");
       s.Type("Liebe(r) && &&,");
       s.Keys({k::kEsc});
       s.Type("i");  // "brIef/Drucker"
       s.Type("d");  // "Datendatei definieren"
       s.Type("daten.txt");
       s.Keys({k::kEnter});
       s.Type("s");  // "Serienbriefe drucken"
       s.Keys({k::kEsc});
     }},
    {"the address module: cards, marks, search, a list, delete, undelete, delete marked",
     [](Session& s) {
       s.AscPrinter();
       s.Type("a");  // "Adressenverwaltung"
       s.Keys({k::kEnter});
       s.Card("Abel", {"Abel", "Anna", "", "", "Bahnhofstr. 1", "80331 München"});
       s.Keys({k::F(4)});
       s.Card("Meier", {"Meier", "Hans", "", "", "Hauptstraße 5", "70173 Stuttgart", "", "",
                        "ruft abends an"});
       s.Keys({k::F(4)});
       s.Card("Schulz", {"Schulz", "Eva", "", "", "Ring 3", "10115 Berlin"});
       s.Keys({k::kF10, k::kDown, '+', k::kDown, '+', k::kEsc});
       s.Type("sb");
       s.Type("ABENDS");
       s.Keys({k::kEnter});
       s.Type("a");
       s.Type("d");
       s.Keys({k::kDown, k::kDown, k::kDown, k::kDown, k::kEnter});  // "Liste (markierte)"
       s.Type("kl");
       s.Type("kw");
       s.Keys({k::kEnter});
       s.Type("m");  // "Markieren": "Alle löschen", confirmed
       s.Keys({k::kDown, k::kDown, k::kDown, k::kDown, k::kDown, k::kDown, k::kDown, k::kEnter,
               k::kEnter, k::kEsc});
     }},
};

std::vector<std::string> RecoveryCopies(const std::filesystem::path& dir) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string ext = entry.path().extension().string();
    if (ext.size() == 4 && ext[1] == 'R' && std::isdigit(uint8_t(ext[2])))
      found.push_back(entry.path().filename().string());
  }
  return found;
}

TEST(SignalSweep, ASignalOrAFatalEndAtAnyLookForInputEndsTheProgramCleanly) {
  for (const Flow& flow : kFlows) {
    SCOPED_TRACE(flow.name);
    platform::ClearSignals();
    // The session, then a few seconds of nothing: a signal that comes with
    // the last key is still seen at one of the looks that follow.
    const auto script = [&flow](Session& s) {
      flow.script(s);
      for (int i = 0; i < 3; ++i) s.p.terminal.PushIdle(1000);
    };
    // How often the whole session looks for input.
    int looks = 0;
    {
      Session s;
      script(s);
      s.p.terminal.onWait = [&looks] { ++looks; };
      s.p.Run();
    }
    platform::ClearSignals();
    ASSERT_GT(looks, 20);
    // The last looks are those of the idle seconds and of the script's end.
    const int last = looks - 3;
    const int step = std::max(1, last / 60);
    // Each look: a signal that the next check sees, or a fatal end thrown
    // by the look itself (as a terminal that fails).
    for (int at = 1; at <= last; at += step) {
      for (const bool fatal : {false, true}) {
        SCOPED_TRACE(std::string(fatal ? "fatal end" : "signal") + " at look " +
                     std::to_string(at) + " of " + std::to_string(looks));
        Session s;
        script(s);
        int seen = 0;
        s.p.terminal.onWait = [&seen, at, fatal] {
          if (++seen != at) return;
          if (fatal) throw platform::ProgramExit(203);
          platform::SimulateSignal(SIGTERM);
        };
        s.p.Run();
        platform::ClearSignals();
        ASSERT_TRUE(s.p.Ended()) << s.p.Screen();
        EXPECT_EQ(s.p.ExitCode(), fatal ? 203 : 128 + SIGTERM);
        EXPECT_LE(RecoveryCopies(s.p.dir.Path()).size(), 1u);
        if (s.p.dir.Exists("VU-ZEV.DAT")) {
          const auto a = address::AnalyseCardFile(address::CardFileNames::ForBase("VU-ZEV"));
          EXPECT_TRUE(a.Sound());
        }
      }
    }
  }
}

}  // namespace
