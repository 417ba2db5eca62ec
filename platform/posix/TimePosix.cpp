/*
 * Provides the program's clocks on POSIX: a monotonic nanosecond counter, a millisecond tick
 * derived from it, a sleep that survives signals, and the local calendar time.
 */
#include <time.h>

#include <cerrno>

#include "platform/Time.h"

namespace platform {

uint64_t HighResCounter() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

uint32_t TickCountMs() { return static_cast<uint32_t>(HighResCounter() / 1000000u); }

uint64_t HighResFrequency() { return 1000000000u; }

void SleepMs(uint32_t milliseconds) {
  timespec wait{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  // An interrupted nanosleep writes the time still left back into wait, so the loop sleeps only
  // the remainder.
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

LocalTime CurrentLocalTime() {
  time_t now = time(nullptr);
  tm local;
  localtime_r(&now, &local);
  // tm counts years from 1900 and months from 0.
  return LocalTime{.year = local.tm_year + 1900,
                   .month = local.tm_mon + 1,
                   .day = local.tm_mday,
                   .hour = local.tm_hour,
                   .minute = local.tm_min,
                   .second = local.tm_sec};
}

}  // namespace platform
