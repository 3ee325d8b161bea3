/*
 * Does date and time arithmetic on separate integer fields, where a time's month and day count
 * from 0. Setters store what they are given; Parse carries the fields with Normalize and raises
 * unless IsValid accepts the result. Adding a duration carries upward through the fields, while
 * both kinds of subtraction share subtractFields, which borrows from the larger units. Day
 * differences, weekdays and days of the year rest on dayNumber, whose leapYearsThrough must follow
 * the same rule as IsLeapYear. Spans compare times field by field and expect normalised ones.
 */
#include "foundation/time/vrk_time.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "foundation/errors/vrk_exception.h"
#include "foundation/text/vrk_str.h"

namespace {
constexpr const char* kTimeSourceFile = "core/VRKTIME";

[[noreturn]] void raiseTimeError(const char* message, int line) {
  raiseException(message, gMsgInternalError, kTimeSourceFile, line);
}

[[noreturn]] void raiseTimeError(const char* message, const char* filler, int line) {
  VRKStr text(message);
  text.substitute(filler);
  raiseTimeError(text.getText(), line);
}

// Keeps empty pieces, so the result has one more entry than there are separators: "1::5" gives
// "1", "" and "5".
std::vector<std::string> splitAt(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (;;) {
    const size_t at = text.find(separator, from);
    if (at == std::string::npos) {
      parts.push_back(text.substr(from));
      return parts;
    }
    parts.push_back(text.substr(from, at - from));
    from = at + 1;
  }
}

int32_t toInt(const std::string& text) { return std::atoi(text.c_str()); }

// Millisecond digits (at most 9) padded on the right to three: "5" is 500, "05" is 50.
int32_t millisecondsOf(std::string digits) {
  if (digits.size() > 9) digits.resize(9);
  while (digits.size() < 3) digits += '0';
  return toInt(digits);
}

// "m:s", "h:m:s" or "h:m:s:ms" into the fields given; raises on four or more colons.
void parseClockText(const std::string& text, int32_t& hours, int32_t& minutes, int32_t& seconds,
                    int32_t& msec, int line) {
  // Callers have already found a colon, so at least two pieces come back and default means five or
  // more. With two pieces, hours and msec keep the caller's values.
  const std::vector<std::string> parts = splitAt(text, ':');
  switch (parts.size()) {
    case 2:
      minutes = toInt(parts[0]);
      seconds = toInt(parts[1]);
      break;
    case 3:
      hours = toInt(parts[0]);
      minutes = toInt(parts[1]);
      seconds = toInt(parts[2]);
      break;
    case 4:
      hours = toInt(parts[0]);
      minutes = toInt(parts[1]);
      seconds = toInt(parts[2]);
      msec = millisecondsOf(parts[3]);
      break;
    default:
      raiseTimeError("Too many delimiters", line);
  }
}

// Fields of a time in significance order, for the borrowing subtraction.
struct SFields {
  int32_t msec, sec, min, hour, day, month, year;
};

// a - b field by field, each borrowing whole units from the one above so that
// it comes back into its range. Days borrow month by month, adding the length
// of the month stepped back into. The sums are 64-bit and a month index outside
// 0-11 is first folded into the year: the fields of a time read from a stream
// may hold anything.
SFields subtractFields(const SFields& a, const SFields& b) {
  // Rounds the borrow up so that a negative value lands in 0..base-1: -61 seconds with base 60
  // borrows (61 + 59) / 60 = 2 minutes and becomes 59. Other values stay as they are, even above
  // base.
  auto borrowFrom = [](int64_t& value, int64_t base) {
    int64_t borrow = 0;
    if (value < 0) {
      borrow = (-value + base - 1) / base;
      value += borrow * base;
    }
    return borrow;
  };
  // Runs from the smallest unit up, because each line needs the borrow of the one before. For 1
  // March minus 15 January 1999 the day starts at 0 - 14 = -14; stepping back into February adds
  // 28, leaving 14 days and 1 month.
  int64_t msec = static_cast<int64_t>(a.msec) - b.msec;
  int64_t sec = static_cast<int64_t>(a.sec) - b.sec - borrowFrom(msec, 1000);
  int64_t min = static_cast<int64_t>(a.min) - b.min - borrowFrom(sec, 60);
  int64_t hour = static_cast<int64_t>(a.hour) - b.hour - borrowFrom(min, 60);
  int64_t day = static_cast<int64_t>(a.day) - b.day - borrowFrom(hour, 24);
  int64_t month = a.month;
  int64_t year = static_cast<int64_t>(a.year) - borrowFrom(month, 12);
  year += month / 12;
  month %= 12;
  // Whole years first (to the same month a year earlier, over one February),
  // so that a large day count does not walk month by month.
  while (day < -366 && year > INT32_MIN + 1) {
    --year;
    // A step back from March or later crosses the February of the year just left, which is year +
    // 1 after the decrement; from January or February it crosses that of the year stepped into.
    day += 365 + (CVRKTime::IsLeapYear(static_cast<int32_t>(month >= 2 ? year + 1 : year)) ? 1 : 0);
  }
  while (day < 0 && year > INT32_MIN + 1) {
    if (--month < 0) {
      month += 12;
      --year;
    }
    day += CVRKTime::DaysInMonth(static_cast<int32_t>(month), static_cast<int32_t>(year));
  }
  // The months and years of b come off last, so the day borrow above used the lengths of the
  // months just before a's date, not those near the result.
  month -= b.month;
  year -= b.year + borrowFrom(month, 12);
  auto narrow = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  return {narrow(msec), narrow(sec), narrow(min), narrow(hour), narrow(day), narrow(month), narrow(year)};
}

SFields fieldsOf(const CVRKTime& t) {
  return {t.msec, t.sec, t.min, t.hour, t.day, t.month, t.year};
}

// Leap years in 1..n under the calendar's rule.
int64_t leapYearsThrough(int64_t n) {
  if (n <= 0) return 0;
  // Through 1531 just the multiples of 400 count, 3 of them; from 1532 the Gregorian count is
  // added on. For 1997 that is 3 + (484 - 370) = 117.
  if (n <= 1531) return n / 400;
  auto gregorian = [](int64_t y) { return y / 4 - y / 100 + y / 400; };
  return 1531 / 400 + gregorian(n) - gregorian(1531);
}

// Days from January 1 of year 1 to the date of t.
int64_t dayNumber(const CVRKTime& t) {
  int64_t days = 365 * (static_cast<int64_t>(t.year) - 1) + leapYearsThrough(t.year - 1);
  for (int32_t m = 0; m < t.month && m < 12; ++m) days += CVRKTime::DaysInMonth(m, t.year);
  return days + t.day;
}
}  // namespace

