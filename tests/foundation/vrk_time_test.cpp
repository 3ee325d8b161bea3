/*
 * Checks calendar times, durations and time spans: parsing, formatting, arithmetic, comparison and
 * day counts. SetDate and GetDate count months and days from 1, but the month and day members are
 * indexes from 0, so a new time reads as 1/1 of year 1. The setters store what they are given, so
 * a time can hold an impossible date, which IsValid reports. Parse errors are raised as
 * VRK_WinException and read through timeError.
 */
#include "foundation/time/vrk_time.h"

#include <gtest/gtest.h>

#include <climits>
#include <ctime>
#include <string>

#include "foundation/errors/vrk_exception.h"
#include "foundation/text/vrk_str.h"

namespace {

CVRKTime makeTime(int month, int day, int year, int hour = 0, int minute = 0, int second = 0,
                  int msec = 0) {
  CVRKTime t;
  t.SetDate(month, day, year);
  t.SetTime(hour, minute, second, msec);
  return t;
}

void expectTime(const CVRKTime& t, int month, int day, int year, int hour, int minute, int second,
                int msec, const std::string& what) {
  int m, d, y, h, mi, s, ms;
  t.GetDate(m, d, y);
  t.GetTime(h, mi, s, ms);
  EXPECT_EQ(m, month) << what;
  EXPECT_EQ(d, day) << what;
  EXPECT_EQ(y, year) << what;
  EXPECT_EQ(h, hour) << what;
  EXPECT_EQ(mi, minute) << what;
  EXPECT_EQ(s, second) << what;
  EXPECT_EQ(ms, msec) << what;
}

// The internal message of the error that fn raises, or "" when it raises none.
template <typename F>
std::string timeError(F fn) {
  // An empty result means that no engine exception was raised. The user text and the source name
  // are checked on the way, since they are the same for each error tested here.
  try {
    fn();
  } catch (const VRK_WinException& e) {
    EXPECT_STREQ(e.getUserMessageText(), "An internal error has occurred.");
    EXPECT_STREQ(e.getFile(), "core/VRKTIME");
    return e.getMessage();
  }
  return "";
}

TEST(CVRKTime, NewAndClearedTimes) {
  CVRKTime t;
  expectTime(t, 1, 1, 1, 0, 0, 0, 0, "new");
  EXPECT_TRUE(t.IsValid());
  t = makeTime(5, 6, 1999, 7, 8, 9, 10);
  t.Clear();
  expectTime(t, 1, 1, 1, 0, 0, 0, 0, "cleared");
  CTimeOfDay tod(makeTime(2, 3, 2004, 5));
  EXPECT_EQ(tod.hour, 5);
}

// Up to the year 1531 a leap year must divide by 400, so 1504 is none; from 1532 on the usual
// Gregorian rule applies, with 1900 out and 2000 in.
TEST(CVRKTime, LeapYearsAndMonthLengths) {
  struct Case {
    int year;
    bool leap;
  } cases[] = {{1900, false}, {2000, true}, {1996, true}, {1500, false}, {1504, false},
               {1200, true},  {1532, true}, {1600, true}, {2023, false}, {1531, false}};
  for (const Case& c : cases) EXPECT_EQ(CVRKTime::IsLeapYear(c.year), c.leap) << c.year;
  // The month is an index from 0, so 1 is February and 11 December. The indexes just outside, -1
  // and 12, give 0 days.
  EXPECT_EQ(CVRKTime::DaysInMonth(1, 2000), 29);
  EXPECT_EQ(CVRKTime::DaysInMonth(1, 1900), 28);
  EXPECT_EQ(CVRKTime::DaysInMonth(3, 1999), 30);
  EXPECT_EQ(CVRKTime::DaysInMonth(11, 1999), 31);
  EXPECT_EQ(CVRKTime::DaysInMonth(12, 1999), 0);
  EXPECT_EQ(CVRKTime::DaysInMonth(-1, 1999), 0);
}

// A word with slashes is a date and one with colons a time, in either order. Excess days are
// carried, so 2/30/1999 becomes March 2, but months 13 and 25 both end in January of the next
// year. The fourth colon part is a decimal fraction of a second, so :5 is 500 ms, :05 is 50 and
// :040 is 40.
TEST(CVRKTime, ParseTable) {
  struct Case {
    const char* text;
    int month, day, year, hour, minute, second, msec;
  } cases[] = {
      {"12:30", 1, 1, 1, 0, 12, 30, 0},          // one colon: minutes:seconds
      {"7/4/1998 14:05:00", 7, 4, 1998, 14, 5, 0, 0},
      {"2/30/1999", 3, 2, 1999, 0, 0, 0, 0},     // normalised
      {"13/1/1999", 1, 1, 2000, 0, 0, 0, 0},
      {"25/1/1999", 1, 1, 2000, 0, 0, 0, 0},
      {"0/5/1999", 1, 5, 1999, 0, 0, 0, 0},      // month index -1 steps up to January
      {"9:05:07:040", 1, 1, 1, 9, 5, 7, 40},
      {"1:02:03:5", 1, 1, 1, 1, 2, 3, 500},
      {"1:02:03:05", 1, 1, 1, 1, 2, 3, 50},
      {"23:59:59:999 12/31/1999", 12, 31, 1999, 23, 59, 59, 999},
      {"noon 3/3/2003", 3, 3, 2003, 0, 0, 0, 0},  // other words are ignored
      {"12/31/1999 0:0:70", 12, 31, 1999, 0, 1, 10, 0},  // seconds carry into minutes
  };
  for (const Case& c : cases) {
    CVRKTime t;
    t.Parse(VRKStr(c.text));
    expectTime(t, c.month, c.day, c.year, c.hour, c.minute, c.second, c.msec, c.text);
  }
  // Fields the text does not give keep their values.
  CVRKTime t = makeTime(6, 15, 2001, 10, 20, 30);
  t.Parse(VRKStr("8:09:10"));
  expectTime(t, 6, 15, 2001, 8, 9, 10, 0, "time only");
}

TEST(CVRKTime, ParseErrors) {
  CVRKTime t;
  EXPECT_EQ(timeError([&] { t.Parse(VRKStr("5/0/1999")); }), "Illegal time/date 5/0/1999");
  // Delimiters are counted for each word: four in one word raise, while the next line spreads four
  // over two words and passes.
  EXPECT_EQ(timeError([&] { t.Parse(VRKStr("1:2:3:4:5")); }), "Too many delimiters");
  EXPECT_EQ(timeError([&] { t.Parse(VRKStr("1:2:3 7/4/1998")); }), "");
}

TEST(CVRKTime, FormatAndParseBack) {
  // Hours are written without padding, milliseconds with three digits and left out when 0. The
  // three digits matter on reading back, where :40 would mean 400 ms.
  CVRKTime t = makeTime(7, 4, 1998, 9, 5, 7, 40);
  EXPECT_STREQ(t.FormatTime().getText(), "9:05:07:040");
  EXPECT_STREQ(t.FormatDate().getText(), "7/4/1998");
  t.msec = 0;
  EXPECT_STREQ(t.FormatTime().getText(), "9:05:07");
  EXPECT_STREQ(makeTime(1, 2, 33).FormatDate().getText(), "1/2/0033");
  t.msec = 40;
  CVRKTime back;
  back.Parse(t.FormatTime());
  EXPECT_EQ(back.hour, 9);
  EXPECT_EQ(back.min, 5);
  EXPECT_EQ(back.sec, 7);
  EXPECT_EQ(back.msec, 40);
}

TEST(CVRKTime, CalendarQueries) {
  // Days of the week run from 1 for Sunday to 7 for Saturday.
  EXPECT_EQ(makeTime(7, 27, 1997).GetDayOfWeek(), 1);
  EXPECT_EQ(makeTime(7, 20, 1997).GetDayOfWeek(), 1);
  EXPECT_EQ(makeTime(7, 26, 1997).GetDayOfWeek(), 7);
  EXPECT_EQ(makeTime(8, 1, 1997).GetDayOfWeek(), 6);
  EXPECT_EQ(makeTime(1, 1, 2000).GetDayOfWeek(), 7);  // a Saturday
  EXPECT_EQ(makeTime(1, 1, 2000).GetDayOfYear(), 1);
  EXPECT_EQ(makeTime(12, 31, 2000).GetDayOfYear(), 366);
  EXPECT_EQ(makeTime(12, 31, 1999).GetDayOfYear(), 365);
  EXPECT_EQ(makeTime(3, 1, 1900).GetDayOfYear(), 60);

  EXPECT_EQ(makeTime(1, 5, 1998).DaysSince(makeTime(12, 31, 1997)), 5);
  EXPECT_EQ(makeTime(12, 31, 1997).DaysSince(makeTime(1, 5, 1998)), -5);
  // The time of day does not count, so 23:00 and 1:00 of one date are 0 days apart.
  EXPECT_EQ(makeTime(3, 3, 2003, 23).DaysSince(makeTime(3, 3, 2003, 1)), 0);
  // 100 years of 365 days plus the 25 leap days from 1904 to 2000.
  EXPECT_EQ(makeTime(1, 1, 2001).DaysSince(makeTime(1, 1, 1901)), 36525);
  // Up to 1531 only multiples of 400 leap: 1532 to 1596 give 17 leap days.
  EXPECT_EQ(makeTime(1, 1, 1600).DaysSince(makeTime(1, 1, 1500)), 36500 + 17);
}

// Julian days begin at noon, so midnight falls on .5: 18:00 adds 0.75 to 2450998.5 and gives
// 2450999.25.
TEST(CVRKTime, JulianDays) {
  struct Case {
    CVRKTime time;
    double julian;
  } cases[] = {
      {makeTime(1, 1, 2000, 12), 2451545.0},
      {makeTime(1, 1, 2000), 2451544.5},
      {makeTime(10, 15, 1582), 2299160.5},  // first day of the Gregorian calendar
      {makeTime(7, 4, 1998, 18, 0, 0), 2450999.25},
      {makeTime(2, 29, 2024, 6), 2460369.75},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(c.time.GetJulianDay(), c.julian) << c.julian;
}

TEST(CVRKTime, AddingDurations) {
  CVRKTime t = makeTime(12, 31, 1999, 23, 59, 59, 999);
  t += SDuration(0, 0, 0, 0, 0, 0, 1);
  expectTime(t, 1, 1, 2000, 0, 0, 0, 0, "to the new year");
  t = makeTime(2, 28, 2000, 12) + SDuration(0, 0, 1, 12, 0, 0, 0);
  expectTime(t, 3, 1, 2000, 0, 0, 0, 0, "past a leap day");
  // Adding a month moves just the month index: day index 30 stays, and February 31 results. Code
  // that adds months must be ready for an invalid date.
  t = makeTime(1, 31, 1999) + SDuration(0, 1, 0, 0, 0, 0, 0);
  EXPECT_EQ(t.month, 1);
  EXPECT_EQ(t.day, 30);
  EXPECT_FALSE(t.IsValid());  // February 31 is not normalised
  t = makeTime(11, 15, 1999) + SDuration(2, 3, 0, 0, 0, 0, 0);
  expectTime(t, 2, 15, 2002, 0, 0, 0, 0, "months over the year end");
  // 366 days lead to 1/1/2001; the other 34 pass January's 31 and end on February 4.
  t = makeTime(1, 1, 2000) + SDuration(0, 0, 400, 0, 0, 0, 0);
  expectTime(t, 2, 4, 2001, 0, 0, 0, 0, "400 days");
}

TEST(CVRKTime, SubtractingDurationsAndTimes) {
  CVRKTime t = makeTime(3, 1, 2000) - SDuration(0, 0, 0, 0, 0, 0, 1);
  expectTime(t, 2, 29, 2000, 23, 59, 59, 999, "back over a leap day");
  t = makeTime(1, 1, 2000) - SDuration(0, 0, 1, 0, 0, 0, 0);
  expectTime(t, 12, 31, 1999, 0, 0, 0, 0, "back into December");
  // Days are borrowed before the months come off. 10 - 11 hours gives 23:00 and takes a day; 15 -
  // 21 days needs February's 28 and gives February 22; then 5 months and 1 year back is September
  // 22, 1999. With the months first the day would be 24.
  t = makeTime(3, 15, 2001, 10) - SDuration(1, 5, 20, 11, 0, 0, 0);
  expectTime(t, 9, 22, 1999, 23, 0, 0, 0, "back many fields");
  // -2500 ms needs 3 seconds, which leaves 500 ms, and 0 - 3 seconds becomes 57.
  t = makeTime(1, 1, 2000) - SDuration(0, 0, 0, 0, 0, 0, 2500);
  expectTime(t, 12, 31, 1999, 23, 59, 57, 500, "several units borrowed at once");

  // Each field borrows from the next larger one: 1 - 28 - 1 days plus the 29 of February 2000
  // leaves 1 day, and the month count drops to 0.
  const SDuration d = makeTime(3, 1, 2000, 1, 2, 3, 4) - makeTime(2, 28, 2000, 2, 3, 4, 5);
  EXPECT_EQ(d.days, 1);
  EXPECT_EQ(d.hours, 22);
  EXPECT_EQ(d.min, 58);
  EXPECT_EQ(d.sec, 58);
  EXPECT_EQ(d.msec, 999);
  EXPECT_EQ(d.months, 0);
  EXPECT_EQ(d.years, 0);
  const SDuration y = makeTime(2, 10, 2003) - makeTime(5, 20, 2001);
  EXPECT_EQ(y.years, 1);
  EXPECT_EQ(y.months, 8);
  EXPECT_EQ(y.days, 21);  // January has 31 days
  // Adding the difference back gives the later time.
  const CVRKTime earlier = makeTime(5, 20, 2001, 13, 14, 15, 16);
  const CVRKTime later = makeTime(8, 2, 2001, 1, 2, 3, 4);
  CVRKTime sum = earlier + (later - earlier);
  expectTime(sum, 8, 2, 2001, 1, 2, 3, 4, "round trip");
}

TEST(CVRKTime, SubtractingFromGarbageFields) {
  // A time read from a damaged stream may hold anything: the subtraction
  // finishes quickly, without overflow, and brings the month into range and
  // the smaller fields up to 0 at least.
  struct Case {
    int32_t month, day, year;
    int32_t small;  // msec, sec, min and hour
  } cases[] = {
      {2000000000, -5, 2000, 0},
      {2000000000, INT32_MIN, INT32_MIN, INT32_MIN},
      {-2000000000, INT32_MIN, INT32_MAX, INT32_MAX},
      {INT32_MIN, -1, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.month << " " << c.day << " " << c.year << " " << c.small);
    CVRKTime t;
    t.month = c.month;
    t.day = c.day;
    t.year = c.year;
    t.msec = t.sec = t.min = t.hour = c.small;
    // Taking INT32_MAX from a field at INT32_MIN leaves the 32-bit range, so the subtraction
    // cannot work in plain int32_t. The zero duration shows that the fields are put in order even
    // when nothing is taken off.
    const SDuration far(INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX);
    for (const SDuration& d : {SDuration(), far}) {
      CVRKTime r = t - d;
      EXPECT_GE(r.month, 0);
      EXPECT_LE(r.month, 11);
      EXPECT_GE(r.msec, 0);
      EXPECT_GE(r.hour, 0);
      const SDuration back = t - r;
      EXPECT_GE(back.months, 0);
      EXPECT_LE(back.months, 11);
    }
  }
  // A month index past December is a month of the following year.
  CVRKTime t;
  t.SetDate(1, 1, 1999);
  t.month = 12;
  t.day = -1;
  expectTime(t - SDuration(), 12, 31, 1999, 0, 0, 0, 0, "month 12, day -1");
  t.month = 13;
  t.day = 0;
  // Index 13 is February 2000; one day before its first is January 31.
  expectTime(t - SDuration(0, 0, 1, 0, 0, 0, 0), 1, 31, 2000, 0, 0, 0, 0, "month 13");
}

TEST(CVRKTime, ComparisonsAndValidity) {
  const CVRKTime a = makeTime(5, 1, 2000, 10), b = makeTime(5, 1, 2000, 10, 0, 0, 1);
  EXPECT_TRUE(a < b);
  EXPECT_TRUE(a <= b);
  EXPECT_TRUE(b > a);
  EXPECT_TRUE(b >= a);
  EXPECT_TRUE(a <= a);
  EXPECT_FALSE(a < a);
  EXPECT_TRUE(makeTime(12, 31, 1999) < makeTime(1, 1, 2000));

  CVRKTime t;
  // The seconds are not wrapped at a day: 90000 / 3600 = 25 hours, which IsValid rejects.
  t.SetTimeFromSeconds(90000);
  EXPECT_EQ(t.hour, 25);
  EXPECT_EQ(t.min, 0);
  EXPECT_FALSE(t.IsValid());
  t.SetTimeFromSeconds(3725);
  EXPECT_EQ(t.hour, 1);
  EXPECT_EQ(t.min, 2);
  EXPECT_EQ(t.sec, 5);
  EXPECT_TRUE(t.IsValid());
  EXPECT_FALSE(makeTime(2, 29, 1900).IsValid());
  EXPECT_TRUE(makeTime(2, 29, 2000).IsValid());
  EXPECT_FALSE(makeTime(1, 1, 0).IsValid());
  EXPECT_FALSE(makeTime(1, 1, 2000, 0, 60).IsValid());
  EXPECT_FALSE(makeTime(1, 1, 2000, 0, 0, 0, 1000).IsValid());
}

TEST(CVRKTime, NowIsTheSystemsUtcDate) {
  CVRKTime t;
  t.msec = 77;
  t.SetToNow();
  EXPECT_TRUE(t.IsValid());
  EXPECT_EQ(t.msec, 0);
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  EXPECT_EQ(t.year, utc.tm_year + 1900);
  EXPECT_GE(t.year, 2024);
}

// A number is followed by its unit word. A day count replaces what the days held, while a week
// adds 7, so the order matters: "2 days 1 week" is 9 days and "1 week 2 days" is 2. Texts with
// colons are read as times.
TEST(SDuration, ParseTable) {
  struct Case {
    const char* text;
    int years, months, days, hours, minutes, seconds, msec;
  } cases[] = {
      {"2 hours 30 min", 0, 0, 0, 2, 30, 0, 0},
      {"2 days 1 week", 0, 0, 9, 0, 0, 0, 0},
      {"1 week 2 days", 0, 0, 2, 0, 0, 0, 0},  // the day count replaces the week's
      {"1 year 2 months 3 days 4 hr 5 minutes 6 seconds 7 msec", 1, 2, 3, 4, 5, 6, 7},
      {"3 mon 1 years 2 day 1 hour 1 minute 1 second", 1, 3, 2, 1, 1, 1, 0},
      {"1:30", 0, 0, 0, 0, 1, 30, 0},
      {"2:03:04", 0, 0, 0, 2, 3, 4, 0},
      {"2:03:04:5", 0, 0, 0, 2, 3, 4, 500},
      {"", 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SDuration d(VRKStr(c.text));
    int y, mo, da, h, mi, s, ms;
    d.Get(y, mo, da, h, mi, s, ms);
    EXPECT_EQ(y, c.years) << c.text;
    EXPECT_EQ(mo, c.months) << c.text;
    EXPECT_EQ(da, c.days) << c.text;
    EXPECT_EQ(h, c.hours) << c.text;
    EXPECT_EQ(mi, c.minutes) << c.text;
    EXPECT_EQ(s, c.seconds) << c.text;
    EXPECT_EQ(ms, c.msec) << c.text;
  }
}

// Unit words must match in case, and a single blank may follow the number: with two, the unit is
// read as an empty word.
TEST(SDuration, ParseErrors) {
  SDuration d;
  EXPECT_EQ(timeError([&] { d.Parse(VRKStr("3 fortnights")); }), "Unrecognized token fortnights");
  EXPECT_EQ(timeError([&] { d.Parse(VRKStr("3 Days")); }), "Unrecognized token Days");
  EXPECT_EQ(timeError([&] { d.Parse(VRKStr("2  hours")); }), "Unrecognized token ");
  EXPECT_EQ(timeError([&] { d.Parse(VRKStr("1:2:3:4:5")); }), "Too many delimiters");
}

TEST(SDuration, FormatAndParseBack) {
  // Fields of 0 are left out, the unit does not adapt to the number (1 hours), and each part ends
  // in a blank, which Parse must accept at the end of the text.
  EXPECT_STREQ(SDuration(0, 0, 0, 1, 0, 5, 0).Format().getText(), "1 hours 5 sec ");
  EXPECT_STREQ(SDuration().Format().getText(), "");
  const SDuration samples[] = {
      SDuration(1, 2, 3, 4, 5, 6, 7), SDuration(0, 0, 0, 0, 0, 0, 250), SDuration(0, 0, -3, 0, 12, 0, 0),
      SDuration(40, 0, 0, 0, 0, 59, 0)};
  for (const SDuration& d : samples) {
    const VRKStr text = d.Format();
    EXPECT_EQ(text.getText()[text.getLength() - 1], ' ');
    const SDuration back(text);
    EXPECT_EQ(back.years, d.years) << text.getText();
    EXPECT_EQ(back.months, d.months);
    EXPECT_EQ(back.days, d.days);
    EXPECT_EQ(back.hours, d.hours);
    EXPECT_EQ(back.min, d.min);
    EXPECT_EQ(back.sec, d.sec);
    EXPECT_EQ(back.msec, d.msec);
  }
}

TEST(SDuration, ArithmeticAndTotals) {
  SDuration a(0, 1, 2, 23, 59, 59, 900);
  // 900 + 200 ms leaves 100 and carries a second, which runs through the full seconds, minutes and
  // hours and makes 3 days of 2.
  a += SDuration(1, 0, 0, 0, 0, 0, 200);
  EXPECT_EQ(a.msec, 100);
  EXPECT_EQ(a.sec, 0);
  EXPECT_EQ(a.min, 0);
  EXPECT_EQ(a.hours, 0);
  EXPECT_EQ(a.days, 3);
  EXPECT_EQ(a.months, 1);
  EXPECT_EQ(a.years, 1);

  EXPECT_DOUBLE_EQ(SDuration(0, 0, 1, 1, 1, 1, 500).GetTotalSeconds(), 86400 + 3600 + 61.5);
  // A month counts as 31 days (744 hours) and a year as 12 such months (8928 hours), whatever the
  // calendar says.
  EXPECT_DOUBLE_EQ(SDuration(1, 1, 0, 0, 0, 0, 0).GetTotalSeconds(), (8928.0 + 744.0) * 3600.0);
  // Beyond 2^31 seconds: 1000 years of 372 days.
  EXPECT_DOUBLE_EQ(SDuration(1000, 0, 0, 0, 0, 0, 0).GetTotalSeconds(), 8928000.0 * 3600.0);
  // Durations are compared by their whole length, not field by field: 61 seconds exceed 1 minute,
  // 60 do not.
  EXPECT_TRUE(SDuration(0, 0, 0, 0, 0, 61, 0) > SDuration(0, 0, 0, 0, 1, 0, 0));
  EXPECT_FALSE(SDuration(0, 0, 0, 0, 1, 0, 0) > SDuration(0, 0, 0, 0, 0, 60, 0));

  SDuration h;
  h.days = 4;
  // The sign is dropped and the days are left as they were.
  h.SetHours(-1.5);
  EXPECT_EQ(h.hours, 1);
  EXPECT_EQ(h.min, 30);
  EXPECT_EQ(h.sec, 0);
  EXPECT_EQ(h.days, 4);
  h.SetHours(2.2575);  // 2 h 15 min 27 s
  EXPECT_EQ(h.hours, 2);
  EXPECT_EQ(h.min, 15);
  EXPECT_EQ(h.sec, 26);  // 26.999...: truncated
  EXPECT_EQ(h.msec, 999);
}

TEST(TimeSpans, ContainsAndWrapsPastMidnight) {
  CVRKTimeSpan span;
  span.Set(makeTime(1, 1, 2000), makeTime(1, 31, 2000, 23, 59));
  EXPECT_TRUE(span.Contains(makeTime(1, 1, 2000)));
  EXPECT_TRUE(span.Contains(makeTime(1, 15, 2000, 12)));
  EXPECT_FALSE(span.Contains(makeTime(2, 1, 2000)));
  CVRKTime s, e;
  span.Get(s, e);
  EXPECT_EQ(e.day, 30);

  CTimeOfDaySpan night;
  CVRKTime start, end;
  start.SetTime(22, 0, 0, 0);
  end.SetTime(6, 0, 0, 0);
  // The start is later than the end, so the span runs over midnight. Dates are ignored: 23:30 and
  // 5:00 of unrelated days both lie inside.
  night.Set(start, end);
  EXPECT_TRUE(night.Contains(makeTime(7, 4, 1998, 23, 30)));
  EXPECT_TRUE(night.Contains(makeTime(3, 9, 2011, 5)));
  EXPECT_FALSE(night.Contains(makeTime(7, 4, 1998, 12)));
  CVRKTimeSpan& asBase = night;
  EXPECT_TRUE(asBase.Contains(makeTime(7, 4, 1998, 22)));  // the override answers

  CTimeOfDaySpan day;
  day.Set(end, start);  // 06:00 to 22:00
  EXPECT_TRUE(day.Contains(makeTime(7, 4, 1998, 12)));
  EXPECT_FALSE(day.Contains(makeTime(7, 4, 1998, 23)));
  CTimeOfDaySpan copy;
  copy = day;
  EXPECT_TRUE(copy.Contains(makeTime(1, 1, 1990, 6)));
}

}  // namespace
