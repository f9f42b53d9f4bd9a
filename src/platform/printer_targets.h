#pragma once
// The kinds of printer target on Linux, behind PrinterPorts (printer_ports.h).
// Internal to the platform layer.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/printer_ports.h"

namespace platform {

class PrinterTarget {
 public:
  virtual ~PrinterTarget() = default;
  // The parallel status byte; opens the job's connection when it needs one.
  virtual uint8_t Status() = 0;
  // Writes up to n bytes, waiting a short time at most; returns how many were
  // taken. When fewer than n, `status` says why (parallel status bits).
  virtual std::size_t Write(const uint8_t* data, std::size_t n, uint8_t& status) = 0;
  // Closes the job; cancel withdraws it where the target can.
  virtual JobResult Close(bool cancel) = 0;
};

// How long one write may wait for a slow printer before it reports a
// time-out (the printer windows then wait and offer the rest again).
constexpr int kPrinterWriteWaitMs = 1000;

std::unique_ptr<PrinterTarget> MakeCupsTarget(const PortTarget& target);
std::unique_ptr<PrinterTarget> MakeDeviceTarget(const PortTarget& target);
std::unique_ptr<PrinterTarget> MakeSerialTarget(const PortTarget& target);
std::unique_ptr<PrinterTarget> MakeCommandTarget(const PortTarget& target);
// The parallel status bits for a CUPS queue's printer-state (3 idle,
// 4 processing, 5 stopped) and its comma-separated printer-state-reasons.
uint8_t CupsStatus(int state, std::string_view reasons);
// One job of a PDF to a CUPS queue (empty: the default destination).
JobResult SubmitCupsPdf(const std::string& queue, std::string_view pdf);

}  // namespace platform
