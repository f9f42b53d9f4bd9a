#pragma once
// The printer targets behind the PC's printer ports LST1 and LST2 and serial
// ports COM1 and COM2. The printing layer speaks to them as the PC's printer
// and serial services did: one byte at a time, with the status byte those
// services returned. On Linux each port is a target the user maps in the port
// settings: a CUPS queue, a parallel or USB printer device, a serial device,
// a command fed on its standard input, or nothing.
//
// A target may hold bytes it has taken before passing them on; Flush pushes
// them out and EndJob closes the print job (one job per print command). A
// target that is not mapped or cannot be reached reports itself off-line, so
// the user sees the printer windows and can leave with ESC: no call waits for
// long, nothing is dropped without a status saying so.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class Files;

// The PC parallel printer status byte.
namespace printer_status {
constexpr uint8_t kTimeOut = 0x01;
constexpr uint8_t kIoError = 0x08;  // off-line
constexpr uint8_t kSelected = 0x10;
constexpr uint8_t kPaperOut = 0x20;
constexpr uint8_t kNotBusy = 0x80;
constexpr uint8_t kReady = kNotBusy | kSelected;  // 0x90
// A byte was not taken: the bits the byte-level wait looks at.
constexpr uint8_t kNotTaken = kTimeOut | kPaperOut;
// Status of a serial send: bit 7 means the byte was not sent.
constexpr uint8_t kSerialTimeOut = 0x80;
}  // namespace printer_status

// Targets: 0 LST1, 1 LST2 (parallel), 2 COM1, 3 COM2 (serial).
constexpr int kPrinterTargets = 4;
constexpr int kLst1 = 0, kLst2 = 1, kCom1 = 2, kCom2 = 3;

// How a print job ended on its target.
struct JobResult {
  bool ok = true;
  // A command's exit status (ok false when not 0); -1 when none applies.
  int exitStatus = -1;
};

class PrinterPorts {
 public:
  virtual ~PrinterPorts() = default;

  // Parallel targets (0, 1): the status byte (0x90 ready), and one byte
  // printed with the status after the attempt; a status with kNotTaken bits
  // means the byte was not taken and is to be offered again.
  virtual uint8_t ParallelStatus(int target) = 0;
  virtual uint8_t ParallelPrint(int target, uint8_t byte) = 0;
  // Serial targets (2, 3): the line status after the send; kSerialTimeOut set
  // means the byte was not sent.
  virtual uint8_t SerialSend(int target, uint8_t byte) = 0;

  // Everything taken so far reaches the target; the status as the target's
  // print or send gives it (ready, or why not yet).
  virtual uint8_t Flush(int target) = 0;
  // The end of a print command on every target that has a job open: what was
  // delivered is printed; with cancel, what was not is dropped and a queued
  // job is withdrawn. Targets without a job are left alone.
  virtual JobResult EndJob(int target, bool cancel) = 0;
  // True while the target has a job open (bytes taken since its last EndJob).
  virtual bool JobOpen(int target) const = 0;
};

// The port settings file: one line per port, "LST1 = cups:Laser" and the
// like ("#" begins a comment). Kept beside the configuration file.
constexpr const char* kPortSettingsFile = "RA-ZODO.PORTS";

// What a port is mapped to.
struct PortTarget {
  enum class Kind : uint8_t { None, Cups, Device, Serial, Command, Shell };
  Kind kind = Kind::None;
  std::string text;  // queue name (empty: the default destination), path, command
  // Serial line settings.
  int speed = 9600;
  int dataBits = 8;
  char parity = 'N';  // N, E, O
  int stopBits = 1;
  bool rtscts = false;
  bool xonxoff = false;
};

struct PortSettings {
  PortTarget targets[kPrinterTargets];
  // The lines and variables that could not be understood ("RA-ZODO.PORTS
  // Zeile 3, RAZODO_LST2"), for the user to be told; empty when all were.
  std::string problems;
};

// The value of one setting ("cups:Laser", "device:/dev/usb/lp0",
// "serial:/dev/ttyS0 9600 8N1 rtscts", "command:lpr -P Laser", "shell:...",
// "none"); false when it is not understood.
bool ParsePortTarget(std::string_view value, PortTarget& target);
// The settings file's text, then the environment variables RAZODO_LST1,
// RAZODO_LST2, RAZODO_COM1 and RAZODO_COM2, which override it. With neither
// a line nor a variable, LST1 is the CUPS default destination.
PortSettings ParsePortSettings(std::string_view text, bool useEnvironment = true);
// Reads the settings file at `path` (a program name); a missing file gives
// the defaults.
PortSettings ReadPortSettings(Files& files, std::string_view path);

// The Linux printer targets for these settings.
std::unique_ptr<PrinterPorts> OpenLinuxPrinterPorts(const PortSettings& settings);

}  // namespace platform
