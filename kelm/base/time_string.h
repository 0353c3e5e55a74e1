// Zero-padded numbers and date and clock texts, from broken-down local time, in ASCII. YYYY is
// the year padded to 4 digits; MM, DD, HH, MI and SS are padded to 2.
#pragma once

#include <cstdint>
#include <string>

namespace kelm {

// The decimal value left-padded with "0" to `digits` characters (padding stops at 4); never
// cut. A negative value keeps its sign in front of the padding ("-07").
std::string FigureString(int value, int digits);

std::string DayString(int year, int month, int day);                              // YYYYMMDD
std::string DayStringSep(int year, int month, int day, const std::string& sep);   // YYYY sep MM sep DD
std::string ClockString(int hour, int minute);                                    // HHMI
std::string ClockStringSep(int hour, int minute);                                 // HH:MI
std::string ClockString(int hour, int minute, int second);                        // HHMISS
std::string ClockStringSep(int hour, int minute, int second, const std::string& sep);

// Seconds since 1970-01-01 UTC as local time, "YYYY-MM-DDTHH:MI:SS"; empty when the C library
// cannot break the time down (beyond its years).
std::string DayClockString(int64_t time);
// DayClockString followed by the zone's offset from UTC at that moment, "+09:00" or "-04:00".
std::string ISO8601(int64_t time);

// The same for the current time, read once.
std::string LocalDayString();
std::string LocalDayStringSep(const std::string& sep);
std::string LocalClockString2();                              // HHMI
std::string LocalClockString2Sep();                           // HH:MI
std::string LocalClockString3();                              // HHMISS
std::string LocalClockString3Sep(const std::string& sep);
std::string ISO8601();

}  // namespace kelm
