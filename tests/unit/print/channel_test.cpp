/*
 * Prints through the channel to scripted ports and checks which windows the user saw and which
 * bytes arrived. A fixture supplies the port replies, the keys and the recorded screen pictures.
 * Windows wait for input inside the print call, so replies and keys are queued before printing
 * starts. Leaving the scope of a PrintJob ends the job, and the job counts are therefore read
 * after that block.
 */
#include "print/channel.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include <string>
#include <vector>

#include "platform/cp437.h"
#include "print/printing.h"
#include "support/faulty_files.h"
#include "unit/print/print_fixture.h"

namespace {

namespace ps = platform::printer_status;
using print::kPortAsc;
using print::kPortCom1;
using print::kPortLst1;
using print::kPortLst2;

// One scripted dialogue with a printer. The status and send replies are used up in order, and an
// empty list lets everything through.
struct WindowCase {
  const char* name;
  int port;
  std::vector<uint8_t> status, send;
  bool escape;                        // ESC while the window waits
  std::vector<std::string> shown;     // texts some picture held
  std::vector<std::string> notShown;  // texts no picture held
  std::string received;               // what reached the target
};

TEST(Channel, PrinterWindowsWaitResendAndAbort) {
  const std::string kStatusTitle = "Druckerfehler";
  const std::string kByteTitle = "Druckermeldung";
  // The status is read once to notice the fault and again to choose the text. Replies 0x18, 0x18
  // give the off-line text, but 0x18, 0x90 find the printer back at the second read, and 0x90 is
  // shown as number 144. The send list answers single bytes: with 0x90, 0x30 the "a" is taken and
  // the "b" refused, so after ESC only "a" has arrived.
  const std::vector<WindowCase> cases = {
      {"off-line, then ready", kPortLst1, {0x18, 0x18, 0x90}, {}, false,
       {kStatusTitle, "\"Drucker ist Off-Line geschaltet\""}, {}, "ab\r\n"},
      {"out of paper, then ready", kPortLst1, {0x30, 0x30, 0x90}, {}, false,
       {"\"Drucker hat kein Papier mehr\"", "Fehler beheben oder mit [ESC] abbrechen"}, {},
       "ab\r\n"},
      {"back between two reads: the status number", kPortLst2, {0x18, 0x90, 0x90}, {}, false,
       {"Fehlernummer: 144"}, {}, "ab\r\n"},
      {"off-line, ESC skips the rest of the job", kPortLst1, {0x18}, {}, true,
       {"\"Drucker ist Off-Line geschaltet\""}, {}, ""},
      {"time-out alone: no status window, but the byte window", kPortLst1, {0x01},
       {0x90, 0x01, 0x01, 0x90}, false,
       {kByteTitle, "Ihr Drucker scheint gerade beschäftigt zu sein"}, {kStatusTitle},
       "ab\r\n"},
      {"paper out at a byte, ESC", kPortLst1, {}, {0x90, 0x30}, true,
       {kByteTitle, "OnLine geschaltet und Papier eingelegt ist!"}, {}, "a"},
      {"serial time-out, then sent", kPortCom1, {}, {0x80, 0x80, 0x00}, false,
       {"Am seriellen Port kann nicht gedruckt werden!", "Bitte warten Sie noch einen Moment..."},
       {}, "ab\r\n"},
      {"serial time-out, ESC", kPortCom1, {}, {0x00, 0x80}, true,
       {"Evtl. ist auch nur der Druckerpuffer voll!"}, {}, "a"},
  };
  for (const WindowCase& c : cases) {
    test::PrintFixture f;
    // Recording has to start before printing, because the windows are closed again by the time the
    // texts are checked.
    f.hui.RecordFrames();
    f.Use(c.port);
    // LST1 and LST2 are ports 1 and 2 and become targets 0 and 1. A serial port is numbered 3
    // above its target, since the file ports, which have no target here, come between.
    const int target = c.port <= kPortLst2 ? c.port - 1 : c.port - 3;
    f.ports.targets[target].status.assign(c.status.begin(), c.status.end());
    f.ports.targets[target].send.assign(c.send.begin(), c.send.end());
    if (c.escape) {
      // One idle round comes first, so that ESC arrives while the window is already waiting.
      f.hui.terminal.PushIdle(1);
      f.hui.terminal.PushKey(27);
    }
    {
      print::PrintJob job(f.p.channel);
      f.p.PrintLine("ab");
    }
    for (const std::string& s : c.shown) EXPECT_TRUE(f.hui.Showed(s)) << c.name << ": " << s;
    for (const std::string& s : c.notShown) EXPECT_FALSE(f.hui.Showed(s)) << c.name << ": " << s;
    EXPECT_EQ(f.ports.targets[target].received, c.received) << c.name;
    // The abort flag outlives the job, so it can still be read here.
    EXPECT_EQ(f.p.channel.printAborted, c.escape) << c.name;
    // The window is gone again.
    EXPECT_EQ(f.hui.ui.screen.OpenWindows(), 0) << c.name;
    // When ESC comes before the first byte, nothing reaches the target and there is no job to
    // count.
    if (!c.received.empty()) {
      EXPECT_EQ(f.ports.targets[target].jobs, 1) << c.name;
      // An aborted job is still ended at the target, but as cancelled, so that the target can tell
      // it from a complete one.
      EXPECT_EQ(f.ports.targets[target].cancelled, c.escape ? 1 : 0) << c.name;
    }
  }
}

TEST(Channel, AfterAnAbortFilesAreStillWritten) {
  test::PrintFixture f;
  f.Use(kPortAsc);
  // The flag holds back output to printers only; text for a file port goes on being written.
  f.p.channel.printAborted = true;
  f.p.PrintLine("x");
  EXPECT_EQ(f.File("TEST.ASC"), "x\r\n");
}

TEST(Channel, NoStatusCheckNeverShowsTheStatusWindow) {
  test::PrintFixture f;
  f.hui.RecordFrames();
  f.Use(kPortLst1);
  f.p.channel.noStatusCheck = true;
  // This reply would open the status window if it were read, so the count of 0 reads below shows
  // that the port was not even asked.
  f.ports.targets[0].status = {0x18};
  f.p.PrintLine("ab");
  EXPECT_FALSE(f.hui.Showed("Druckerfehler"));
  EXPECT_EQ(f.ports.targets[0].statusReads, 0);
  EXPECT_EQ(f.ports.targets[0].received, "ab\r\n");
}

TEST(Channel, AnEmptyStringSendsNothingAndAsksNothing) {
  test::PrintFixture f;
  f.Use(kPortLst1);
  f.ports.targets[0].status = {0x18};
  // The empty string has to return before the status check, or the off-line reply would open a
  // window for nothing to print. The target's job is not opened either.
  f.p.channel.SendRaw("");
  EXPECT_EQ(f.ports.targets[0].statusReads, 0);
  EXPECT_FALSE(f.ports.targets[0].open);
}

// Bytes a target still holds at the end of the job are offered until taken.
TEST(Channel, TheJobEndDeliversWhatTheTargetHolds) {
  test::PrintFixture f;
  f.hui.RecordFrames();
  f.Use(kPortLst1);
  // Two time-outs and then ready: the flush is repeated while the byte window is shown, and the
  // job then ends normally instead of being cancelled.
  f.ports.targets[0].flush = {ps::kTimeOut, ps::kTimeOut, ps::kReady};
  {
    print::PrintJob job(f.p.channel);
    f.p.PrintLine("a");
  }
  EXPECT_TRUE(f.hui.Showed("Druckermeldung"));
  EXPECT_EQ(f.ports.targets[0].jobs, 1);
  EXPECT_EQ(f.ports.targets[0].cancelled, 0);
}

TEST(Channel, AFailedJobIsReported) {
  test::PrintFixture f;
  f.hui.RecordFrames();
  f.Use(kPortLst1);
  f.ports.targets[0].result = {false, 3};
  // The message appears while the PrintJob is being destroyed, so its confirming key must be
  // queued before the block.
  f.Confirm();
  {
    print::PrintJob job(f.p.channel);
    f.p.PrintLine("a");
  }
  EXPECT_TRUE(f.hui.Showed("Der Druckbefehl meldete den Fehler 3!"));
  EXPECT_EQ(f.ports.targets[0].jobs, 1);
}

// LST2 mapped to nothing is off-line: the user sees why and leaves with ESC.
TEST(Channel, AnUnmappedPortIsOffLine) {
  test::PrintFixture f;
  f.hui.RecordFrames();
  // These are the real ports, not the scripted ones. The channel gets only a plain pointer, and
  // ownership stays with this variable.
  auto linux = platform::OpenLinuxPrinterPorts(platform::ParsePortSettings("LST2 = none", false));
  f.p.channel.SetPorts(linux.get());
  f.Use(kPortLst2);
  f.hui.terminal.PushIdle(1);
  f.hui.terminal.PushKey(27);
  f.p.PrintLine("ab");
  EXPECT_TRUE(f.hui.Showed("\"Drucker ist Off-Line geschaltet\""));
  EXPECT_TRUE(f.p.channel.printAborted);
  // The ports are destroyed before the fixture, as they were declared after it. The channel must
  // let go of them first.
  f.p.channel.SetPorts(nullptr);
}

TEST(Channel, AFullDiskIsToldOnce) {
  test::PrintFixture f;
  f.hui.RecordFrames();
  test::FaultyFiles files;
  f.p.channel.SetFiles(files);
  f.Use(kPortAsc, "FULL");
  files.FailAt(1, {test::FaultyFiles::Step::Write}, true);  // a disk that stays full
  f.Confirm();
  {
    // 300 lines of 250 characters plus line end make 75600 bytes.
    print::PrintJob job(f.p.channel);
    // More than the channel's buffer: the disk fails twice in the job.
    for (int i = 0; i < 300; ++i) f.p.PrintLine(std::string(250, 'x'));
  }
  EXPECT_TRUE(f.hui.Showed("Die Druckdatei FULL.ASC ist unvollständig: der Datenträger ist voll!"));
  EXPECT_EQ(files.Failures(), 2);
  // Only one confirmation was queued, so a second message would have found no key to close it.
  EXPECT_EQ(f.hui.terminal.PendingEvents(), 0u);  // one message, one key
  // The channel must close its file and return to the system's files while the failing file layer
  // still exists, because that object is destroyed before the fixture.
  f.p.channel.Close();
  f.p.channel.SetFiles(platform::SystemFiles());
}

TEST(Channel, ADeviceAtThePrintFilesNameIsNotWaitedOn) {
  test::PrintFixture f;
  f.hui.RecordFrames();
  // The link makes the print file's name lead to something that exists but is no regular file.
  std::filesystem::create_symlink("/dev/null", f.dir.Path() / "DEV.TXT");
  f.Use(print::kPortTxt, "DEV");
  f.Confirm();
  f.p.PrintLine("x");
  EXPECT_TRUE(f.hui.Showed("Die Druckdatei DEV.TXT kann nicht geschrieben werden!"));
}

}  // namespace
