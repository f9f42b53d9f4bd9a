/*
 * Turns settings text into one PortTarget per port and drives the matching printer targets through
 * a small buffer each. Settings pass from file lines to environment variables to defaults, and
 * whatever cannot be parsed is collected in problems. When printing, Take stores single bytes,
 * Drain writes them to the target, and EndJob drains the rest and closes the job. A byte counts as
 * taken once it is in the buffer, so a target's refusal may surface only at a later byte, at Flush
 * or at EndJob.
 */
#include "platform/printer_ports.h"

#include <cstdlib>
#include <vector>

#include "platform/dos_names.h"
#include "platform/files.h"
#include "platform/printer_targets.h"

namespace platform {

namespace ps = printer_status;

namespace {

constexpr const char* kPortNames[kPrinterTargets] = {"LST1", "LST2", "COM1", "COM2"};

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // The carriage return is dropped at the end only, for lines that end in CR LF.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// Setting bit 0x20 folds ASCII letters to lower case; digits already have it and stay as they are.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
  return true;
}

int TargetIndex(std::string_view name) {
  for (int i = 0; i < kPrinterTargets; ++i)
    if (EqualsIgnoringCase(name, kPortNames[i])) return i;
  return -1;
}

std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> words;
  while (!(s = Trim(s)).empty()) {
    std::size_t end = s.find_first_of(" \t");
    words.push_back(s.substr(0, end));
    // The last word has no blank behind it; remove_prefix must not be called with npos.
    if (end == std::string_view::npos) break;
    s.remove_prefix(end);
  }
  return words;
}

// "9600", "8N1", "rtscts", "xonxoff" after the device path.
bool ParseSerialOptions(const std::vector<std::string_view>& words, PortTarget& t) {
  // Word 0 is the device path, so the options begin at 1.
  for (std::size_t i = 1; i < words.size(); ++i) {
    std::string_view w = words[i];
    if (EqualsIgnoringCase(w, "rtscts")) {
      t.rtscts = true;
    } else if (EqualsIgnoringCase(w, "xonxoff")) {
      // Tested before the speed, but a three-digit speed such as 600 still gets through to it,
      // since its last character is neither 1 nor 2.
      t.xonxoff = true;
    } else if (w.size() == 3 && w[0] >= '5' && w[0] <= '8' && (w[2] == '1' || w[2] == '2')) {
      // Clearing bit 0x20 makes the parity letter upper case, so "8n1" is stored as N.
      char p = char(w[1] & ~0x20);
      if (p != 'N' && p != 'E' && p != 'O') return false;
      t.dataBits = w[0] - '0';
      t.parity = p;
      t.stopBits = w[2] - '0';
    } else {
      int speed = 0;
      for (char c : w) {
        // The bound is checked before each multiplication, so speed stays at or below 100000009
        // and cannot overflow an int.
        if (c < '0' || c > '9' || speed > 10000000) return false;
        speed = speed * 10 + (c - '0');
      }
      if (speed == 0) return false;
      t.speed = speed;
    }
  }
  return true;
}

}  // namespace

// Works on a local copy and assigns it only on success, so a refused value leaves target as it
// was. Only the first colon separates, so a command may contain more of them.
bool ParsePortTarget(std::string_view value, PortTarget& target) {
  value = Trim(value);
  PortTarget t;
  std::size_t colon = value.find(':');
  std::string_view kind = Trim(value.substr(0, colon));
  std::string_view rest = colon == std::string_view::npos ? "" : Trim(value.substr(colon + 1));
  if (EqualsIgnoringCase(kind, "none") && rest.empty()) {
    t.kind = PortTarget::Kind::None;
  } else if (EqualsIgnoringCase(kind, "cups")) {
    t.kind = PortTarget::Kind::Cups;
    t.text = rest;
  } else if (EqualsIgnoringCase(kind, "device") && !rest.empty()) {
    t.kind = PortTarget::Kind::Device;
    t.text = rest;
  } else if (EqualsIgnoringCase(kind, "serial") && !rest.empty()) {
    t.kind = PortTarget::Kind::Serial;
    std::vector<std::string_view> words = Words(rest);
    // There is at least one word, because rest is trimmed and not empty.
    t.text = words[0];
    if (!ParseSerialOptions(words, t)) return false;
  } else if (EqualsIgnoringCase(kind, "command") && !rest.empty()) {
    t.kind = PortTarget::Kind::Command;
    t.text = rest;
  } else if (EqualsIgnoringCase(kind, "shell") && !rest.empty()) {
    t.kind = PortTarget::Kind::Shell;
    t.text = rest;
  } else {
    return false;
  }
  target = t;
  return true;
}

