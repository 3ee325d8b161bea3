#pragma once
// The scene's cloud layer objects. CCloudLayer is the base of every layer the
// scene keeps: type (the weather's coverage code), base altitude, thickness
// and number, streamed as 'balt', 'type' and 'lnum', and the per-frame calls
// of the scene. CNewCloudLayer is a broken or overcast layer: a continuous
// deck whose density a 256 x 256 opacity map gives, one map to a square of
// 10,560 ft repeated across the layer.
#include <cstdint>
#include <memory>

#include "foundation/geodesy/position.h"
#include "foundation/math/vector.h"
#include "foundation/streams/streamable_object.h"

class StringList;

class CCloudLayer : public CStreamableObject {
 public:
  ~CCloudLayer() override;

  int ReadTag(STag tag, CStream& stream) override;
  void WriteTags(CStream& stream) override;

  // Deletes the layer (a scattered field fades its clouds out instead).
  virtual void Release();
  virtual void Draw() = 0;
  virtual void FrameHookA() {}
  virtual void Update() {}
  virtual int IsSeeThrough() const = 0;
  virtual void SetType(int type) { mType = type; }
  virtual int GetType() const { return mType; }
  virtual void SetBaseAltitude(float feet) { mBaseAltitude = feet; }
  virtual double GetBaseAltitude() const { return mBaseAltitude; }
  // The altitude at which the layer is taken to lie, feet.
  virtual double GetLayerAltitude() const { return mBaseAltitude; }
  virtual double GetThickness() const { return mThickness; }
  virtual void Notify(int, int) {}
  virtual void FrameHookB() {}
  virtual void SetLayerNumber(int number) { mLayerNumber = number; }
  virtual int GetLayerNumber() const { return mLayerNumber; }

 protected:
  int32_t mType = 0;
  double mBaseAltitude = 15000.0;  // feet
  double mThickness = 1500.0;      // feet
  int32_t mLayerNumber = 0;
};

class CNewCloudLayer : public CCloudLayer {
 public:
  static constexpr int kMapSide = 256;
  static constexpr int kMapBytes = kMapSide * kMapSide;
  // The square one opacity map covers: 2 statute miles.
  static constexpr double kMapFeet = 10560.0;

  CNewCloudLayer();
  ~CNewCloudLayer() override;

  void Draw() override {}
  void FrameHookA() override {}
  void FrameHookB() override {}
  void Notify(int, int) override {}
  // Only a broken layer lets the eye through its gaps.
  int IsSeeThrough() const override { return mType == 4 ? 1 : 0; }
  // Type 4 loads the opacity map; any other type frees it.
  void SetType(int type) override;
  double GetLayerAltitude() const override { return mBaseAltitude + 1600.0; }
  // Stores the number and loads the opacity map again.
  void SetLayerNumber(int number) override;

  // The layer's ten pictures, through addArtFiles.
  virtual void CollectArtFiles(StringList& files);
  // 0 (solid) to 1 (clear) along the line between two positions.
  virtual double TransparencyBetween(const SPosition& a, const SPosition& b);
  // How much of the layer lies over a position: 0 when it is above the layer.
  virtual double CoverAbove(const SPosition& position);
  // 0 inside the fade start, then 512 to 65023 out to the fade end.
  virtual int32_t FadeAt(double dx, double dz) const;
  virtual void SetFade(float start, float end);
  virtual void DrawQuad(int i0, int i1, int i2, int i3);
  // Transparency at (x, z) feet from the scene's reference position, and
  // the map cell it took (row-major, always inside the map).
  virtual double TransparencyAt(double x, double z, int& index) const;
  virtual double GetExtent() const { return 168960.0; }
  virtual double GetHalfExtent() const { return GetExtent() / 2.0; }
  // View-space point (engine units) of a geographic position.
  virtual SVector ToView(const SPosition& position) const;
  virtual SVector GetTileOrigin() const;
  // 1 when a map was read; 0 without one.
  virtual int LoadOpacityMap();

  bool HasOpacityMap() const { return mOpacityMap != nullptr; }
  void SetLightLevel(int32_t level) { mLightLevel = level; }
  void SetMapOffsets(int32_t x, int32_t z) { mOffsetX = x, mOffsetZ = z; }

 private:
  float mFadeStart = 0.0f;  // feet
  float mFadeEnd = 0.0f;    // feet
  int32_t mLightLevel = 0;
  [[maybe_unused]] int32_t mSpare = 0;
  std::unique_ptr<uint8_t[]> mOpacityMap;  // kMapBytes, row-major
  int32_t mOffsetX = 0;  // feet
  int32_t mOffsetZ = 0;
};

// The scene's reference position's offset (feet east and north) of a position.
SVector offsetFromReference(const SPosition& position);
// Whether "ART\flutter.raw" was read whole by the last layer built.
bool cloudFlutterTableLoaded();
