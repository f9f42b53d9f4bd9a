#pragma once
// Time for the program: a monotonic millisecond count for waits and timers and
// the local wall-clock time for the clock, the date and the idle timers. Tests
// use the virtual clock, which only moves when the program waits.
#include <cstdint>

namespace platform {

struct LocalTime {
  int year = 2000, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
  int SecondsSinceMidnight() const { return hour * 3600 + minute * 60 + second; }
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual int64_t MonotonicMs() = 0;
  virtual LocalTime Now() = 0;
  virtual void SleepMs(int ms) = 0;
};

class SystemClock : public Clock {
 public:
  int64_t MonotonicMs() override;
  LocalTime Now() override;
  void SleepMs(int ms) override;
};

class VirtualClock : public Clock {
 public:
  explicit VirtualClock(LocalTime start = {2026, 12, 16, 10, 0, 0, 0});
  int64_t MonotonicMs() override { return elapsedMs_; }
  LocalTime Now() override;
  void SleepMs(int ms) override { Advance(ms); }
  void Advance(int64_t ms) { elapsedMs_ += ms < 0 ? 0 : ms; }
  // The wall clock jumps to t; the monotonic count goes on undisturbed.
  void SetNow(LocalTime t) {
    start_ = t;
    startMs_ = elapsedMs_;
  }

 private:
  LocalTime start_;
  int64_t elapsedMs_ = 0;
  int64_t startMs_ = 0;
};

}  // namespace platform
