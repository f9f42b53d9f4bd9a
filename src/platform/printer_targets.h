#pragma once
// The kinds of printer target on Linux, behind PrinterPorts (printer_ports.h).
// Internal to the platform layer.
#include <cstddef>
#include <cstdint>
#include <memory>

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

}  // namespace platform
