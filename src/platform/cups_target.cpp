// A CUPS queue as a printer target: every print command is one raw job
// (application/vnd.cups-raw), so the queue passes the driver's bytes to the
// printer unchanged; a PDF port's pages go as one application/pdf job. The
// queue's printer-state and printer-state-reasons become the PC status bits.
//
// libcups (and the thirty libraries it brings: TLS, Kerberos, D-Bus, ...) is
// loaded when a queue is first asked or printed to, not at the start: a
// session that never prints neither waits for it nor keeps it in memory.
#include <cups/cups.h>
#include <dlfcn.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "platform/printer_targets.h"

namespace platform {

namespace ps = printer_status;

namespace {

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The functions of libcups the targets use; `loaded` false when the library
// is missing (the queue then reads as not ready, as without a scheduler).
// The library stays mapped once loaded (RTLD_NODELETE): it leaves
// thread-specific data behind whose destructors must still be there.
class CupsLibrary {
 public:
  CupsLibrary() {
    handle_ = ::dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle_) return;
    loaded = Find(getNamedDest, "cupsGetNamedDest") && Find(getOption, "cupsGetOption") &&
             Find(freeDests, "cupsFreeDests") && Find(createJob, "cupsCreateJob") &&
             Find(startDocument, "cupsStartDocument") &&
             Find(writeRequestData, "cupsWriteRequestData") &&
             Find(finishDocument, "cupsFinishDocument") && Find(cancelJob2, "cupsCancelJob2");
  }
  ~CupsLibrary() {
    if (handle_) ::dlclose(handle_);
  }
  CupsLibrary(const CupsLibrary&) = delete;
  CupsLibrary& operator=(const CupsLibrary&) = delete;

  // The queue, or the default destination when the setting names none; null
  // also when libcups could not be loaded.
  cups_dest_t* Destination(const std::string& queue) const {
    if (!loaded) return nullptr;
    return getNamedDest(CUPS_HTTP_DEFAULT, queue.empty() ? nullptr : queue.c_str(), nullptr);
  }

  // A job on the queue whose one document of that format is then written;
  // its id, or 0 when none could be started. `name` gets the queue's own name.
  int StartJob(const std::string& queue, const char* format, std::string& name) const {
    cups_dest_t* d = Destination(queue);
    if (!d) return 0;
    name = d->name;
    freeDests(1, d);
    int id = createJob(CUPS_HTTP_DEFAULT, name.c_str(), "RA-ZODO", 0, nullptr);
    if (id == 0) return 0;
    if (startDocument(CUPS_HTTP_DEFAULT, name.c_str(), id, "RA-ZODO", format, 1) !=
        HTTP_STATUS_CONTINUE) {
      cancelJob2(CUPS_HTTP_DEFAULT, name.c_str(), id, 0);
      return 0;
    }
    return id;
  }

  bool loaded = false;
  decltype(&::cupsGetNamedDest) getNamedDest = nullptr;
  decltype(&::cupsGetOption) getOption = nullptr;
  decltype(&::cupsFreeDests) freeDests = nullptr;
  decltype(&::cupsCreateJob) createJob = nullptr;
  decltype(&::cupsStartDocument) startDocument = nullptr;
  decltype(&::cupsWriteRequestData) writeRequestData = nullptr;
  decltype(&::cupsFinishDocument) finishDocument = nullptr;
  decltype(&::cupsCancelJob2) cancelJob2 = nullptr;

 private:
  template <class F>
  bool Find(F& f, const char* name) {
    f = reinterpret_cast<F>(::dlsym(handle_, name));
    return f != nullptr;
  }
  void* handle_ = nullptr;
};

class CupsTarget : public PrinterTarget {
 public:
  explicit CupsTarget(const PortTarget& settings) : queue_(settings.text) {}
  ~CupsTarget() override { Close(true); }

