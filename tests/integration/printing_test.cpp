// Printing through the program's own menus and keys, on scripted printer
// ports.
#include <gtest/gtest.h>

#include <csignal>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/cp437.h"
#include "platform/signals.h"
#include "support/program.h"
#include "support/scripted_printer_ports.h"
#include "ui/keys.h"

namespace {

namespace k = ui::key;

struct PrintingRun : test::ProgramRun {
  PrintingRun() {
    prepare = [this](app::App& a) { a.printerPorts = ports; };
  }
  // The model driver "epson9" as the configured printer.
  void UseEpson9() {
    std::filesystem::copy_file(std::string(RAZODO_BUILD_DIR) + "/epson9.PRN",
                               dir.Path() / "epson9.PRN");
    dir.Write("RA-ZODO.CFG", "epson9\r\n");
  }
  const std::string& Lst1() const { return ports->targets[platform::kLst1].received; }
  std::shared_ptr<test::ScriptedPrinterPorts> ports =
      std::make_shared<test::ScriptedPrinterPorts>();
};

std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

TEST(Printing, TheMenuPrintsTheDocumentAsOneJob) {
  PrintingRun p;
  p.UseEpson9();
  p.Type("e");  // "Editieren"
  p.Type("ab.BFcd.EFef");
  p.Keys({k::kEsc});
  p.Type("d");  // "Drucken"
  p.Then([&] { EXPECT_TRUE(p.ScreenShows("Text auf Drucker ausgeben?")) << p.Screen(); });
  p.Keys({k::kEnter});  // "Ja"
  p.Run();
  const std::string line(p.app->editor.store.Stored(1));
  ASSERT_NE(line.find("ab.BF"), std::string::npos) << line;
  std::string expected = line.substr(0, line.find("ab")) + "ab\x1b" "Ecd\x1b" "Fef\r\n";
  expected += Repeat(" \r\n", 65 + 6);  // the page filled, the perforation
  EXPECT_EQ(p.Lst1(), expected);
  EXPECT_EQ(p.ports->targets[platform::kLst1].jobs, 1);
  EXPECT_EQ(p.app->editor.paperLength, 72);
}

TEST(Printing, CtrlKPPrintsTheBlockAfterAsking) {
  PrintingRun p;
  p.UseEpson9();
  p.Type("e");
  p.Keys({k::kHome});
  p.Type("eins");
  p.Keys({k::kEnter, k::kHome});
  p.Type("zwei.BU");
  p.Keys({k::kHome, k::Ctrl('K'), 'B', k::kEnd, k::Ctrl('K'), 'K'});  // line 2 only
  p.Keys({k::Ctrl('K'), 'P'});
  p.Then([&] { EXPECT_TRUE(p.ScreenShows("Block mit 1 Zeilen drucken?")) << p.Screen(); });
  p.Keys({k::kEnter});
  p.Run();
  EXPECT_EQ(p.Lst1(), "zwei\x1b-\x01\r\n");
  EXPECT_EQ(p.ports->targets[platform::kLst1].jobs, 1);
}

TEST(Printing, ControlCodesAreInsertedFromTheMenuAndAltS) {
  PrintingRun p;
  p.Type("e");
  p.Keys({k::kHome});
  p.Type("ab");
  p.Keys({k::AltLetter('S')});
  p.Then([&] { EXPECT_TRUE(p.ScreenShows("[ Steuercodes ]")) << p.Screen(); });
  p.Type("t");  // "feTtdruck aus"
  p.Type("c");
  p.Keys({k::kEsc});
  p.Type("u");  // main menu "steUercodes"
  p.Type("f");  // "Fettdruck ein": inserted, and on in the editor
  p.Type("x");
  p.Keys({k::kEsc});
  p.Type("u");
  p.Keys({k::kEsc});  // "Zurück": the main menu again
  p.Then([&] { EXPECT_TRUE(p.ScreenShows("[ RA-ZODO 2.03 ]")) << p.Screen(); });
  p.Run();
  const std::string line(p.app->editor.store.Stored(1));
  EXPECT_EQ(line.substr(line.find('a')), "ab.EFc.BFx");
}

TEST(Printing, ADriverOfTheWrongSizeIsRefusedAtStart) {
  PrintingRun p;
  p.dir.Write("RA-ZODO.CFG", "KAPUTT\r\n");
  p.dir.Write("KAPUTT.PRN", std::string(1003, '\0'));
  p.Then([&] { EXPECT_TRUE(p.ScreenShows("Inkompatibler Druckertreiber!")) << p.Screen(); });
  p.Keys({k::kEnter});
  p.Then([&] { EXPECT_TRUE(p.ScreenShows("Druckerdatei nicht gefunden!")) << p.Screen(); });
  p.Keys({k::kEnter});
  p.Then([&] { EXPECT_TRUE(p.ScreenShows("[ RA-ZODO 2.03 ]")) << p.Screen(); });
  p.Run();
  EXPECT_EQ(p.app->printing.channel.channelIndex, 0);
  EXPECT_EQ(p.app->printing.driver.name(), "");
}

TEST(Printing, TheChosenDriverIsTheConfiguredPrinter) {
  PrintingRun p;
  std::filesystem::copy_file(std::string(RAZODO_BUILD_DIR) + "/hpii.PRN",
                             p.dir.Path() / "hpii.PRN");
  p.Type("i");  // "brIef/Drucker"
  p.Type("w");  // "drucker Wählen"
  p.Then([&] { EXPECT_TRUE(p.ScreenShows("Wählen Sie einen Druckertreiber aus!")) << p.Screen(); });
  p.Type("h");
  p.Keys({k::kEnter});
  p.Then([&] {
    EXPECT_EQ(p.app->printing.driver.name(), "hpii");
    EXPECT_EQ(p.app->editor.paperLength, 64);
  });
  p.Keys({k::kEsc, k::AltLetter('X')});
  p.Run();
  ASSERT_TRUE(p.Ended());
  EXPECT_EQ(p.dir.Read("RA-ZODO.CFG").substr(0, 6), "hpii\r\n");
}

// A port that keeps each job as a PDF named after the document: asked
// before one is replaced.
TEST(Printing, APdfFilePortKeepsEachJobAsAFile) {
  PrintingRun p;
  p.UseEpson9();
  p.dir.Write("BRIEF.TXT", "Sehr geehrte .BFFrau.EF M\x81ller,\xff\r\n");
  auto& lst1 = p.ports->targets[platform::kLst1];
  lst1.pages = platform::PrinterPorts::PageOutput::File;
  lst1.pageDirectory = "pdf";
  std::filesystem::create_directory(p.dir.Path() / "pdf");
  // Each time a start of the program that prints from its main menu and
  // answers what comes: the messages come while the job ends, so what they
  // did is seen in the files and in a document that took none of the keys.
  const auto print = [&](std::initializer_list<int> answers) {
    p.Type("d");
    p.Keys({k::kEnter});  // "Text auf Drucker ausgeben?" "Ja"
    // Typed once the printing has ended: keys typed during it are dropped.
    p.terminal.PushIdle(60000);
    p.Keys(answers);
    p.Run({"BRIEF.TXT"});
    EXPECT_EQ(p.app->editor.store.Stored(1), "Sehr geehrte .BFFrau.EF M\x81ller,\xff");
  };
  print({k::kEnter});  // "Die Seiten stehen in pdf/BRIEF.pdf."
  EXPECT_TRUE(p.dir.Read("pdf/BRIEF.pdf").starts_with("%PDF-"));
  p.dir.Write("pdf/BRIEF.pdf", "alt");
  print({'n', k::kEnter});  // "... gibt es schon. Überschreiben?", "... nicht gespeichert."
  EXPECT_EQ(p.dir.Read("pdf/BRIEF.pdf"), "alt");
  print({'j', k::kEnter});
  EXPECT_TRUE(p.dir.Read("pdf/BRIEF.pdf").starts_with("%PDF-"));
  EXPECT_EQ(lst1.received, "");  // no printer bytes
  EXPECT_FALSE(p.dir.Exists("BRIEF.pdf"));
}

TEST(Printing, APdfQueueGetsOnePdfPerPrintCommand) {
  PrintingRun p;
  p.UseEpson9();
  auto& lst1 = p.ports->targets[platform::kLst1];
  lst1.pages = platform::PrinterPorts::PageOutput::Cups;
  p.Type("e");
  p.Type("zwei .BUSeiten.EU");
  p.Keys({k::kEsc});
  p.Type("d");
  p.Keys({k::kEnter});
  p.Run();
  ASSERT_EQ(lst1.pdfs.size(), 1u);
  EXPECT_TRUE(lst1.pdfs[0].starts_with("%PDF-"));
  EXPECT_EQ(lst1.received, "");
}

// "seitenansicHt" in the Brief/Drucker menu and Alt-V in the editor: the pages as epson9
// prints them, 66 document lines on the first sheet.
TEST(Printing, ThePreviewShowsThePagesOfALetter) {
  PrintingRun p;
  p.UseEpson9();
  std::string letter = "Sehr geehrte .BFFrau.EF M\x81ller,\xff\r\n";
  for (int i = 2; i <= 70; ++i) letter += "Zeile " + std::to_string(i) + "\xff\r\n";
  p.dir.Write("BRIEF.TXT", letter);
  p.Type("ih");
  p.Then([&] {
    EXPECT_TRUE(p.ScreenShows("Seitenansicht  Seite 1 von 2, Zeile 1")) << p.Screen();
    EXPECT_EQ(p.Row(2), "Sehr geehrte Frau Müller,");
    EXPECT_EQ(p.Row(24), "Zeile 23");
  });
  p.Keys({k::kDown, k::kDown});
  p.Then([&] { EXPECT_EQ(p.Row(2), "Zeile 3") << p.Screen(); });
  p.Keys({k::kPgDn});
  p.Then([&] {
    EXPECT_TRUE(p.ScreenShows("Seite 2 von 2, Zeile 1")) << p.Screen();
    EXPECT_EQ(p.Row(2), "Zeile 67");
  });
  p.Keys({k::kPgDn, k::kEsc});
  p.Then([&] { EXPECT_TRUE(p.ScreenShows("[ Brief/Drucker ]")) << p.Screen(); });
  p.Keys({k::kEsc, k::kEsc});  // the main menu, the editor
  p.Keys({k::AltLetter('V')});
  p.Then([&] { EXPECT_TRUE(p.ScreenShows("Seitenansicht  Seite 1 von 2")) << p.Screen(); });
  p.Keys({k::kEsc});
  p.Run({"BRIEF.TXT"});
  EXPECT_EQ(p.app->ui.screen.OpenWindows(), 1);  // the base window alone
  EXPECT_EQ(p.ports->targets[platform::kLst1].received, "");  // nothing printed
}

}  // namespace