PortSettings ParsePortSettings(std::string_view text, bool useEnvironment) {
  PortSettings s;
  bool given[kPrinterTargets] = {};
  int lineNumber = 0;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Counted before blank and comment lines are skipped, so the number reported matches the file.
    ++lineNumber;
    // Cuts at the first # anywhere in the line, even inside a command.
    if (std::size_t hash = line.find('#'); hash != std::string_view::npos)
      line = line.substr(0, hash);
    line = Trim(line);
    if (line.empty()) continue;
    std::size_t eq = line.find('=');
    int index = eq == std::string_view::npos ? -1 : TargetIndex(Trim(line.substr(0, eq)));
    // Without an equals sign index is -1 and the right side is not evaluated, so eq + 1 is never
    // used on npos. A refused line keeps the port's earlier mapping; a later good line replaces
    // it.
    if (index < 0 || !ParsePortTarget(line.substr(eq + 1), s.targets[index])) {
      s.problems += (s.problems.empty() ? "" : ", ") + std::string(kPortSettingsFile) + " Zeile " +
                    std::to_string(lineNumber);
      continue;
    }
    given[index] = true;
  }
  if (useEnvironment) {
    for (int i = 0; i < kPrinterTargets; ++i) {
      std::string variable = std::string("RAZODO_") + kPortNames[i];
      const char* value = std::getenv(variable.c_str());
      if (!value) continue;
      // A variable that cannot be parsed is reported, and the mapping from the file stays in
      // force.
      if (ParsePortTarget(value, s.targets[i]))
        given[i] = true;
      else
        s.problems += (s.problems.empty() ? "" : ", ") + variable;
    }
  }
  // "LST1 = none" sets given and so stays unmapped; a faulty line alone does not, and LST1 falls
  // back to CUPS.
  if (!given[kLst1]) s.targets[kLst1].kind = PortTarget::Kind::Cups;
  return s;
}

PortSettings ReadPortSettings(Files& files, std::string_view path) {
  std::string bytes;
  ReadWholeFile(files, NativePath(path), bytes);  // a missing file is no settings at all
  return ParsePortSettings(bytes);
}

namespace {

// A target that is not mapped: always off-line.
class NoTarget : public PrinterTarget {
 public:
  uint8_t Status() override { return ps::kIoError; }
  std::size_t Write(const uint8_t*, std::size_t, uint8_t& status) override {
    // kTimeOut is one of the kNotTaken bits, so callers see that the bytes were refused.
    status = ps::kIoError | ps::kTimeOut;
    return 0;
  }
  JobResult Close(bool) override { return {}; }
};

// Bytes are gathered and written in pieces, so that a printer on the far end
// of a pipe or a network sees few large writes.
class LinuxPrinterPorts : public PrinterPorts {
 public:
  explicit LinuxPrinterPorts(const PortSettings& settings) {
    for (int i = 0; i < kPrinterTargets; ++i) {
      const PortTarget& t = settings.targets[i];
      switch (t.kind) {
        case PortTarget::Kind::Cups: ports_[i].target = MakeCupsTarget(t); break;
        case PortTarget::Kind::Device: ports_[i].target = MakeDeviceTarget(t); break;
        case PortTarget::Kind::Serial: ports_[i].target = MakeSerialTarget(t); break;
        case PortTarget::Kind::Command:
        case PortTarget::Kind::Shell: ports_[i].target = MakeCommandTarget(t); break;
        case PortTarget::Kind::None: break;
      }
      // Also covers a factory that returns null: the other methods use target without checking it.
      if (!ports_[i].target) ports_[i].target = std::make_unique<NoTarget>();
    }
  }
  ~LinuxPrinterPorts() override {
    // Jobs still open are finished, not cancelled, so buffered bytes get a last chance to reach
    // their target.
    for (int i = 0; i < kPrinterTargets; ++i) EndJob(i, false);
  }

