/*
 * Splits a text line into events and turns them into the bytes a printer gets. TranslateEvents
 * maps the line through the driver's table and looks for control characters and dot commands in
 * the mapped bytes; LineEvents adds margin, line end and form feed around it. A PrintSink receives
 * the events; ByteEncoder is the one that gathers bytes and passes them to the channel, and it
 * must be finished before it goes away.
 */
#include "print/pipeline.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace print {

namespace {

// Bytes of a line behind this length are dropped. It also covers the largest left margin one byte
// can hold.
constexpr std::size_t kMaxLine = 255;

std::string_view Bytes(const uint8_t* p, std::size_t n) {
  return std::string_view(reinterpret_cast<const char*>(p), n);
}

}  // namespace

void CommandMatcher::Prepare(const PrinterDriver& d) {
  const uint8_t* entries = d.record.data() + PrinterDriver::EntryOffset(1);
  // Comparing the entry bytes with the copy notices an edited driver without being told. prepared_
  // covers the first call, when there is no copy yet.
  if (prepared_ && std::memcmp(entries, entries_.data(), entries_.size()) == 0) return;
  std::memcpy(entries_.data(), entries, entries_.size());
  byLastByte_.fill(0);
  for (int k = 1; k <= kEntries; ++k) {
    std::string_view c = MatchingCommand(d, k);
    if (c.empty()) continue;
    for (int i = 0; i < 3; ++i) commands_[std::size_t(k)][std::size_t(i)] = uint8_t(c[std::size_t(i)]);
    // Entry k sets bit k - 1 under its third byte. Entries without a usable command set no bit, so
    // old bytes left in commands_ are not looked at.
    byLastByte_[uint8_t(c[2])] |= 1u << (k - 1);
  }
  prepared_ = true;
}

int CommandMatcher::Match(const PrinterDriver&, const uint8_t* p) const {
  // Bits are taken from the lowest up, so of two entries with the same command the lower number
  // wins.
  for (uint32_t bits = byLastByte_[p[2]]; bits != 0; bits &= bits - 1) {
    int k = std::countr_zero(bits) + 1;
    const auto& c = commands_[std::size_t(k)];
    if (c[0] == p[0] && c[1] == p[1]) return k;
  }
  return 0;
}

void TranslateEvents(const PrinterDriver& d, CommandMatcher& m, std::string_view line,
                     PrintSink& sink) {
  m.Prepare(d);
  const std::size_t n = std::min(line.size(), kMaxLine);
  const auto* source = reinterpret_cast<const uint8_t*>(line.data());
  const uint8_t* table = d.charTable();
  uint8_t mapped[kMaxLine];
  for (std::size_t i = 0; i < n; ++i) mapped[i] = table[source[i]];

  // [run, i) is the pending text: sent at the next command, control
  // character or the end of the line.
  std::size_t run = 0;
  auto flushText = [&](std::size_t end) {
    if (end > run) sink.Text(line.substr(run, end - run), Bytes(mapped + run, end - run));
  };
  for (std::size_t i = 0; i < n; ++i) {
    const uint8_t c = mapped[i];
    if (c < 32) {
      flushText(i);
      sink.Control(source[i], c);
      run = i + 1;
    } else if (i >= run + 2) {
      if (int k = m.Match(d, mapped + i - 2)) {
        flushText(i - 2);
        sink.Command(k);
        run = i + 1;
      }
    }
  }
  flushText(n);
}

void LineEvents(const PrinterDriver& d, CommandMatcher& m, std::string_view line,
                PrintSink& sink) {
  static const std::string kBlanks(kMaxLine, ' ');
  std::string withoutNul;
  if (line.empty()) {
    line = " ";
  } else if (line.find('\0') != std::string_view::npos) {
    withoutNul.assign(line);
    // Done before the form feed test, so a form feed behind leading NULs is still found in first
    // place.
    withoutNul.erase(std::remove(withoutNul.begin(), withoutNul.end(), '\0'), withoutNul.end());
    line = withoutNul;
  }
  if (!line.empty() && line[0] == '\f') {
    // The rest of such a line is dropped, and no line end follows.
    sink.FormFeed();
    return;
  }
  if (d.leftMargin() > 0) {
    std::string_view margin(kBlanks.data(), d.leftMargin());
    // The blanks go out as they are, not through the driver's table.
    sink.Text(margin, margin);
  }
  TranslateEvents(d, m, line, sink);
  sink.LineEnd();
}

std::string_view EntryCodes(const PrinterDriver& d, int k) {
  // Text files and an unnamed driver get no control codes; the text itself is still sent.
  if (d.port() == kPortTxt || CurrentDriverName(d).empty()) return {};
  return d.Codes(k);
}

void ByteEncoder::Text(std::string_view, std::string_view mapped) {
  pending_.append(mapped);
}

void ByteEncoder::Command(int entry) {
  pending_.append(EntryCodes(driver_, entry));
  // Text waiting before the command goes out ahead of its codes, in one piece with them.
  Finish();
}

void ByteEncoder::Control(uint8_t, uint8_t mapped) {
  pending_.append(EntryCodes(driver_, kEntryControlOn));
  pending_.push_back(char(mapped));
  pending_.append(EntryCodes(driver_, kEntryControlOff));
  Finish();
}

void ByteEncoder::LineEnd() {
  Finish();
  channel_.SendLine("");
}

void ByteEncoder::FormFeed() {
  Finish();
  channel_.SendRaw("\f");
}

void ByteEncoder::Finish() {
  channel_.SendRaw(pending_);
  pending_.clear();
}

void PrintLine(const PrinterDriver& d, CommandMatcher& m, OutputChannel& channel,
               std::string_view line) {
  ByteEncoder encoder(d, channel);
  LineEvents(d, m, line, encoder);
}

void TranslateAndSend(const PrinterDriver& d, CommandMatcher& m, OutputChannel& channel,
                      std::string_view line) {
  ByteEncoder encoder(d, channel);
  TranslateEvents(d, m, line, encoder);
  // No line end follows here, so text still pending would otherwise be lost; PrintLine needs no
  // such call, as LineEnd and FormFeed both finish.
  encoder.Finish();
}

}  // namespace print