// ---- SDuration ----

SDuration::SDuration(int32_t aYears, int32_t aMonths, int32_t aDays, int32_t aHours,
                     int32_t aMinutes, int32_t aSeconds, int32_t aMsec) {
  Set(aYears, aMonths, aDays, aHours, aMinutes, aSeconds, aMsec);
}

void SDuration::Set(int32_t aYears, int32_t aMonths, int32_t aDays, int32_t aHours,
                    int32_t aMinutes, int32_t aSeconds, int32_t aMsec) {
  years = aYears;
  months = aMonths;
  days = aDays;
  hours = aHours;
  min = aMinutes;
  sec = aSeconds;
  msec = aMsec;
}

void SDuration::Get(int32_t& aYears, int32_t& aMonths, int32_t& aDays, int32_t& aHours,
                    int32_t& aMinutes, int32_t& aSeconds, int32_t& aMsec) const {
  aYears = years;
  aMonths = months;
  aDays = days;
  aHours = hours;
  aMinutes = min;
  aSeconds = sec;
  aMsec = msec;
}

SDuration& SDuration::operator+=(const SDuration& o) {
  // Division and remainder truncate toward zero, so a negative sum carries a negative unit: -1500
  // ms becomes -500 ms and -1 s.
  int32_t v = msec + o.msec;
  msec = v % 1000;
  v = sec + o.sec + v / 1000;
  sec = v % 60;
  v = min + o.min + v / 60;
  min = v % 60;
  v = hours + o.hours + v / 60;
  hours = v % 24;
  days += o.days + v / 24;
  months += o.months;
  years += o.years;
  return *this;
}

