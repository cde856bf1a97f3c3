// DateTime and Time under fixed time zones: fields, normalisation, dates beyond 2038, failures.
#include "commands/calendar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <map>
#include <string>

#include "command_call.h"
#include "vm/collector.h"

namespace {

using cmdtest::Arg;
using cmdtest::Call;
using cmdtest::Result;

class CalendarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    savedTz_ = tz ? tz : "";
    hadTz_ = tz != nullptr;
    UseZone("UTC0");
    InitCollector();
  }
  void TearDown() override {
    DisposeAllTables();
    if (hadTz_) {
      setenv("TZ", savedTz_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  static void UseZone(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
  }
  static double TimeOf(std::initializer_list<Arg> args) {
    Result r(Call(Time, args));
    EXPECT_EQ(r.v.type, NUM);
    return r.v.number;
  }
  // The DateTime fields by name; empty when the result is not a table.
  static std::map<std::string, double> Fields(std::initializer_list<Arg> args) {
    Result r(Call(DateTime, args));
    std::map<std::string, double> fields;
    if (r.v.type != TBL) return fields;
    HashEntry** all = HT_GetEntriesArray(r.v.table);
    for (HashEntry** e = all; *e; ++e) {
      const Variable* v = TableValue(*e);
      EXPECT_TRUE(HT_KeyOf(*e) && v->type == NUM);
      if (HT_KeyOf(*e) && v->type == NUM) fields[HT_KeyOf(*e)] = v->number;
    }
    std::free(all);
    return fields;
  }

 private:
  std::string savedTz_;
  bool hadTz_ = false;
};

using F = std::map<std::string, double>;

TEST_F(CalendarTest, TimeFillsMissingFieldsAndNormalises) {
  EXPECT_EQ(TimeOf({2024}), 1704067200);
  EXPECT_EQ(TimeOf({2024, 1, 1, 0, 0, 0}), 1704067200);
  EXPECT_EQ(TimeOf({2024, 13, 1}), TimeOf({2025, 1, 1}));
  EXPECT_EQ(TimeOf({2024, 3, 0}), TimeOf({2024, 2, 29}));  // day 0: last day of February
  EXPECT_EQ(TimeOf({2024, 1, 1, 25, 61, 61}), 1704067200 + 25 * 3600 + 61 * 60 + 61);
  EXPECT_EQ(TimeOf({2024.9, 1.9, 1.9}), 1704067200);  // fields truncate
  EXPECT_EQ(TimeOf({"2024", "2"}), 1706745600);
  EXPECT_EQ(TimeOf({1969, 12, 31, 23, 59, 58}), -2);
}

TEST_F(CalendarTest, TimeBeyond2038IsExact) {
  EXPECT_EQ(TimeOf({2038, 1, 19, 3, 14, 8}), 2147483648.0);
  EXPECT_EQ(TimeOf({2100}), 4102444800.0);
}

TEST_F(CalendarTest, TimeWithoutArgumentsIsNow) {
  double before = static_cast<double>(time(nullptr));
  double now = TimeOf({});
  EXPECT_GE(now, before);
  EXPECT_LE(now, before + 5);
}

TEST_F(CalendarTest, TimeFollowsTheLocalZone) {
  UseZone("XYZ-3");  // three hours east of UTC, no daylight saving
  EXPECT_EQ(TimeOf({2024}), 1704067200 - 3 * 3600);
  Result r(Call(DateTime, {1704067200}));
  F f = Fields({1704067200});
  EXPECT_EQ(f["hour"], 3);
}

TEST_F(CalendarTest, TimeOfUnrepresentableFieldsIsDefined) {
  const double kInf = std::numeric_limits<double>::infinity();
  // Years saturate at the ends of the broken-down field (year - 1900 in an int).
  EXPECT_EQ(TimeOf({1e300}), TimeOf({2147483647.0 + 1900}));
  EXPECT_EQ(TimeOf({-kInf}), TimeOf({-2147483648.0 + 1900}));
  EXPECT_EQ(TimeOf({1e300, 1e300}), -1);  // beyond what the platform converts
  // Extreme month and day values must not overflow inside the conversion.
  for (Arg month : {Arg(-kInf), Arg(kInf), Arg(std::nan(""))}) {
    Result r(Call(Time, {2024, month, kInf, -kInf, kInf, -kInf}));
    EXPECT_EQ(r.v.type, NUM);
  }
}

TEST_F(CalendarTest, DateTimeFields) {
  EXPECT_EQ(Fields({1704067200}), (F{{"year", 2024}, {"month", 1}, {"day", 1}, {"hour", 0},
                                     {"minute", 0}, {"second", 0}, {"wday", 1}, {"yday", 1}}));
  // A Sunday is 7; the last day of a leap year is 366.
  EXPECT_EQ(Fields({1704585600})["wday"], 7);
  F newYearsEve = Fields({1735603200 + 3723});  // 2024-12-31 01:02:03
  EXPECT_EQ(newYearsEve, (F{{"year", 2024}, {"month", 12}, {"day", 31}, {"hour", 1},
                            {"minute", 2}, {"second", 3}, {"wday", 2}, {"yday", 366}}));
  EXPECT_EQ(Fields({-86400.5})["year"], 1969);  // before 1970 converts on this platform
  EXPECT_EQ(Fields({4102444800.0})["year"], 2100);
  EXPECT_EQ(Fields({std::nan("")})["year"], 1970);
}

TEST_F(CalendarTest, DateTimeRoundTripsThroughTime) {
  for (double t : {0.0, 951782400.0, 1704067200.0, 2147483647.0, 2147483648.0, 4102444799.0}) {
    F f = Fields({t});
    EXPECT_EQ(TimeOf({f["year"], f["month"], f["day"], f["hour"], f["minute"], f["second"]}), t);
  }
}

TEST_F(CalendarTest, DateTimeWithoutArgumentIsNowAndUnconvertibleTimesAreUnset) {
  F now = Fields({});
  EXPECT_GE(now["year"], 2024);
  EXPECT_EQ(now.size(), 8u);
  for (double t : {1e300, -1e300, 1e18}) EXPECT_TRUE(Result(Call(DateTime, {t})).IsUnset()) << t;
}

}  // namespace
