/*
 * Parses settings text into four port targets, held in the order LST1, LST2, COM1, COM2, then
 * opens real ports from them and prints through files, devices and child processes. A job runs in
 * one direction: bytes are sent one at a time, the port may hold them in a buffer, and EndJob
 * delivers the rest and reports how the job went. Output is therefore read back only after EndJob.
 * The environment is shared by the whole test process, so a test that sets a variable removes it
 * right after parsing.
 */
#include "platform/printer_ports.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/printer_targets.h"
#include "support/temp_directory.h"

namespace {

namespace ps = platform::printer_status;
using Kind = platform::PortTarget::Kind;

// Keys are matched in either case, a comment may follow a value, and a carriage return before the
// newline is dropped. A bad line does not stop the parse: its number is noted and the remaining
// lines still count.
TEST(PortSettings, LinesMapThePorts) {
  // The argument false is passed wherever the result must come from the text alone. The calls that
  // leave it out are the ones that expect RAZODO_ variables to count.
  const platform::PortSettings s = platform::ParsePortSettings(
      "# Drucker\n"
      "LST1 = cups:Laser   # the queue\n"
      "lst2=device:/dev/usb/lp0\r\n"
      "COM1 = serial:/dev/ttyUSB0 19200 7E2 rtscts\n"
      "COM2 = command:lpr -P \"Mein Drucker\"\n"
      "LST3 = none\n"
      "COM1 = serial:/dev/ttyS0 fast\n"
      "\n",
      false);
  EXPECT_EQ(s.targets[0].kind, Kind::Cups);
  EXPECT_EQ(s.targets[0].text, "Laser");
  EXPECT_EQ(s.targets[1].kind, Kind::Device);
  EXPECT_EQ(s.targets[1].text, "/dev/usb/lp0");
  EXPECT_EQ(s.targets[2].kind, Kind::Serial);
  EXPECT_EQ(s.targets[2].text, "/dev/ttyUSB0");
  // The first COM1 line stays in force although a later COM1 line is refused. Its "7E2" is split
  // into 7 data bits, parity E and 2 stop bits.
  EXPECT_EQ(s.targets[2].speed, 19200);
  EXPECT_EQ(s.targets[2].dataBits, 7);
  EXPECT_EQ(s.targets[2].parity, 'E');
  EXPECT_EQ(s.targets[2].stopBits, 2);
  EXPECT_TRUE(s.targets[2].rtscts);
  EXPECT_EQ(s.targets[3].kind, Kind::Command);
  // The command is stored as written, quotes included.
  EXPECT_EQ(s.targets[3].text, "lpr -P \"Mein Drucker\"");
  EXPECT_EQ(s.problems, "RA-ZODO.PORTS Zeile 6, RA-ZODO.PORTS Zeile 7");
}

// Ports that take pages: where the PDF goes, and the sheet it is laid out on.
TEST(PortSettings, PdfPortsAndThePaper) {
  platform::PortSettings s = platform::ParsePortSettings(
      "LST1 = pdf:\nLST2 = pdffile:~/Druck\nCOM1 = PDF:Laser\npaper = Letter\nPAPER = A3\n", false);
  // The refused A3 line leaves the Letter set before it untouched.
  EXPECT_EQ(s.paper, platform::PaperSize::Letter);
  EXPECT_EQ(s.problems, "RA-ZODO.PORTS Zeile 5");
  const auto ports = platform::OpenLinuxPrinterPorts(s);
  using Out = platform::PrinterPorts::PageOutput;
  // "pdf:" with no queue name and "PDF:Laser" both send their pages to CUPS.
  EXPECT_EQ(ports->PagesTo(platform::kLst1), Out::Cups);
  EXPECT_EQ(ports->PagesTo(platform::kLst2), Out::File);
  // The directory is handed on as typed, with "~" not yet replaced by the home directory.
  EXPECT_EQ(ports->PageDirectory(platform::kLst2), "~/Druck");
  EXPECT_EQ(ports->PagesTo(platform::kCom1), Out::Cups);
  EXPECT_EQ(ports->PagesTo(platform::kCom2), Out::None);
  EXPECT_EQ(ports->Paper(), platform::PaperSize::Letter);
  EXPECT_EQ(ports->ParallelStatus(platform::kLst2), ps::kReady);

  ::setenv("RAZODO_PAPER", "a4", 1);
  // The variable wins over the PAPER line, and its lower-case "a4" is accepted.
  s = platform::ParsePortSettings("PAPER = Letter\n");
  ::unsetenv("RAZODO_PAPER");
  EXPECT_EQ(s.paper, platform::PaperSize::A4);
}

// A queue's state and reasons as the printer windows see them.
TEST(LinuxPorts, CupsStatesBecomeStatusBits) {
  // The numbers are the IPP printer states: 3 idle, 4 processing, 5 stopped.
  struct Case {
    int state;
    const char* reasons;
    uint8_t status;
  };
  // State 5 sets the I/O error bit even without a reason. A reason counts bare or with "-error" or
  // "-report", but the "-warning" ones leave the printer ready. Reasons are split at commas and
  // their bits added: "none,media-empty-report,stopped" gives both paper out and I/O error. kReady
  // stays set in each row.
  const Case cases[] = {
      {3, "none", ps::kReady},
      {4, "", ps::kReady},
      {5, "", ps::kReady | ps::kIoError},
      {3, "media-empty-error", ps::kReady | ps::kPaperOut},
      {3, "media-needed", ps::kReady | ps::kPaperOut},
      {3, "media-jam-error", ps::kReady | ps::kIoError},
      {3, "offline-report", ps::kReady | ps::kIoError},
      {4, "toner-low-warning,media-empty-warning", ps::kReady},
      {5, "paused", ps::kReady | ps::kIoError},
      {3, "none,media-empty-report,stopped", ps::kReady | ps::kPaperOut | ps::kIoError},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::CupsStatus(c.state, c.reasons), c.status) << c.state << " " << c.reasons;
}

// With no settings LST1 still prints, while the other ports checked here stay unmapped until a
// line or a variable names a target.
TEST(PortSettings, DefaultsAndEnvironment) {
  platform::PortSettings s = platform::ParsePortSettings("", false);
  EXPECT_EQ(s.targets[0].kind, Kind::Cups);  // the CUPS default destination
  EXPECT_EQ(s.targets[0].text, "");
  EXPECT_EQ(s.targets[1].kind, Kind::None);
  EXPECT_EQ(s.targets[2].kind, Kind::None);

  ::setenv("RAZODO_LST1", "none", 1);
  ::setenv("RAZODO_COM2", "shell:cat > x", 1);
  ::setenv("RAZODO_LST2", "gibt es nicht", 1);
  s = platform::ParsePortSettings("LST1 = cups:Laser\n");
  ::unsetenv("RAZODO_LST1");
  ::unsetenv("RAZODO_COM2");
  ::unsetenv("RAZODO_LST2");
  // RAZODO_LST1 replaces the file's "cups:Laser", so a variable can also switch a port off.
  EXPECT_EQ(s.targets[0].kind, Kind::None);
  EXPECT_EQ(s.targets[3].kind, Kind::Shell);
  // A bad value from the environment is reported by the variable's name, as it has no line number.
  EXPECT_EQ(s.problems, "RAZODO_LST2");
}

// The caller owns the ports, and they must outlive each use through the reference given to Send.
std::unique_ptr<platform::PrinterPorts> Ports(const std::string& settings) {
  return platform::OpenLinuxPrinterPorts(platform::ParsePortSettings(settings, false));
}

// Targets from kCom1 upwards are serial and those below are parallel, so the order of the
// constants decides which call is used. A failed ASSERT leaves only this function: the calling
// test goes on to its own checks.
void Send(platform::PrinterPorts& ports, int target, const std::string& bytes) {
  for (char c : bytes) {
    if (target >= platform::kCom1)
      ASSERT_EQ(ports.SerialSend(target, uint8_t(c)) & ps::kSerialTimeOut, 0);
    else
      ASSERT_EQ(ports.ParallelPrint(target, uint8_t(c)) & ps::kNotTaken, 0);
  }
}

// A command gets the job on its standard input, without a shell: the
// quoted word is one argument and "$HOME" stays as it is.
TEST(LinuxPorts, ACommandGetsTheJobOnItsInput) {
  // The commands run inside this directory: they write relative names, and the results are read
  // back from here.
  test::TempDirectory dir;
  // The blank in "Aus gabe" shows the splitting: had the quotes not held the word together, dd
  // would have got two arguments and written another file.
  auto ports = Ports("LST2 = command:dd \"of=Aus gabe\" status=none\n"
                     "COM1 = shell:cat > \"$PWD/shell.out\"\n"
                     "COM2 = command:sh -c \"exit 3\"\n");
  EXPECT_EQ(ports->ParallelStatus(platform::kLst2), ps::kReady);
  // The literal is split after \x1b because E is a hex digit and would otherwise become part of
  // the escape.
  Send(*ports, platform::kLst2, "ab\x1b" "E$HOME\r\n");
  EXPECT_TRUE(ports->JobOpen(platform::kLst2));
  // EndJob has to close the command's input and wait for it to finish, or the file read next could
  // still be incomplete.
  EXPECT_TRUE(ports->EndJob(platform::kLst2, false).ok);
  EXPECT_EQ(dir.Read("Aus gabe"), "ab\x1b" "E$HOME\r\n");
  // A second job starts the command again.
  Send(*ports, platform::kLst2, "2");
  ports->EndJob(platform::kLst2, false);
  // dd empties its output file when it starts, so only "2" is left; a command still running from
  // the first job would have kept the earlier text.
  EXPECT_EQ(dir.Read("Aus gabe"), "2");

  Send(*ports, platform::kCom1, "seriell");
  EXPECT_TRUE(ports->EndJob(platform::kCom1, false).ok);
  EXPECT_EQ(dir.Read("shell.out"), "seriell");

  Send(*ports, platform::kCom2, "x");
  platform::JobResult r = ports->EndJob(platform::kCom2, false);
  EXPECT_FALSE(r.ok);
  // The exit status of the command is passed on in the result, and any status but 0 makes the job
  // fail.
  EXPECT_EQ(r.exitStatus, 3);
}

// Opening the ports succeeds even when their targets do not exist. The failure shows later, in the
// status, at a flush or at the end of the job.
TEST(LinuxPorts, UnreachableTargetsAreOffLine) {
  auto ports = Ports("LST1 = none\n"
                     "LST2 = device:/nicht/da/lp0\n"
                     "COM1 = command:/nicht/da/lpr\n"
                     "COM2 = serial:/nicht/da/ttyS0\n");
  EXPECT_EQ(ports->ParallelStatus(platform::kLst1) & ps::kIoError, ps::kIoError);
  EXPECT_EQ(ports->ParallelStatus(platform::kLst2) & ps::kIoError, ps::kIoError);
  // A byte is taken into the target's buffer; delivering it fails.
  ports->ParallelPrint(platform::kLst2, 'a');
  // The parallel port answers a failed delivery with kNotTaken, the serial ports below with
  // kSerialTimeOut.
  EXPECT_NE(ports->Flush(platform::kLst2) & ps::kNotTaken, 0);
  EXPECT_FALSE(ports->EndJob(platform::kLst2, false).ok);  // what was held is lost: said so
  ports->SerialSend(platform::kCom1, 'a');
  EXPECT_EQ(ports->Flush(platform::kCom1), ps::kSerialTimeOut);
  EXPECT_TRUE(ports->EndJob(platform::kCom1, true).ok);  // cancelled: nothing to report
  ports->SerialSend(platform::kCom2, 'a');
  EXPECT_EQ(ports->Flush(platform::kCom2), ps::kSerialTimeOut);
}

// A file in place of a printer device: no printer status, written as it is.
TEST(LinuxPorts, ADeviceIsWrittenDirectly) {
  test::TempDirectory dir;
  // The file is created first because a missing device path counts as off-line.
  dir.Write("lp0", "");
  auto ports = Ports("LST1 = device:" + (dir.Path() / "lp0").string() + "\n");
  EXPECT_EQ(ports->ParallelStatus(platform::kLst1), ps::kReady);
  std::string big(10000, 'x');  // more than the ports hold at once
  // Send checks each of the 10000 bytes, so the port must empty its buffer on the way without
  // refusing one.
  Send(*ports, platform::kLst1, big);
  EXPECT_EQ(ports->Flush(platform::kLst1), ps::kReady);
  ports->EndJob(platform::kLst1, false);
  // A plain comparison keeps 10000 characters out of the failure message.
  EXPECT_TRUE(dir.Read("lp0") == big);
}

}  // namespace
