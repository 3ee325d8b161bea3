#pragma once
// Calendar arithmetic: a date and time of day of seven integer fields, a
// calendar duration, and intervals between two times.
#include <cstdint>

class VRKStr;

// A calendar duration of seven counts. A month counts 31 days and a year 372
// in GetTotalSeconds.
struct SDuration {
  int32_t msec = 0;
  int32_t sec = 0;
  int32_t min = 0;
  int32_t hours = 0;
  int32_t days = 0;
  int32_t months = 0;
  int32_t years = 0;

  SDuration() = default;
  SDuration(int32_t aYears, int32_t aMonths, int32_t aDays, int32_t aHours, int32_t aMinutes,
            int32_t aSeconds, int32_t aMsec);
  explicit SDuration(const VRKStr& text) { Parse(text); }

  void Clear() { *this = SDuration(); }
  void Set(int32_t aYears, int32_t aMonths, int32_t aDays, int32_t aHours, int32_t aMinutes,
           int32_t aSeconds, int32_t aMsec);
  void Get(int32_t& aYears, int32_t& aMonths, int32_t& aDays, int32_t& aHours, int32_t& aMinutes,
           int32_t& aSeconds, int32_t& aMsec) const;
  // Milliseconds to hours carry; days take the carry without carrying further.
  SDuration& operator+=(const SDuration& other);
  bool operator>(const SDuration& other) const { return GetTotalSeconds() > other.GetTotalSeconds(); }
  double GetTotalSeconds() const;
  // Hours, minutes, seconds and milliseconds of decimal hours (of |h| when negative).
  void SetHours(double h);
  // "1 hours 5 sec ": each non-zero field with its unit word, always ending in a blank.
  VRKStr Format() const;
  // "h:m:s[:ms]", "m:s", or pairs of a number and a unit word. Raises on bad words.
  void Parse(const VRKStr& text);
};

class CVRKTime {
 public:
  int32_t msec = 0;
  int32_t sec = 0;
  int32_t min = 0;
  int32_t hour = 0;
  int32_t day = 0;    // day of the month minus 1
  int32_t month = 0;  // January 0
  int32_t year = 1;   // the calendar year itself

  CVRKTime() = default;
  CVRKTime(const CVRKTime& other) = default;
  CVRKTime& operator=(const CVRKTime& other) = default;
  virtual ~CVRKTime() = default;

  // Gregorian from 1532 on; earlier years (and multiples of 100) leap only when divisible by 400.
  static bool IsLeapYear(int32_t year);
  // 0 for a month index outside 0-11.
  static int32_t DaysInMonth(int32_t month, int32_t year);

  void Clear();
  void SetDate(int32_t aMonth, int32_t aDay, int32_t aYear);  // month and day 1-based
  void GetDate(int32_t& aMonth, int32_t& aDay, int32_t& aYear) const;
  void SetTime(int32_t aHour, int32_t aMinute, int32_t aSecond, int32_t aMsec);
  void GetTime(int32_t& aHour, int32_t& aMinute, int32_t& aSecond, int32_t& aMsec) const;
  void GetTime(int32_t& aHour, int32_t& aMinute, int32_t& aSecond) const;
  // The hour is not reduced modulo 24; the date is unchanged.
  void SetTimeFromSeconds(uint32_t seconds);
  // The current UTC date and time to the second.
  void SetToNow();
  // Words "m:s", "h:m:s", "h:m:s:ms" and "month/day/year"; fields not given keep
  // their values. Raises when the result is not a valid time.
  void Parse(const VRKStr& text);
  // Carries out-of-range fields upward; negative fields are left for IsValid.
  void Normalize();
  bool IsValid() const;

  bool operator<(const CVRKTime& o) const { return compare(o) < 0; }
  bool operator<=(const CVRKTime& o) const { return compare(o) <= 0; }
  bool operator>(const CVRKTime& o) const { return compare(o) > 0; }
  bool operator>=(const CVRKTime& o) const { return compare(o) >= 0; }

  CVRKTime operator+(const SDuration& d) const;
  CVRKTime& operator+=(const SDuration& d);
  CVRKTime operator-(const SDuration& d) const;
  CVRKTime& operator-=(const SDuration& d);
  // The duration from other to this time.
  SDuration operator-(const CVRKTime& other) const;

  // Signed calendar days from other's date to this date; times of day are ignored.
  int32_t DaysSince(const CVRKTime& other) const;
  int32_t GetDayOfWeek() const;  // 1 Sunday to 7 Saturday
  int32_t GetDayOfYear() const;  // 1 for January 1
  double GetJulianDay() const;
  VRKStr FormatTime() const;  // 9:05:07, or 9:05:07:040 with milliseconds
  VRKStr FormatDate() const;  // 7/4/1998

 private:
  int compare(const CVRKTime& o) const;
};

// A time of day; adds nothing to CVRKTime but its kind in streams.
class CTimeOfDay : public CVRKTime {
 public:
  using CVRKTime::CVRKTime;
  CTimeOfDay() = default;
  CTimeOfDay(const CVRKTime& t) : CVRKTime(t) {}  // NOLINT: a time is a time of day
};

class CVRKTimeSpan {
 public:
  CVRKTimeSpan() = default;
  CVRKTimeSpan(const CVRKTimeSpan& other) = default;
  virtual ~CVRKTimeSpan() = default;
  virtual void Get(CVRKTime& aStart, CVRKTime& aEnd) const;
  virtual void Set(const CVRKTime& aStart, const CVRKTime& aEnd);
  virtual bool Contains(const CVRKTime& t) const;
  virtual CVRKTimeSpan& operator=(const CVRKTimeSpan& other);

 protected:
  CVRKTime start_;
  CVRKTime end_;
};

// Compares times of day only and wraps past midnight when start is not before end.
class CTimeOfDaySpan : public CVRKTimeSpan {
 public:
  ~CTimeOfDaySpan() override = default;
  bool Contains(const CVRKTime& t) const override;
};
