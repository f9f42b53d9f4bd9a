/*
 * Checks the printer driver as a fixed record of 1004 bytes, and its way to and from disk. Because
 * the file is that record unchanged, the tests write drivers as raw bytes and compare files with
 * the record in memory. Loading also remembers whether the driver came from a program directory,
 * and a later save uses this to choose where to write. The last test loads the built model drivers
 * through the same path.
 */
#include "print/driver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "print/character_tables.h"
#include "print/driver_file.h"
#include "unit/print/print_fixture.h"

namespace {

using print::PrinterDriver;

// Gives the record as it would stand in a file, for writing test drivers and for comparing saved
// ones.
std::string Bytes(const PrinterDriver& d) {
  return std::string(d.record.begin(), d.record.end());
}

// The reset has to come first, since it empties the name and sets the default port.
PrinterDriver Named(const std::string& name, int port = print::kPortLst1) {
  PrinterDriver d;
  print::ResetDriver(d);
  d.setName(name);
  d.port() = uint8_t(port);
  return d;
}

TEST(Driver, RecordLayoutAndDefaults) {
  PrinterDriver d;
  // A filler other than 0 makes sure that zeros found below were written by the reset.
  d.record.fill(0xAA);
  print::ResetDriver(d);
  const std::string r = Bytes(d);
  // The size is 13 bytes of head, 21 entries of 35 bytes and 256 bytes of character table: 13 +
  // 735 + 256 = 1004. The table therefore starts at 748.
  ASSERT_EQ(r.size(), 1004u);
  EXPECT_EQ(r[0], 0);                                      // no name
  // The name takes 9 bytes, a length and 8 characters, so the port is at offset 9. 0x48 is the
  // paper length 72.
  EXPECT_EQ(r.substr(9, 4), std::string("\x01\x48\x00\x06", 4));  // port, 72, 0, 6
  EXPECT_EQ(r.substr(13, 4), "\x03.IN");
  EXPECT_EQ(r.substr(17, 15), "\x0eInitialisieren");
  // Entries count from 1 in the interface, so entry 8 starts after 7 others. Each begins with a
  // length byte and the command.
  EXPECT_EQ(r.substr(13 + 35 * 7, 4), "\x03.BF");
  EXPECT_EQ(r.substr(13 + 35 * 15 + 4, 17), "\x10\"ASCII < 32\" ein");
  EXPECT_EQ(r.substr(13 + 35 * 20, 9), "\x03.  \x04" "frei");
  EXPECT_EQ(r[13 + 35 * 20 + 34], 0);  // codeCount
  // The default table prints each byte as itself; the cast is needed because char may be signed.
  for (int b = 0; b < 256; ++b) EXPECT_EQ(uint8_t(r[std::size_t(748 + b)]), b);
  EXPECT_EQ(print::MatchingCommand(d, 8), ".BF");
  EXPECT_EQ(print::MatchingCommand(d, 18), "");
  // A damaged length byte reads as the whole field.
  d.record[0] = 200;
  EXPECT_EQ(d.name().size(), 8u);
  // A count above the room for codes is cut to the 9 that an entry can hold, so a bad file cannot
  // make Codes read into the next entry.
  d.codeCount(8) = 12;
  EXPECT_EQ(d.Codes(8).size(), 9u);
}

TEST(DriverFile, LoadRefusesOtherSizesAndKeepsTheDriver) {
  // One byte too few, one too many and an empty file: the size must match exactly.
  for (int size : {1003, 1005, 0}) {
    test::PrintFixture f;
    f.p.driver.setName("ALT");
    f.dir.Write("BAD.PRN", std::string(std::size_t(size), 'x'));
    // Both messages are queued, and the check for an empty queue shows that both appeared.
    f.Confirm();  // "Inkompatibler Druckertreiber!"
    f.Confirm();  // "Druckerdatei nicht gefunden!"
    f.hui.RecordFrames();
    print::LoadConfiguredDriver(f.p, "BAD");
    EXPECT_EQ(f.p.driver.name(), "ALT") << size;
    EXPECT_EQ(f.hui.terminal.PendingEvents(), 0u) << size;
    EXPECT_EQ(f.p.channel.channelIndex, 0);
  }
}

TEST(DriverFile, NamesAreCutToEightAndFilesKeepTheirStoredName) {
  test::PrintFixture f;
  f.dir.Write("LANGERNA.PRN", Bytes(Named("ALTNAME", print::kPortAsc)));
  // The file is looked up under the first eight letters, LANGERNA, but the driver keeps the name
  // stored inside the record.
  ASSERT_TRUE(print::LoadDriver(f.p, "LANGERNAME"));
  // From here on the driver goes by ALTNAME: the print file and the next save use it, not the name
  // that was asked for.
  EXPECT_EQ(print::CurrentDriverName(f.p.driver), "ALTNAME");
  // Loading opened the channel of the file's port.
  EXPECT_EQ(f.p.channel.channelIndex, 3);
  EXPECT_TRUE(f.dir.Exists("ALTNAME.ASC"));
  ASSERT_TRUE(print::SaveDriver(f.p, f.p.driver.name()));
  EXPECT_EQ(f.dir.Read("ALTNAME.PRN"), Bytes(f.p.driver));
  EXPECT_FALSE(print::LoadDriver(f.p, "FEHLT"));  // silent
  EXPECT_EQ(f.hui.terminal.PendingEvents(), 0u);
}

TEST(DriverFile, ProgramDirectoryDriversAreSavedBackThere) {
  test::PrintFixture f;
  const auto program = f.dir.Path() / "prog";
  std::filesystem::create_directory(program);
  f.p.driverDirectories = {program.string()};
  f.dir.Write("prog/EIGEN.PRN", Bytes(Named("EIGEN")));
  ASSERT_TRUE(print::LoadDriver(f.p, "EIGEN"));
  EXPECT_TRUE(f.p.loadedFromProgramDir);
  f.p.driver.paperLength() = 50;
  ASSERT_TRUE(print::SaveDriver(f.p, "EIGEN"));
  // Offset 10 is the paper length, just after the port.
  EXPECT_EQ(f.dir.Read("prog/EIGEN.PRN")[10], 50);
  EXPECT_FALSE(f.dir.Exists("EIGEN.PRN"));

  f.dir.Write("HIER.PRN", Bytes(Named("HIER")));
  // Loading from the working directory clears the flag, so the next save of EIGEN goes there too,
  // although a driver of that name exists in the program directory.
  ASSERT_TRUE(print::LoadDriver(f.p, "HIER"));
  EXPECT_FALSE(f.p.loadedFromProgramDir);
  ASSERT_TRUE(print::SaveDriver(f.p, "EIGEN"));
  EXPECT_TRUE(f.dir.Exists("EIGEN.PRN"));
}

TEST(DriverFile, AnInstalledDriverThatCannotBeWrittenIsSavedHere) {
  test::PrintFixture f;
  f.hui.RecordFrames();
  f.p.driver = Named("MODELL");
  f.p.loadedFromProgramDir = true;
  // No directory can be created under /proc, so the first attempt to write must fail.
  f.p.driverDirectory = "/proc/ra-zodo-nicht-da";
  f.Confirm();
  ASSERT_TRUE(print::SaveDriver(f.p, "MODELL"));
  EXPECT_EQ(f.dir.Read("MODELL.PRN"), Bytes(f.p.driver));
  // With the flag cleared, later saves go straight to the working directory.
  EXPECT_FALSE(f.p.loadedFromProgramDir);
  EXPECT_EQ(f.hui.terminal.PendingEvents(), 0u);
}

TEST(DriverFile, AWriteErrorShowsTheDiskErrorBox) {
  test::PrintFixture f;
  std::filesystem::create_directory(f.dir.Path() / "X.PRN");  // a directory in the way
  f.Confirm();
  EXPECT_FALSE(print::SaveDriver(f.p, "X"));
  EXPECT_EQ(f.hui.terminal.PendingEvents(), 0u);
}

// The eight model drivers built from data/drivers.
TEST(ModelDrivers, FilesHoldTheirFamilysCodes) {
  // The codes that printers of one family share, with their usual paper length and perforation.
  struct Family {
    std::string bold, boldOff, under, underOff;
    int paper, perforation;
  };
  // The last code ends in a zero byte and needs its length given, or it would be cut to two
  // characters.
  const Family escp{"\x1b" "E", "\x1b" "F", "\x1b-\x01", std::string("\x1b-\x00", 3), 72, 6};
  const Family pcl{"\x1b(s3B", "\x1b(s0B", "\x1b&d0D", "\x1b&d@", 64, 0};
  // The first five names in the list belong to the ESC/P family, the other three to PCL.
  for (int i = 0; i < 8; ++i) {
    const std::string name = print::kModelDrivers[i];
    const Family& family = i < 5 ? escp : pcl;
    std::string bytes;
    const std::string path = std::string(RAZODO_BUILD_DIR) + "/" + name + ".PRN";
    // LoadDriver fails without a message, so a driver that was not built is reported here with its
    // path.
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    test::PrintFixture f;
    f.p.driverDirectories = {RAZODO_BUILD_DIR};
    ASSERT_TRUE(print::LoadDriver(f.p, name)) << name;
    const PrinterDriver& d = f.p.driver;
    EXPECT_TRUE(f.p.loadedFromProgramDir);
    EXPECT_EQ(d.name(), name);
    EXPECT_EQ(d.port(), 1) << name;
    EXPECT_EQ(d.Codes(8), family.bold) << name;
    EXPECT_EQ(d.Codes(9), family.boldOff) << name;
    EXPECT_EQ(d.Codes(14), family.under) << name;
    EXPECT_EQ(d.Codes(15), family.underOff) << name;
    EXPECT_EQ(d.paperLength(), family.paper) << name;
    EXPECT_EQ(d.perforation(), family.perforation) << name;
    EXPECT_FALSE(d.Codes(16).empty()) << name;  // the control-character wrapper
    // Byte 255 must come out as a blank, not as a character of the printer's own.
    EXPECT_EQ(d.charTable()[255], ' ') << name;
    EXPECT_EQ(d.charTable()[0x84], i < 5 ? 0x84 : 204) << name;  // PC8 or ROMAN-8 "ä"
  }
}

}  // namespace
