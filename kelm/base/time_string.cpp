/*
 * Formats dates and clock times by breaking seconds down into local time and joining zero-padded
 * fields. All padding ends in FigureString, and the day and clock builders are shared by the
 * variants with and without separators. The Local functions take one snapshot through Now() and
 * format its fields, while those given a time return an empty text if it cannot be broken down.
 */
#include "kelm/base/time_string.h"

#include <cstdlib>
#include <ctime>

#include "kelm/base/str.h"

namespace kelm {

namespace {

bool LocalTime(int64_t time, std::tm* tm) {
  const std::time_t t = std::time_t(time);
  *tm = std::tm{};
  // localtime_r fills the caller's struct instead of a shared static one, so threads do not
  // overwrite each other's result.
  return localtime_r(&t, tm) != nullptr;
}

std::tm Now() {
  std::tm tm{};
  LocalTime(int64_t(std::time(nullptr)), &tm);
  return tm;
}

std::string Padded2(int v) { return FigureString(v, 2); }

std::string DayOf(const std::tm& tm, const std::string& sep) {
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 become 2024 and 1.
  return DayStringSep(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, sep);
}

std::string DayClockOf(const std::tm& tm) {
  return DayOf(tm, "-") + "T" + ClockStringSep(tm.tm_hour, tm.tm_min, tm.tm_sec, ":");
}

// "+HH:MM" of the zone's offset east of UTC; seconds of historical offsets are dropped.
std::string OffsetOf(const std::tm& tm) {
  const long east = tm.tm_gmtoff;
  // The sign is taken separately, so the division works on the magnitude: -12600 seconds gives 210
  // minutes and "-03:30".
  const long minutes = std::labs(east) / 60;
  return std::string(east < 0 ? "-" : "+") + Padded2(int(minutes / 60)) + ":" + Padded2(int(minutes % 60));
}

}  // namespace

std::string FigureString(int value, int digits) {
  // The magnitude of INT_MIN does not fit an int; its digits are never padded anyway.
  if (value == INT32_MIN) return IntToString(value);
  const int magnitude = value < 0 ? -value : value;
  // Each test adds one zero for a missing place: value 7 with 4 digits passes all three and gives
  // "0007", while 123 with 2 digits passes none and stays "123".
  size_t zeros = 0;
  if (magnitude < 1000 && digits > 3) ++zeros;
  if (magnitude < 100 && digits > 2) ++zeros;
  if (magnitude <= 9 && digits > 1) ++zeros;
  std::string s(value < 0 ? "-" : "");
  s.append(zeros, '0');
  s += IntToString(magnitude);
  return s;
}

std::string DayString(int year, int month, int day) { return DayStringSep(year, month, day, ""); }

std::string DayStringSep(int year, int month, int day, const std::string& sep) {
  return FigureString(year, 4) + sep + Padded2(month) + sep + Padded2(day);
}

std::string ClockString(int hour, int minute) { return Padded2(hour) + Padded2(minute); }
std::string ClockStringSep(int hour, int minute) { return Padded2(hour) + ":" + Padded2(minute); }
std::string ClockString(int hour, int minute, int second) { return ClockStringSep(hour, minute, second, ""); }

std::string ClockStringSep(int hour, int minute, int second, const std::string& sep) {
  return Padded2(hour) + sep + Padded2(minute) + sep + Padded2(second);
}

std::string DayClockString(int64_t time) {
  // Left unset here because LocalTime clears it before use.
  std::tm tm;
  return LocalTime(time, &tm) ? DayClockOf(tm) : std::string();
}

std::string ISO8601(int64_t time) {
  std::tm tm;
  return LocalTime(time, &tm) ? DayClockOf(tm) + OffsetOf(tm) : std::string();
}

std::string LocalDayString() { return DayOf(Now(), ""); }
std::string LocalDayStringSep(const std::string& sep) { return DayOf(Now(), sep); }

std::string LocalClockString2() {
  // Hour and minute must come from one snapshot; separate reads around 09:59 and 10:00 could
  // combine into 09:00.
  const std::tm tm = Now();
  return ClockString(tm.tm_hour, tm.tm_min);
}

std::string LocalClockString2Sep() {
  const std::tm tm = Now();
  return ClockStringSep(tm.tm_hour, tm.tm_min);
}

std::string LocalClockString3() {
  const std::tm tm = Now();
  return ClockString(tm.tm_hour, tm.tm_min, tm.tm_sec);
}

std::string LocalClockString3Sep(const std::string& sep) {
  const std::tm tm = Now();
  return ClockStringSep(tm.tm_hour, tm.tm_min, tm.tm_sec, sep);
}

std::string ISO8601() { return ISO8601(int64_t(std::time(nullptr))); }

}  // namespace kelm
