#pragma once
// The printer driver record: one printer's output port, paper geometry,
// the control codes behind the 21 dot commands and the 256-byte character
// table. A driver file (*.PRN) holds the record byte for byte and nothing
// else, so the record is kept as its 1004 bytes and read through accessors;
// bytes behind a string's length are kept as they came.
//
//  Offset  Size  Field
//     0      9   name: length byte + up to 8 characters (empty: no driver)
//     9      1   port 1..6 (LST1, LST2, TXT file, ASC file, COM1, COM2)
//    10      1   paperLength in lines (72)
//    11      1   leftMargin: blanks before every printed line (0)
//    12      1   perforation: blank lines over each page end (6)
//    13    735   21 entries of 35 bytes, entry k at 13 + 35 (k - 1):
//                  +0   4  command: length byte + up to 3 characters
//                  +4  21  label: length byte + up to 20 characters
//                  +25  9  codes 1..9
//                  +34  1  codeCount 0..9
//   748    256   charTable: the byte sent for each text byte
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace print {

constexpr int kDriverSize = 1004;
constexpr int kEntries = 21;
constexpr int kMaxCodes = 9;
constexpr int kMaxDriverName = 8;

// Entries with a fixed meaning.
constexpr int kEntryInit = 1;
constexpr int kEntryControlOn = 16;   // ".BA": sent before a control character
constexpr int kEntryControlOff = 17;  // ".EA": sent after it

// Values of port.
constexpr int kPortLst1 = 1, kPortLst2 = 2, kPortTxt = 3, kPortAsc = 4, kPortCom1 = 5,
              kPortCom2 = 6;

struct PrinterDriver {
  std::array<uint8_t, kDriverSize> record{};

  std::string name() const { return Text(0, kMaxDriverName); }
  void setName(std::string_view s) { SetText(0, kMaxDriverName, s); }
  uint8_t& port() { return record[9]; }
  uint8_t port() const { return record[9]; }
  uint8_t& paperLength() { return record[10]; }
  uint8_t paperLength() const { return record[10]; }
  uint8_t& leftMargin() { return record[11]; }
  uint8_t leftMargin() const { return record[11]; }
  uint8_t& perforation() { return record[12]; }
  uint8_t perforation() const { return record[12]; }

  // Entry k = 1..21.
  std::string command(int k) const { return Text(EntryOffset(k), 3); }
  void setCommand(int k, std::string_view s) { SetText(EntryOffset(k), 3, s); }
  std::string label(int k) const { return Text(EntryOffset(k) + 4, 20); }
  void setLabel(int k, std::string_view s) { SetText(EntryOffset(k) + 4, 20, s); }
  // Code q = 1..9 of entry k.
  uint8_t& code(int k, int q) { return record[std::size_t(EntryOffset(k) + 24 + q)]; }
  uint8_t code(int k, int q) const { return record[std::size_t(EntryOffset(k) + 24 + q)]; }
  uint8_t& codeCount(int k) { return record[std::size_t(EntryOffset(k) + 34)]; }
  uint8_t codeCount(int k) const { return record[std::size_t(EntryOffset(k) + 34)]; }
  // The valid codes of entry k (a stored count above 9 counts as 9).
  std::string_view Codes(int k) const;

  uint8_t* charTable() { return record.data() + 748; }
  const uint8_t* charTable() const { return record.data() + 748; }

  static constexpr int EntryOffset(int k) { return 13 + 35 * (k - 1); }

 private:
  // A length-prefixed string of at most `capacity` characters; a length byte
  // beyond the field (a damaged file) reads as the whole field.
  std::string Text(int offset, int capacity) const;
  void SetText(int offset, int capacity, std::string_view s);
};

// The defaults: no name, port 1, 72 lines, margin 0, perforation 6, the
// identity table, and the 21 entries with their commands and labels.
void ResetDriver(PrinterDriver& d);

// Its command when it takes part in dot-command matching: exactly three
// characters once trailing blanks are removed; empty otherwise.
std::string_view MatchingCommand(const PrinterDriver& d, int k);

// The name with trailing blanks removed, at most 8 characters.
std::string CurrentDriverName(const PrinterDriver& d);

// A name as a plain file name in the current directory: a driver file may
// carry any bytes in its name, but the files named after it ("name.PRN",
// "name.TXT", "name.ASC") never lie elsewhere. "/", "\\" and control bytes
// become "_".
std::string PlainName(std::string_view name);

}  // namespace print
