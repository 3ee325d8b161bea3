#pragma once
// Arithmetic that must not fail on edge values: guarded roots and inverse
// trigonometry, angle wrapping, the lags and rate limiters that smooth every
// simulated quantity, control-input shaping, the GPS calculator functions,
// and the small text helpers of the shell's captions.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Guarded functions.
double SafeSqrt(double x);              // 0 for x <= 0 and NaN
double SafeAtan2(double y, double x);   // exact axes, 0 for (0, 0)
double SafeAsin(double x);              // x clamped to [-1, 1] first
double SafeAcos(double x);
double Atan(double x);
double Sin(double x);
double Cos(double x);
double Tan(double x);
bool IsNaNValue(double x);
// Truncation toward zero that data cannot break: NaN gives 0 and values
// beyond the int32 range give its nearest end.
int32_t TruncateToInt32(double x);

// Angle wrapping; both ends of each range can occur (360 stays 360).
double WrapDegrees360(double a);  // [0, 360]
double WrapDegrees180(double a);  // [-180, 180]
double WrapRadiansPi(double a);   // [-pi, pi]
double WrapRadians2Pi(double a);  // [0, 2 pi]

// Smoothing: each moves *state toward target over the time step dt (seconds),
// stores the new state and returns it. rate is per second.
double FirstOrderLag(double target, double rate, double* state, double dt);
double RateLimit(double target, double rate, double* state, double dt);
double RateLimitWithFloor(double target, double rate, double* state, double dt);
double AngleLag(double target, double rate, double* state, double dt);  // degrees

// Control inputs, in [-1, 1].
double ControlCurve(double share, double input);
double ApplyDeadZone(double value, double zone);
// The next multiple of step strictly above the truncated value; stored and returned.
double RoundUpToMultiple(double* value, int step);
double RandomFraction();  // [0, 1] from the runtime's random numbers

// GPS calculator functions.
double DivideAndScale(double a, double b, double c);
// Altitude (ft) plus the pressure altitude of the altimeter setting (inHg).
double PressureAltitudeFromSetting(double altitude, double altimeterSetting);
// Density altitude (ft) of a temperature (deg F) at a pressure altitude (ft).
double DensityAltitude(double temperatureF, double pressureAltitude);
// True airspeed from calibrated airspeed (same unit) at an altitude (ft) with
// the altimeter setting (inHg) and the outside temperature (deg F).
double TrueAirspeedFromCalibrated(double airspeed, double altimeterSetting, double altitude,
                                  double temperatureF);

// Debug text lines. The drawing and the font's line height belong to the 2D
// engine above this library, which installs them; without them nothing is drawn
// and lines are 11 pixels apart.
using PrintTextDrawHook = void (*)(int x, int y, const char* text);
using PrintTextLineHeightHook = int (*)();
extern PrintTextDrawHook gPrintTextDraw;
extern PrintTextLineHeightHook gPrintTextLineHeight;
// Formats (at most 255 characters), draws at (*x, *y), moves *y down a line and
// returns the line height.
int PrintTextLine(int* x, int* y, const char* format, ...) __attribute__((format(printf, 3, 4)));

// An owned array of int32 with a third value carried along.
struct SIntArray {
  std::vector<int32_t> items;
  int32_t extra = 0;

  SIntArray() = default;
  SIntArray(const SIntArray& other) = default;
  SIntArray& operator=(const SIntArray& other) = default;
  int32_t count() const { return static_cast<int32_t>(items.size()); }
  std::unique_ptr<SIntArray> Clone() const;
};

// Lead-byte test of the double-byte character set in use; the default code page
// is single-byte (no lead bytes).
using LeadByteHook = bool (*)(unsigned char c);
extern LeadByteHook gIsLeadByte;
// First occurrence of ch in text, stepping over double-byte characters; null when absent.
const char* findCharMB(const char* text, char ch);
// Copies the text before the separator into out and returns the text behind it;
// without the separator copies the whole source and returns null; null source gives null.
const char* copyToken(const char* source, std::string& out, char separator);
// Placement captions of the shell's buttons: "name#x,y" and "name#left,top,right,bottom".
bool parsePlacementPoint(const char* caption, std::string& name, int* x, int* y);
bool parsePlacementRect(const char* caption, std::string& name, int* left, int* top, int* right,
                        int* bottom);
