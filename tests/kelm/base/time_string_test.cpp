// The padded numbers and date and clock texts, and the local-time texts against Python's
// time.strftime in three zones, across both daylight-saving changes of New York.
#include "kelm/base/time_string.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/python_oracle.h"
#include "tests/support/requires.h"

namespace {

// Padding stops at four places whatever width is asked, so 5 with 6 digits gives "0005", while a
// longer number comes through whole, as 12345 with 2 digits does. The width counts digits and not
// the sign: -7 with 3 digits is "-007".
TEST(TimeString, FigureStringPadsToAtMostFourAndNeverCuts) {
  const struct {
    int value, digits;
    const char* text;
  } cases[] = {{7, 4, "0007"},   {12345, 2, "12345"}, {5, 1, "5"},     {0, 4, "0000"},   {99, 3, "099"},
               {100, 3, "100"},  {9, 2, "09"},        {10, 2, "10"},   {999, 4, "0999"}, {1000, 4, "1000"},
               {5, 0, "5"},      {5, 6, "0005"},      {-7, 3, "-007"}, {2024, 4, "2024"}};
  for (const auto& c : cases) EXPECT_EQ(kelm::FigureString(c.value, c.digits), c.text) << c.value << "/" << c.digits;
}

// The year is padded to four places and the other fields to two, so 987 becomes "0987" and 8:05
// becomes "0805". ClockStringSep called without a separator uses a colon, and seconds appear when
// a third number is given.
TEST(TimeString, DateAndClockPictures) {
  const struct {
    std::string got;
    const char* want;
  } cases[] = {
      {kelm::DayString(2024, 3, 9), "20240309"},
      {kelm::DayStringSep(2024, 3, 9, "/"), "2024/03/09"},
      {kelm::DayStringSep(987, 12, 31, ""), "09871231"},
      {kelm::ClockString(8, 5), "0805"},
      {kelm::ClockStringSep(8, 5), "08:05"},
      {kelm::ClockString(8, 5, 1), "080501"},
      {kelm::ClockStringSep(23, 59, 7, "."), "23.59.07"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

// Sets TZ for one scope and puts back what was there.
class TimeStringZone {
 public:
  // TZ belongs to the whole process, so no other thread may work with local time while one of
  // these is built or destroyed.
  explicit TimeStringZone(const char* zone) {
    const char* old = std::getenv("TZ");
    // Copied because getenv's pointer may stop being valid once setenv replaces the variable.
    if (old != nullptr) saved_ = old;
    setenv("TZ", zone, 1);
    // Makes the C library take up the new TZ; localtime_r, unlike localtime, need not do that by
    // itself.
    tzset();
  }
  ~TimeStringZone() {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      // The C library treats an unset TZ differently from an empty one, so a variable that was
      // missing is removed again.
      unsetenv("TZ");
    }
    tzset();
  }
  // A copy would put the saved zone back a second time.
  TimeStringZone(const TimeStringZone&) = delete;
  TimeStringZone& operator=(const TimeStringZone&) = delete;

 private:
  // Holds no value when TZ was not set at construction.
  std::optional<std::string> saved_;
};

TEST(TimeString, LocalTimesMatchPythonStrftime) {
  VELMIO_REQUIRE_PACKAGE("tzdata", velmio::testing_deps::HaveFile("/usr/share/zoneinfo/America/New_York"));
  const char* zones[] = {"UTC", "Asia/Tokyo", "America/New_York"};
  // 08:05:01 on 9 March 2024 in Tokyo; the last second before and the first after New York's
  // spring and autumn changes of 2024; the epoch; a time past 2038; a time before 1970.
  const long long times[] = {1709939101, 1710053999, 1710054000, 1730613599, 1730613600, 0, 4102444799, -86401};
  // The script prints one line per zone and time with the zones outermost; the reading loops below
  // must keep that order.
  std::ostringstream script;
  script << "import os, time\nfor z in [";
  for (const char* z : zones) script << "'" << z << "',";
  script << "]:\n    os.environ['TZ'] = z\n    time.tzset()\n    for t in [";
  for (long long t : times) script << t << ",";
  // %z gives an offset such as +0900; cutting it after three characters and joining with a colon
  // gives +09:00, the form ISO8601 writes.
  script << "]:\n        lt = time.localtime(t)\n"
            "        o = time.strftime('%z', lt)\n"
            "        print(time.strftime('%Y-%m-%dT%H:%M:%S', lt), o[:3] + ':' + o[3:])\n";
  std::string out;
  if (!velmio::testing_python::RunPython(script.str(), &out)) return;
  std::istringstream lines(out);
  for (const char* z : zones) {
    TimeStringZone zone(z);
    for (long long t : times) {
      std::string day, offset;
      // The T between date and clock keeps the local time one word, so a line splits at its single
      // space into two values.
      ASSERT_TRUE(lines >> day >> offset);
      EXPECT_EQ(kelm::DayClockString(t), day) << z << " " << t;
      EXPECT_EQ(kelm::ISO8601(t), day + offset) << z << " " << t;
    }
  }
  // These fixed texts do not depend on the script: 1709939101 is 23:05:01 UTC on 8 March, and nine
  // hours later it is 08:05:01 the next day.
  TimeStringZone tokyo("Asia/Tokyo");
  EXPECT_EQ(kelm::DayClockString(1709939101), "2024-03-09T08:05:01");
  EXPECT_EQ(kelm::ISO8601(1709939101), "2024-03-09T08:05:01+09:00");
}

TEST(TimeString, CurrentTimeTexts) {
  // Each text is compared with the same picture of the current time read just before or just
  // after it, so a second boundary between the reads does not fail the test.
  const struct {
    const char* name;
    // The tested call reads the clock itself, while the function after it builds the expected text
    // from a time the test has read.
    std::function<std::string()> now;
    std::function<std::string(const std::tm&, long long)> of;
  } cases[] = {
      {"LocalDayString", [] { return kelm::LocalDayString(); },
       [](const std::tm& t, long long) { return kelm::DayString(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday); }},
      {"LocalDayStringSep", [] { return kelm::LocalDayStringSep("-"); },
       [](const std::tm& t, long long) { return kelm::DayStringSep(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, "-"); }},
      {"LocalClockString2", [] { return kelm::LocalClockString2(); },
       [](const std::tm& t, long long) { return kelm::ClockString(t.tm_hour, t.tm_min); }},
      {"LocalClockString2Sep", [] { return kelm::LocalClockString2Sep(); },
       [](const std::tm& t, long long) { return kelm::ClockStringSep(t.tm_hour, t.tm_min); }},
      {"LocalClockString3", [] { return kelm::LocalClockString3(); },
       [](const std::tm& t, long long) { return kelm::ClockString(t.tm_hour, t.tm_min, t.tm_sec); }},
      {"LocalClockString3Sep", [] { return kelm::LocalClockString3Sep("."); },
       [](const std::tm& t, long long) { return kelm::ClockStringSep(t.tm_hour, t.tm_min, t.tm_sec, "."); }},
      {"ISO8601", [] { return kelm::ISO8601(); }, [](const std::tm&, long long t) { return kelm::ISO8601(t); }},
  };
  TimeStringZone zone("America/New_York");
  for (const auto& c : cases) {
    const std::time_t before = std::time(nullptr);
    const std::string got = c.now();
    const std::time_t after = std::time(nullptr);
    std::tm a{}, b{};
    localtime_r(&before, &a);
    localtime_r(&after, &b);
    const std::string first = c.of(a, before), last = c.of(b, after);
    // If the first read is at 10:59:59 and the tested call falls at 11:00:00, the text differs
    // from first but equals last.
    EXPECT_TRUE(got == first || got == last) << c.name << ": " << got << " not " << first << " or " << last;
  }
}

}  // namespace