// Month lengths are nominal, so operator> puts 1 month (2678400 s) above 30 days (2592000 s).
double SDuration::GetTotalSeconds() const {
  // Formed in 64 bits: the hour count of a long duration times 3600 passes 2^31.
  const int64_t totalHours = static_cast<int64_t>(hours) + static_cast<int64_t>(days) * 24 +
                             static_cast<int64_t>(months) * 744 + static_cast<int64_t>(years) * 8928;
  return static_cast<double>(totalHours * 3600) + min * 60.0 + sec + msec / 1000.0;
}

// Casts truncate toward zero, so the parts of a negative h are zero or negative until the sign
// flip. 1.53125 gives 1 h, then 31.875 min, then 52.5 s, stored as 1, 31, 52 and 500 ms. Days,
// months and years keep their values.
void SDuration::SetHours(double h) {
  int32_t wholeHours = static_cast<int32_t>(h);
  const double f = (h - wholeHours) * 60.0;
  int32_t minutes = static_cast<int32_t>(f);
  const double r = (f - minutes) * 60.0;
  int32_t seconds = static_cast<int32_t>(r);
  int32_t milliseconds = static_cast<int32_t>((r - seconds) * 1000.0);
  if (h < 0.0) {
    wholeHours = -wholeHours;
    minutes = -minutes;
    seconds = -seconds;
    milliseconds = -milliseconds;
  }
  hours = wholeHours;
  min = minutes;
  sec = seconds;
  msec = milliseconds;
}

VRKStr SDuration::Format() const {
  const struct {
    int32_t value;
    const char* text;
  } parts[] = {{years, "<<1>> years "}, {months, "<<1>> months "}, {days, "<<1>> days "},
               {hours, "<<1>> hours "}, {min, "<<1>> min "},       {sec, "<<1>> sec "},
               {msec, "<<1>> msec "}};
  VRKStr out;
  for (const auto& part : parts) {
    if (part.value == 0) continue;
    VRKStr text(part.text);
    text.substitute(static_cast<int>(part.value));
    out.append(text);
  }
  return out;
}

void SDuration::Parse(const VRKStr& source) {
  Clear();
  std::string text = source.getText();
  // A colon anywhere selects the clock form, whose fields are stored without carrying: "90:00" is
  // 90 min and 0 hours, Clear having zeroed the rest.
  if (text.find(':') != std::string::npos) {
    if (text.size() > 127) text.resize(127);
    parseClockText(text, hours, min, sec, msec, __LINE__);
    return;
  }
  VRKStr words(text.c_str());
  while (words.getLength() > 0) {
    const int32_t number = toInt(words.splitFirstWord().getText());
    const std::string unit = words.splitFirstWord().getText();
    if (unit == "msec") {
      msec = number;
    } else if (unit == "sec" || unit == "second" || unit == "seconds") {
      sec = number;
    } else if (unit == "min" || unit == "minute" || unit == "minutes") {
      min = number;
    } else if (unit == "hr" || unit == "hour" || unit == "hours") {
      hours = number;
    } else if (unit == "day" || unit == "days") {
      days = number;
    } else if (unit == "week" || unit == "weeks") {
      days += 7 * number;
    } else if (unit == "mon" || unit == "month" || unit == "months") {
      months = number;
    } else if (unit == "year" || unit == "years") {
      years = number;
    } else {
      raiseTimeError("Unrecognized token <<1>>", unit.c_str(), __LINE__);
    }
  }
}

// ---- CVRKTime ----

