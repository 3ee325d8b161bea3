#pragma once
// The sky: one program-wide object owning everything drawn at infinite
// distance. It keeps the sun and moon positions of the last time it was
// given (celestial_ephemeris.h does the sun's astronomy) and the sky
// brightness table that colours the dome.
#include <cstdint>

#include "foundation/math/vector.h"
#include "render/images/texture_record.h"
#include "sky/effects/lens_flare.h"
#include "sky/sky/star_catalogue.h"

class StringList;

// A point on a sphere of that radius: x east, y up, z north.
SVector SphereToVector(double radius, float elevation, float azimuth);
// A dome colour channel: rint(value x 65535), at most 65535, and at least
// 6554 on the horizon ring and 3277 on the ring above it, so that the
// horizon never goes fully black.
int SkyChannel(float value, int row);

// Texture coordinates (16.16; 256.0 spans the texture) and haze of a dome
// corner on `ring` of the quad of `band` and `column`, at the quad's own
// column or the next one.
struct SDomeCorner {
  int32_t u = 0, v = 0;
  int32_t haze = 0;
};
SDomeCorner DomeCorner(bool distantClouds, int band, int column, int ring, bool nextColumn);

// Ground height under the eye for the sky and the scene: the globe's horizon,
// or while the viewer's tile is not loaded the lowest visible elevation, as
// the distant terrain takes it (0 without a globe).
float skyGroundHeight();

// Engine angle units (65536 to the turn) of an angle in radians.
int32_t skyAngle(double radians);

// The moon's phase picture 0..16 ("moon%04d.raw") for the illuminated
// fraction k and the stored bright-limb angle; 9 is never chosen.
int MoonPicture(double fraction, double brightLimbAngle);

// How a star of a magnitude shows: the size factor (pixels) and the
// intensity (translucency, 65535 opaque).
struct SStarLook {
  int factor;
  int32_t intensity;
};
SStarLook StarLook(float magnitude);
// The half size in pixels of a star of that factor against a sky of
// brightness b: rint(factor x (1 - b)^2); 0 draws nothing.
int StarSize(int factor, float brightness);

// The sixteen sky colours of the palette (indices 230..245) for the times of
// day: "stars.vox" turns them black and returns 0; any other texture takes
// them from bytes 690..737 of art\<paletteFile>, names the sky texture after
// textureName and returns -1. Raises "Unable to open sky.act" when the
// palette cannot be read whole (the palette is then left as it was).
int loadSkyPalette(const char* textureName, const char* paletteFile, int distance);
// The sky's height in engine units, from the last loadSkyPalette.
extern int32_t gSkyHeight;
// Set while loadSkyPalette runs.
extern int32_t gSkyPaletteBusy;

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
  // Inside the star sphere's frame; the sun and the moon each inside a
  // rotation by their azimuth.
  void DrawStars();
  void DrawSun();
  void DrawMoon();
  // The screen rectangle of engine vertices 0 to 3 (view edges for those
  // outside); nonzero when it has a positive area.
  int GetScreenRect(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) const;
  // The sun's flare, drawn after the world.
  void DrawSunFlare();

  // Names the dome texture and reads the sun's flare ("sun.txt").
  void LoadArt();
  // The sky's art files, "data\sun.txt" and the flare's textures.
  void CollectArtFiles(StringList& files);

  // 1 and the distance (km) when the last frame drew the body and the point
  // lies in its rectangle; else 0 and 0.
  int HitSun(int x, int y, double* km) const;
  int HitMoon(int x, int y, double* km) const;
  // The visible star nearest the point, less than 4 pixels off in x and y.
  const SStar* FindStarAt(int x, int y) const;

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
  CTextureRecord mDomeTexture;
  CLensFlare mSunFlare;

 private:
  void DrawGrid();
  // The body's quad of vertices 0..3 drawn with a texture.
  void DrawBodyQuad(CTextureRecord& texture, bool cornersOfTexture);
  CTextureRecord mSunTexture;
  CTextureRecord mStarTexture;
  CTextureRecord mMoonBackground;
  CTextureRecord mMoonTexture;

  // Sky brightness 0-255 by azimuth column (outer, 0-16) and elevation row
  // (inner, 0-8): entry c * 9 + r.
  uint8_t mBrightnessTable[17 * 9] = {};
};

extern CSky gSky;
