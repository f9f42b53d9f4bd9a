#pragma once
// The line pipeline: a printed line becomes a stream of events — text runs,
// dot-command entries 1..21, control characters, line ends and form feeds —
// which a sink consumes. The byte encoder turns them into the driver's bytes
// on the output channel; a page renderer can take the same stream.
//
// Every byte is first mapped through the driver's character table; a dot
// command is the driver's three-character command in the mapped text, found
// as soon as its third character is read, never across a control character.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "print/channel.h"
#include "print/driver.h"

namespace print {

class PrintSink {
 public:
  virtual ~PrintSink() = default;
  // Text as the document has it (CP437) and as mapped for the printer; the
  // same length. The left margin comes as a run of blanks.
  virtual void Text(std::string_view source, std::string_view mapped) = 0;
  // A dot command stood here: entry 1..21 of the driver.
  virtual void Command(int entry) = 0;
  // A byte below 32 after mapping, with the document's byte it came from.
  virtual void Control(uint8_t source, uint8_t mapped) = 0;
  virtual void LineEnd() = 0;
  // A line that began with byte 12: only the form feed is printed.
  virtual void FormFeed() = 0;
};

// Finds dot commands quickly: the entries that can end at a given byte. The
// table is built again only when the driver's entries have changed.
class CommandMatcher {
 public:
  // The entry whose command the three bytes ending at p spell (first match in
  // entry order), or 0.
  int Match(const PrinterDriver& d, const uint8_t* p) const;
  void Prepare(const PrinterDriver& d);

 private:
  bool prepared_ = false;
  std::array<uint8_t, kEntries * 35> entries_{};
  std::array<uint32_t, 256> byLastByte_{};  // bit k-1: entry k ends with that byte
  std::array<std::array<uint8_t, 3>, kEntries + 1> commands_{};
};

// The events of TranslateAndSend for a line (at most 255 bytes are used).
void TranslateEvents(const PrinterDriver& d, CommandMatcher& m, std::string_view line,
                     PrintSink& sink);
// The events of PrintLine: an empty line prints a blank; bytes 0 are left
// out; a line beginning with byte 12 is only a form feed; otherwise the left
// margin, the translated line and the line end.
void LineEvents(const PrinterDriver& d, CommandMatcher& m, std::string_view line,
                PrintSink& sink);

// EntryCodes: the control codes of entry k, empty on a TXT channel (port 3)
// and when no driver is loaded.
std::string_view EntryCodes(const PrinterDriver& d, int k);

// The byte encoder: events to the output channel, in pieces that end at each
// dot command, control character and line end.
class ByteEncoder : public PrintSink {
 public:
  ByteEncoder(const PrinterDriver& d, OutputChannel& channel) : driver_(d), channel_(channel) {}
  void Text(std::string_view source, std::string_view mapped) override;
  void Command(int entry) override;
  void Control(uint8_t source, uint8_t mapped) override;
  void LineEnd() override;
  void FormFeed() override;
  // Sends what is pending (the end of TranslateAndSend).
  void Finish();

 private:
  const PrinterDriver& driver_;
  OutputChannel& channel_;
  std::string pending_;
};

// PrintLine and TranslateAndSend on the output channel.
void PrintLine(const PrinterDriver& d, CommandMatcher& m, OutputChannel& channel,
               std::string_view line);
void TranslateAndSend(const PrinterDriver& d, CommandMatcher& m, OutputChannel& channel,
                      std::string_view line);

}  // namespace print