// SIGTERM while the printer holds the program up: the job is given up on
// the way out (no window, no wait), the program ends with the signal's code
// and the text is kept in a recovery copy.
TEST(Printing, ATerminateSignalWhilePrintingEndsTheProgramCleanly) {
  struct Case {
    const char* name;
    std::deque<uint8_t> send, flush;
    platform::JobResult result;
    bool cancelled;  // the signal came while printing, not at the job's end
  };
  const uint8_t ready = platform::printer_status::kReady;
  const uint8_t busy = platform::printer_status::kNotTaken;
  const Case cases[] = {
      // The job is left by the program's end: it is cancelled without a
      // window (the printer still holds the program up).
      {"the printer stops taking bytes", {ready, ready, busy}, {busy}, {}, true},
      // The job has ended; its error message waits for a key when the
      // signal comes.
      {"the job ends with an error", {}, {}, {false, 3}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ClearSignals();
    PrintingRun p;
    p.UseEpson9();
    auto& lst1 = p.ports->targets[platform::kLst1];
    lst1.send = c.send;
    lst1.flush = c.flush;
    lst1.result = c.result;
    p.Type("e");
    p.Type("Brief an Anna");
    p.Keys({k::kEsc});
    p.Type("d");
    p.Keys({k::kEnter});  // "Ja": the printer takes two bytes, then waits
    p.Then([] { platform::SimulateSignal(SIGTERM); });
    p.Run();
    platform::ClearSignals();
    ASSERT_TRUE(p.Ended()) << p.Screen();
    EXPECT_EQ(p.ExitCode(), 128 + SIGTERM);
    EXPECT_EQ(lst1.jobs, 1);
    EXPECT_EQ(lst1.cancelled, c.cancelled ? 1 : 0);
    if (c.cancelled) {
      EXPECT_EQ(lst1.received.size(), 2u);
    }
    EXPECT_TRUE(std::filesystem::exists(p.dir.Path() / "NONAME.R01"));
  }
}
