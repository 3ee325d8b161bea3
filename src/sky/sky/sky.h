#pragma once
// The sky: one program-wide object owning everything drawn at infinite
// distance. It keeps the sun and moon positions of the last time it was
// given (celestial_ephemeris.h does the sun's astronomy) and the sky
// brightness table that colours the dome.
#include <cstdint>

#include "foundation/math/vector.h"
#include "sky/sky/star_catalogue.h"

// A point on a sphere of that radius: x east, y up, z north.
SVector SphereToVector(double radius, float elevation, float azimuth);
// A dome colour channel: rint(value x 65535), at most 65535, and at least
// 6554 on the horizon ring and 3277 on the ring above it, so that the
// horizon never goes fully black.
int SkyChannel(float value, int row);

class CSky {
 public:
  CSky();

  // Stores the Julian day and its century powers and turns the star sphere.
  void SetJulianDay(double jd);
  void UpdateSiderealFrame(double jd);
  // Places the sun and the moon for the current origin and rebuilds the
  // brightness table.
  void UpdatePositions();
  void ComputeSun();
  void ComputeMoon();

  // Reads the star catalogue "data\\visfk5.txt"; raises when it is missing.
  void LoadStarCatalogue();
  void ReadStarCatalogue(const char* fileName);

  // Modes 1 to 5; 4 and 5 show the distant-cloud panorama on the horizon.
  void SetSkyMode(int mode);
  // Brightness 0 to 1 of the sky at an elevation and azimuth (radians).
  float ComputeBrightness(float elevation, float azimuth) const;
  void BuildBrightnessTable();
  float LookupBrightness(float azimuth, float elevation) const;
  // The frame's sky, drawn before the world: the dome around the eye, seen
  // from the ground below it so that it does not move with altitude.
  void Draw();
  void DrawDome();

  // Entry of the brightness table at azimuth column 0-16, elevation row 0-8.
  uint8_t BrightnessAt(int column, int row) const { return mBrightnessTable[column * 9 + row]; }

  // Unit vector from the sun towards the eye.
  SVector mSunLightVector;
  double mJulianDay = 0.0;
  double mT = 0.0, mT2 = 0.0, mT3 = 0.0, mT4 = 0.0;
  double mMeanSiderealAngle = 0.0;
  double mWestLongitude = 0.0;
  double mLatitude = 0.0;
  double mSunRightAscension = 0.0, mSunDeclination = 0.0;
  double mSunAzimuth = 0.0, mSunAltitude = 0.0;
  double mSunTrueLongitude = 0.0;
  float mSunBrightness = 0.0f;
  double mSunDistance = 0.0;  // km
  int32_t mSunOnScreen = 0;
  int32_t mSunRect[4] = {};
  double mMoonAzimuth = 0.0, mMoonAltitude = 0.0;
  double mMoonRightAscension = 0.0, mMoonDeclination = 0.0;
  double mMoonEclipticLatitude = 0.0, mMoonEclipticLongitude = 0.0;
  double mMoonDistance = 0.0;  // metres
  double mParallacticAngle = 0.0, mBrightLimbAngle = 0.0, mIlluminatedFraction = 0.0;
  int32_t mMoonOnScreen = 0;
  int32_t mMoonRect[4] = {};
  double mEarthRadius = 6370000.0;       // metres
  double mAtmosphereRadius = 6870000.0;  // metres
  double mSphereRadius = 100000.0;       // feet: the dome and the star sphere
  int32_t mGridFlag = 0;
  int32_t mOutlineFlag = 0;
  int32_t mStarNameFlag = 0;
  int32_t mDistantCloudsFlag = 1;
  SStar mStars[kMaxStars];
  int32_t mStarCount = 0;
  double mColatitude = 0.0;
  double mLocalSiderealAngle = 0.0;
  float mAverageBrightness = 0.0f;

 private:
  void SelectDomeTexture();

  // Sky brightness 0-255 by azimuth column (outer, 0-16) and elevation row
  // (inner, 0-8): entry c * 9 + r.
  uint8_t mBrightnessTable[17 * 9] = {};
};

extern CSky gSky;