bool CVRKTime::IsLeapYear(int32_t year) {
  // 1996 passes this test; 1900 falls through to the next and fails, 2000 passes it. Before 1532,
  // 1200 is a leap year and 1204 is not.
  if (year > 1531 && year % 100 != 0) return year % 4 == 0;
  return year % 400 == 0;
}

int32_t CVRKTime::DaysInMonth(int32_t month, int32_t year) {
  static const int32_t kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 0 || month > 11) return 0;
  if (month == 1 && IsLeapYear(year)) return 29;
  return kLengths[month];
}

void CVRKTime::Clear() {
  // January 1 of year 1 at midnight is the earliest time IsValid accepts, and the date on which
  // CTimeOfDaySpan compares times of day.
  msec = sec = min = hour = day = month = 0;
  year = 1;
}

// Month and day shift by one with 32-bit wrap-around, so that the garbage of
// a corrupt binary stream cannot overflow.
void CVRKTime::SetDate(int32_t aMonth, int32_t aDay, int32_t aYear) {
  month = static_cast<int32_t>(static_cast<uint32_t>(aMonth) - 1u);
  day = static_cast<int32_t>(static_cast<uint32_t>(aDay) - 1u);
  year = aYear;
}

void CVRKTime::GetDate(int32_t& aMonth, int32_t& aDay, int32_t& aYear) const {
  aMonth = static_cast<int32_t>(static_cast<uint32_t>(month) + 1u);
  aDay = static_cast<int32_t>(static_cast<uint32_t>(day) + 1u);
  aYear = year;
}

void CVRKTime::SetTime(int32_t aHour, int32_t aMinute, int32_t aSecond, int32_t aMsec) {
  hour = aHour;
  min = aMinute;
  sec = aSecond;
  msec = aMsec;
}

void CVRKTime::GetTime(int32_t& aHour, int32_t& aMinute, int32_t& aSecond, int32_t& aMsec) const {
  GetTime(aHour, aMinute, aSecond);
  aMsec = msec;
}

void CVRKTime::GetTime(int32_t& aHour, int32_t& aMinute, int32_t& aSecond) const {
  aHour = hour;
  aMinute = min;
  aSecond = sec;
}

void CVRKTime::SetTimeFromSeconds(uint32_t seconds) {
  hour = static_cast<int32_t>(seconds / 3600);
  min = static_cast<int32_t>(seconds % 3600 / 60);
  sec = static_cast<int32_t>(seconds % 60);
  msec = 0;
}

void CVRKTime::SetToNow() {
  Clear();
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  sec = utc.tm_sec;
  min = utc.tm_min;
  hour = utc.tm_hour;
  day = utc.tm_mday - 1;
  month = utc.tm_mon;
  year = utc.tm_year + 1900;
  if (!IsValid()) raiseTimeError("Illegal time/date", __LINE__);
}

// Words may come in any order and write straight into the fields, so a raise can leave them
// changed. A word with neither colon nor slash is skipped. Days past a month's end carry over:
// "2/30/1999" becomes 2 March.
void CVRKTime::Parse(const VRKStr& source) {
  VRKStr words(source.getText());
  while (words.getLength() > 0) {
    std::string word = words.splitFirstWord().getText();
    if (word.size() > 127) word.resize(127);
    if (word.find(':') != std::string::npos) {
      parseClockText(word, hour, min, sec, msec, __LINE__);
    } else if (word.find('/') != std::string::npos) {
      const std::vector<std::string> parts = splitAt(word, '/');
      month = static_cast<int32_t>(static_cast<uint32_t>(toInt(parts[0])) - 1u);
      if (parts.size() > 1) day = static_cast<int32_t>(static_cast<uint32_t>(toInt(parts[1])) - 1u);
      if (parts.size() > 2) year = toInt(parts[2]);
    }
  }
  Normalize();
  if (!IsValid()) raiseTimeError("Illegal time/date <<1>>", source.getText(), __LINE__);
}

void CVRKTime::Normalize() { *this += SDuration(); }

