#pragma once
// Rain and snow: streaks in a cube of air around the viewpoint. Whatever
// leaves the cube through one face comes back through the opposite one, so
// a few hundred particles look like endless precipitation. The scene drives
// the one rain object and the one snow object, both alive from program start.
#include <cstdint>

#include "foundation/math/vector.h"

class StringList;

inline constexpr int kMaxPrecipitation = 400;

class CRain {
 public:
  // The cube: offsets within -100..100 ft of the viewpoint.
  static constexpr double kHalfSize = 100.0;

  CRain();
  // At most 400; new drops get random offsets and the fall vector is set.
  void SetDropCount(int count);
  int GetDropCount() const { return mDropCount; }
  // The wind in knots (east, up, north).
  void Update(const SVector& wind);
  // The motion of one frame of dt seconds: the wind (knots), the camera's
  // velocity (ft/s) and the ground's height below the viewpoint (feet).
  void Step(const SVector& wind, double dt, const SVector& cameraVelocity, double groundBelowEye);
  void Draw();
  void CollectArtFiles(StringList& files);

  // A drop's offset from the viewpoint, feet (east, up, north).
  SVector GetDrop(int i) const;
  void SetDrop(int i, const SVector& offset);
  // ft/s.
  const SVector& GetFall() const;

 private:
  int32_t mDropCount = 0;
};

class CSnow {
 public:
  static constexpr double kHalfSize = 50.0;

  CSnow();
  void SetFlakeCount(int count);
  int GetFlakeCount() const { return mFlakeCount; }
  void Update(const SVector& wind);
  void Step(const SVector& wind, double dt, const SVector& cameraVelocity, double groundBelowEye);
  void Draw();
  void CollectArtFiles(StringList& files);

  SVector GetFlake(int i) const;
  void SetFlake(int i, const SVector& offset);
  // The flake's own drift, ft/s.
  SVector GetDrift(int i) const;
  void SetDrift(int i, const SVector& drift);

 private:
  int32_t mFlakeCount = 0;
};

extern CRain gRain;
extern CSnow gSnow;

// Translucency of a streak at a view depth (engine units): rain fades out by
// 400 ft, snow by about 133 ft; 0 or less is not drawn.
int32_t rainFadeAtDepth(int32_t depth);
int32_t snowFadeAtDepth(int32_t depth);
// Length in feet of a streak at a camera speed (ft/s): 0.0409 ft per ft/s on
// top of the length at rest, at most 12 ft.
double streakLength(double cameraSpeed, double atRest);
