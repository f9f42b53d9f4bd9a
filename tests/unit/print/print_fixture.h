#pragma once
// The printing subsystem on the headless interface, in a temporary
// directory, with scripted printer ports.
#include <string>
#include <vector>

#include "print/printing.h"
#include "support/headless.h"
#include "support/scripted_printer_ports.h"
#include "support/temp_directory.h"

namespace test {

struct PrintFixture {
  PrintFixture() {
    p.channel.SetPorts(&ports);
    p.channel.Open();
  }
  // A named driver printing to channel `port` (1..6).
  void Use(int port, const std::string& name = "TEST") {
    p.driver.setName(name);
    p.driver.port() = uint8_t(port);
    p.channel.Open();
  }
  void SetCodes(int entry, const std::string& codes) {
    for (int q = 1; q <= 9; ++q)
      p.driver.code(entry, q) = q <= int(codes.size()) ? uint8_t(codes[std::size_t(q - 1)]) : 0;
    p.driver.codeCount(entry) = uint8_t(codes.size());
  }
  // The key that closes a message box, read once the box waits for it.
  void Confirm() {
    hui.terminal.PushIdle(1);
    hui.terminal.PushKey(13);
  }
  // The print file's bytes once the channel is closed.
  std::string File(const std::string& name) {
    p.channel.Close();
    return dir.Read(name);
  }
  static print::DocumentLines Document(const std::vector<std::string>& lines) {
    return {int(lines.size()), [lines](int n) { return lines[std::size_t(n - 1)]; }};
  }

  TempDirectory dir;
  HeadlessUi hui;
  print::Printing p{hui.ui};
  ScriptedPrinterPorts ports;
};

}  // namespace test