bool CVRKTime::IsValid() const {
  return year > 0 && month >= 0 && month <= 11 && day >= 0 && day < DaysInMonth(month, year) &&
         hour >= 0 && hour <= 23 && min >= 0 && min <= 59 && sec >= 0 && sec <= 59 && msec >= 0 &&
         msec <= 999;
}

int CVRKTime::compare(const CVRKTime& o) const {
  // Compares from year down to msec and stops at the first difference. This matches time order
  // when both sides are normalised; 0:75:00 sorts before 1:00:00.
  const int32_t mine[7] = {year, month, day, hour, min, sec, msec};
  const int32_t theirs[7] = {o.year, o.month, o.day, o.hour, o.min, o.sec, o.msec};
  for (int i = 0; i < 7; ++i) {
    if (mine[i] < theirs[i]) return -1;
    if (mine[i] > theirs[i]) return 1;
  }
  return 0;
}

CVRKTime CVRKTime::operator+(const SDuration& d) const {
  CVRKTime t(*this);
  t += d;
  return t;
}

// 31 December 1999 23:59:59 plus 1 s carries sec, min and hour to 0 and makes a = 1 + 0 + 30 = 31;
// December's 31 days come off, leaving day 0 of January 2000. The duration's months and years are
// added after the days have settled.
CVRKTime& CVRKTime::operator+=(const SDuration& d) {
  // 64-bit sums: the fields of a time read from a file may hold anything.
  int64_t v = static_cast<int64_t>(msec) + d.msec;
  msec = static_cast<int32_t>(v % 1000);
  v = static_cast<int64_t>(sec) + d.sec + v / 1000;
  sec = static_cast<int32_t>(v % 60);
  v = static_cast<int64_t>(min) + d.min + v / 60;
  min = static_cast<int32_t>(v % 60);
  v = static_cast<int64_t>(hour) + d.hours + v / 60;
  hour = static_cast<int32_t>(v % 24);
  int64_t a = v / 24 + d.days + day;
  int64_t y = year;
  // A month index outside 0-11 has no days, so it steps up to January without
  // using any (a negative index to January of the same year, a large one to
  // January of the next) while a is not negative.
  if (a >= 0 && (month < 0 || month > 11)) {
    if (month > 11) ++y;
    month = 0;
  }
  // Whole years first (to the same month a year later), so that a large day
  // count does not walk month by month.
  while (y < INT32_MAX - 1) {
    // From January or February the year ahead crosses this year's February, from March on the next
    // year's.
    const int64_t yearDays = 365 + (IsLeapYear(static_cast<int32_t>(month <= 1 ? y : y + 1)) ? 1 : 0);
    if (a < yearDays) break;
    a -= yearDays;
    ++y;
  }
  while (a >= DaysInMonth(month, static_cast<int32_t>(y)) && y < INT32_MAX) {
    a -= DaysInMonth(month, static_cast<int32_t>(y));
    if (++month > 11) {
      month = 0;
      ++y;
    }
  }
  day = static_cast<int32_t>(std::clamp<int64_t>(a, INT32_MIN, INT32_MAX));
  const int64_t c = static_cast<int64_t>(month) + d.months;
  month = static_cast<int32_t>(c % 12);
  y += c / 12 + d.years;
  year = static_cast<int32_t>(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX));
  return *this;
}

CVRKTime CVRKTime::operator-(const SDuration& d) const {
  CVRKTime t(*this);
  t -= d;
  return t;
}

CVRKTime& CVRKTime::operator-=(const SDuration& d) {
  // The braces fill SFields by position, msec to year, the reverse of SDuration's constructor
  // order.
  const SFields r = subtractFields(fieldsOf(*this),
                                   {d.msec, d.sec, d.min, d.hours, d.days, d.months, d.years});
  msec = r.msec;
  sec = r.sec;
  min = r.min;
  hour = r.hour;
  day = r.day;
  month = r.month;
  year = r.year;
  return *this;
}