  uint8_t ParallelStatus(int target) override { return Port(target).target->Status(); }
  uint8_t ParallelPrint(int target, uint8_t byte) override { return Take(target, byte); }
  uint8_t SerialSend(int target, uint8_t byte) override {
    // The status must be translated: the parallel ready value 0x90 contains bit 0x80, which on a
    // serial port means the byte was not sent.
    return Take(target, byte) & ps::kNotTaken ? ps::kSerialTimeOut : 0;
  }

  uint8_t Flush(int target) override {
    Entry& p = Port(target);
    uint8_t status = ps::kReady;
    Drain(p, status);
    // An empty buffer is the measure of success, whatever status the last write left.
    if (p.buffer.empty()) return ps::kReady;
    return target >= kCom1 ? ps::kSerialTimeOut : status;
  }

  JobResult EndJob(int target, bool cancel) override {
    Entry& p = Port(target);
    if (!p.open) {
      p.target->Close(true);  // a device opened only to read its status
      return {};
    }
    p.open = false;
    if (!cancel) {
      // Needs no initial value, as Drain sets it first.
      uint8_t status;
      Drain(p, status);
    }
    bool lost = !p.buffer.empty();
    p.buffer.clear();
    // If bytes could not be delivered, the target is closed as for a cancel, and the job is
    // reported as failed unless the caller cancelled it.
    JobResult r = p.target->Close(cancel || lost);
    if (lost && !cancel) r.ok = false;
    return r;
  }

  bool JobOpen(int target) const override {
    return target >= 0 && target < kPrinterTargets && ports_[target].open;
  }

 private:
  static constexpr std::size_t kChunk = 4096;
  struct Entry {
    std::unique_ptr<PrinterTarget> target;
    std::vector<uint8_t> buffer;
    bool open = false;
  };

  // An index out of range falls back to port 0, whereas JobOpen answers false for it.
  Entry& Port(int target) { return ports_[target < 0 || target >= kPrinterTargets ? 0 : target]; }

  uint8_t Take(int target, uint8_t byte) {
    Entry& p = Port(target);
    // Set even if the byte is then refused, so EndJob still closes the target properly.
    p.open = true;
    uint8_t status = ps::kReady;
    // The first 4096 bytes are only stored; the next one triggers a write. If the target then
    // takes 1000, 3096 remain and the new byte fits behind them.
    if (p.buffer.size() >= kChunk) Drain(p, status);
    // The byte has not been stored here, so the caller must offer it again.
    if (p.buffer.size() >= kChunk) return status | ps::kTimeOut;
    p.buffer.push_back(byte);
    return ps::kReady;
  }

  static void Drain(Entry& p, uint8_t& status) {
    status = ps::kReady;
    std::size_t done = 0;
    while (done < p.buffer.size()) {
      std::size_t n = p.target->Write(p.buffer.data() + done, p.buffer.size() - done, status);
      // Short writes are continued; a write of 0 ends the loop, so a stuck target cannot hold it
      // forever.
      if (n == 0) break;
      done += n;
    }
    // Only delivered bytes leave the front, so the rest keep their order and none is sent twice.
    p.buffer.erase(p.buffer.begin(), p.buffer.begin() + std::ptrdiff_t(done));
    // Leftover bytes must show as not taken: a bare kIoError 0x08 becomes 0x09.
    if (!p.buffer.empty() && !(status & ps::kNotTaken)) status |= ps::kTimeOut;
  }

  Entry ports_[kPrinterTargets];
};

}  // namespace

std::unique_ptr<PrinterPorts> OpenLinuxPrinterPorts(const PortSettings& settings) {
  return std::make_unique<LinuxPrinterPorts>(settings);
}

}  // namespace platform
