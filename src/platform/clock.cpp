/*
 * Provides real time from the system and virtual time that moves only when advanced. The real
 * clock counts milliseconds on the steady clock, so setting the system time does not disturb
 * waits, while the virtual one computes its wall time from a start time plus the milliseconds
 * elapsed since that start was set.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace platform {

int64_t SystemClock::MonotonicMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

LocalTime SystemClock::Now() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  LocalTime lt;
  lt.year = tm.tm_year + 1900;
  lt.month = tm.tm_mon + 1;
  lt.day = tm.tm_mday;
  lt.hour = tm.tm_hour;
  lt.minute = tm.tm_min;
  lt.second = tm.tm_sec;
  lt.millisecond = int(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  return lt;
}

void SystemClock::SleepMs(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

VirtualClock::VirtualClock(LocalTime start) : start_(start) {}

LocalTime VirtualClock::Now() {
  std::tm tm{};
  tm.tm_year = start_.year - 1900;
  tm.tm_mon = start_.month - 1;
  tm.tm_mday = start_.day;
  tm.tm_hour = start_.hour;
  tm.tm_min = start_.minute;
  tm.tm_sec = start_.second;
  // The start's milliseconds are included so that they carry: .500 plus 1700 ms gives 2200, thus 2
  // seconds more and .200. Seconds may pass 59 here until timegm carries them on, even into the
  // next day.
  int64_t totalMs = start_.millisecond + (elapsedMs_ - startMs_);
  tm.tm_sec += int(totalMs / 1000);
  tm.tm_isdst = 0;
  timegm(&tm);  // normalises the fields without a time zone
  LocalTime lt;
  lt.year = tm.tm_year + 1900;
  lt.month = tm.tm_mon + 1;
  lt.day = tm.tm_mday;
  lt.hour = tm.tm_hour;
  lt.minute = tm.tm_min;
  lt.second = tm.tm_sec;
  lt.millisecond = int(totalMs % 1000);
  return lt;
}

}  // namespace platform
