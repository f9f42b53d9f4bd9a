#pragma once
// Printer targets for tests: each answer is scripted, every byte taken is
// kept. A script's last answer repeats; an empty script answers "ready".
#include <deque>
#include <string>

#include "platform/printer_ports.h"

namespace test {

class ScriptedPrinterPorts : public platform::PrinterPorts {
 public:
  struct Target {
    std::deque<uint8_t> status;  // ParallelStatus
    std::deque<uint8_t> send;    // ParallelPrint and SerialSend
    std::deque<uint8_t> flush;   // Flush
    std::string received;        // the bytes taken
    bool open = false;
    int jobs = 0;       // jobs ended
    int cancelled = 0;  // of them, cancelled
    int statusReads = 0;
    platform::JobResult result;  // what EndJob reports
  };

  uint8_t ParallelStatus(int t) override {
    ++targets[t].statusReads;
    return Next(targets[t].status, platform::printer_status::kReady);
  }
  uint8_t ParallelPrint(int t, uint8_t byte) override {
    uint8_t s = Next(targets[t].send, platform::printer_status::kReady);
    if (!(s & platform::printer_status::kNotTaken)) Take(t, byte);
    return s;
  }
  uint8_t SerialSend(int t, uint8_t byte) override {
    uint8_t s = Next(targets[t].send, 0);
    if (!(s & platform::printer_status::kSerialTimeOut)) Take(t, byte);
    return s;
  }
  uint8_t Flush(int t) override { return Next(targets[t].flush, 0); }
  platform::JobResult EndJob(int t, bool cancel) override {
    Target& x = targets[t];
    if (!x.open) return {};
    x.open = false;
    ++x.jobs;
    if (cancel) ++x.cancelled;
    return x.result;
  }
  bool JobOpen(int t) const override { return targets[t].open; }

  Target targets[platform::kPrinterTargets];

 private:
  static uint8_t Next(std::deque<uint8_t>& script, uint8_t otherwise) {
    if (script.empty()) return otherwise;
    uint8_t s = script.front();
    if (script.size() > 1) script.pop_front();
    return s;
  }
  void Take(int t, uint8_t byte) {
    targets[t].received += char(byte);
    targets[t].open = true;
  }
};

}  // namespace test