  uint8_t Status() override {
    // The printing layer asks before every piece it sends; the queue is asked
    // at most once a second.
    int64_t now = NowMs();
    if (now - statusAt_ < kStatusCacheMs) return status_;
    status_ = ps::kIoError;
    if (cups_dest_t* d = Cups().Destination(queue_)) {
      const char* state = cups_->getOption("printer-state", d->num_options, d->options);
      const char* reasons = cups_->getOption("printer-state-reasons", d->num_options, d->options);
      status_ = CupsStatus(state ? std::atoi(state) : 3, reasons ? reasons : "");
      cups_->freeDests(1, d);
    }
    statusAt_ = NowMs();
    return status_;
  }

  std::size_t Write(const uint8_t* data, std::size_t n, uint8_t& status) override {
    if (!StartJob()) {
      status = ps::kIoError | ps::kTimeOut;
      return 0;
    }
    if (cups_->writeRequestData(CUPS_HTTP_DEFAULT, reinterpret_cast<const char*>(data), n) !=
        HTTP_STATUS_CONTINUE) {
      status = ps::kIoError | ps::kTimeOut;
      failed_ = true;
      return 0;
    }
    return n;
  }

  JobResult Close(bool cancel) override {
    JobResult r;
    if (jobId_ == 0) return r;
    ipp_status_t finished = cups_->finishDocument(CUPS_HTTP_DEFAULT, name_.c_str());
    if (cancel || failed_) cups_->cancelJob2(CUPS_HTTP_DEFAULT, name_.c_str(), jobId_, 0);
    r.ok = cancel || (!failed_ && finished == IPP_STATUS_OK);
    jobId_ = 0;
    failed_ = false;
    return r;
  }

 private:
  static constexpr int64_t kStatusCacheMs = 1000;

  const CupsLibrary& Cups() {
    if (!cups_) cups_ = std::make_unique<CupsLibrary>();
    return *cups_;
  }

  bool StartJob() {
    if (jobId_ != 0) return !failed_;
    jobId_ = Cups().StartJob(queue_, CUPS_FORMAT_RAW, name_);
    if (jobId_ == 0) return false;
    statusAt_ = -kStatusCacheMs;
    return true;
  }

  std::unique_ptr<CupsLibrary> cups_;  // loaded at the first question
  std::string queue_;
  std::string name_;
  int jobId_ = 0;
  bool failed_ = false;
  int64_t statusAt_ = -kStatusCacheMs;
  uint8_t status_ = ps::kIoError;
};

}  // namespace

// The status bits for a queue's state (3 idle, 4 processing, 5 stopped) and
// its comma-separated reasons; "-warning" reasons do not stop printing.
uint8_t CupsStatus(int state, std::string_view reasons) {
  uint8_t status = ps::kReady;
  if (state == 5) status |= ps::kIoError;
  while (!reasons.empty()) {
    std::size_t comma = reasons.find(',');
    std::string_view r = reasons.substr(0, comma);
    reasons = comma == std::string_view::npos ? std::string_view() : reasons.substr(comma + 1);
    if (r.ends_with("-warning")) continue;
    if (r.starts_with("media-empty") || r.starts_with("media-needed"))
      status |= ps::kPaperOut;
    else if (r.starts_with("media-jam") || r.starts_with("offline") || r.starts_with("paused") ||
             r.starts_with("stopped"))
      status |= ps::kIoError;
  }
  return status;
}

std::unique_ptr<PrinterTarget> MakeCupsTarget(const PortTarget& target) {
  return std::make_unique<CupsTarget>(target);
}

JobResult SubmitCupsPdf(const std::string& queue, std::string_view pdf) {
  const CupsLibrary cups;
  std::string name;
  const int id = cups.StartJob(queue, CUPS_FORMAT_PDF, name);
  if (id == 0) return {false, -1};
  bool written =
      cups.writeRequestData(CUPS_HTTP_DEFAULT, pdf.data(), pdf.size()) == HTTP_STATUS_CONTINUE;
  ipp_status_t finished = cups.finishDocument(CUPS_HTTP_DEFAULT, name.c_str());
  if (!written) cups.cancelJob2(CUPS_HTTP_DEFAULT, name.c_str(), id, 0);
  return {written && finished == IPP_STATUS_OK, -1};
}

}  // namespace platform