SDuration CVRKTime::operator-(const CVRKTime& other) const {
  // When other is later, the year carries the sign: 1 January 1999 minus 2 January 1999 gives -1
  // years, 11 months and 30 days, which GetTotalSeconds adds up to -1 day.
  const SFields r = subtractFields(fieldsOf(*this), fieldsOf(other));
  return SDuration(r.year, r.month, r.day, r.hour, r.min, r.sec, r.msec);
}

int32_t CVRKTime::DaysSince(const CVRKTime& other) const {
  return static_cast<int32_t>(dayNumber(*this) - dayNumber(other));
}

int32_t CVRKTime::GetDayOfWeek() const {
  CVRKTime sunday;
  // 27 July 1997 was a Sunday. The remainder is negative for earlier dates, so 7 is added back: 26
  // July has n = -1, which becomes 6 and then 7, Saturday.
  sunday.SetDate(7, 27, 1997);
  const int32_t n = DaysSince(sunday);
  return (n % 7 + 7) % 7 + 1;
}

int32_t CVRKTime::GetDayOfYear() const {
  CVRKTime newYear;
  newYear.SetDate(1, 1, year);
  return DaysSince(newYear) + 1;
}

double CVRKTime::GetJulianDay() const {
  // The usual Julian day formula, with January and February taken as months 13 and 14 of the year
  // before, and the Gregorian correction b applied whatever the year. Noon on 1 January 2000 has y
  // = 1999, m = 13, b = -13, and gives 2452653 + 428 - 13 + 1 + 0.5 - 1524.5 = 2451545.
  int32_t m = month + 1;
  int32_t y = year;
  if (m == 1 || m == 2) {
    y -= 1;
    m += 12;
  }
  const int32_t a = y / 100;
  const int32_t b = 2 - a + a / 4;
  return static_cast<double>(static_cast<int64_t>(365.25 * (y + 4716))) +
         static_cast<double>(static_cast<int64_t>(30.6001 * (m + 1))) + b + (day + 1) +
         hour / 24.0 + min / 1440.0 + sec / 86400.0 + msec / 86400000.0 - 1524.5;
}

VRKStr CVRKTime::FormatTime() const {
  char text[64];
  std::snprintf(text, sizeof text, "%d%c%02d%c%02d", hour, ':', min, ':', sec);
  if (msec != 0) {
    char withMsec[80];
    std::snprintf(withMsec, sizeof withMsec, "%s%c%03d", text, ':', msec);
    return VRKStr(withMsec);
  }
  return VRKStr(text);
}

VRKStr CVRKTime::FormatDate() const {
  char text[64];
  std::snprintf(text, sizeof text, "%d%c%d%c%04d", month + 1, '/', day + 1, '/', year);
  return VRKStr(text);
}

// ---- spans ----

void CVRKTimeSpan::Get(CVRKTime& aStart, CVRKTime& aEnd) const {
  aStart = start_;
  aEnd = end_;
}

void CVRKTimeSpan::Set(const CVRKTime& aStart, const CVRKTime& aEnd) {
  start_ = aStart;
  end_ = aEnd;
}

bool CVRKTimeSpan::Contains(const CVRKTime& t) const { return start_ <= t && t <= end_; }

CVRKTimeSpan& CVRKTimeSpan::operator=(const CVRKTimeSpan& other) {
  start_ = other.start_;
  end_ = other.end_;
  return *this;
}

bool CTimeOfDaySpan::Contains(const CVRKTime& time) const {
  // Moving t to January 1 of year 1 drops its date, so start_ and end_ must carry that date too
  // for this to compare by time of day.
  CVRKTime t(time);
  t.day = 0;
  t.month = 0;
  t.year = 1;
  if (start_ < end_) return start_ <= t && t <= end_;
  // From 22:00 to 6:00, 23:30 passes the first test and 3:00 the second, while noon fails both.
  // Equal ends come here too and contain every time of day.
  return t >= start_ || t <= end_;
}
