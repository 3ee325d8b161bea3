#pragma once
// The camera flare of a bright light: translucent textured layers strung
// along the line from the screen centre through the source's place on the
// screen, sized by distance and dimmed by how much of the source is in view,
// whether anything stands before it and how much cloud lies along the line.
// Definitions are text files in the folder "data" (see Read).
#include <cstdint>
#include <cstdio>

#include "foundation/geodesy/position.h"
#include "render/images/texture_record.h"

class StringList;
class CWorldObject;

// What the flare asks of the scene around it. Unset: no cloud (1) and
// nothing left out of the line test.
struct SLensFlareHooks {
  // Cloud transparency 0..1 along the line between two positions.
  float (*hazeFactor)(const SPosition& from, const SPosition& to) = nullptr;
  // An object the line test leaves out (the vehicle the camera sits in), or null.
  CWorldObject* (*leftOutOfLineTest)() = nullptr;
};
extern SLensFlareHooks gLensFlareHooks;

class CLensFlare {
 public:
  static constexpr int kMaxRays = 25;
  static constexpr int kMaxLayers = 15;

  struct SLayer {
    CTextureRecord texture;
    float axisPosition = 0.0f;  // 1 on the source, 0 the screen centre, -1 opposite
    float radius = 0.0f;
    int32_t texX1 = 0, texY1 = 0, texX2 = 0, texY2 = 0;  // texels
  };

  CLensFlare();
  virtual ~CLensFlare();
  CLensFlare(const CLensFlare&) = delete;
  CLensFlare& operator=(const CLensFlare&) = delete;

  virtual void Reset();
  // Draws the layers with a strength 0..1 (more counts as 1).
  virtual void Draw(float strength);
  virtual void SetSource(const int32_t xyz[3]);
  virtual const int32_t* GetSource() const;
  // 0..1: half the share of the rays in view, times the cloud transparency;
  // 0 when something stands between the viewer and the source.
  virtual float Visibility();
  virtual void LoadTextures();
  // The definition text; raises "Error loading lens flare file!" on a value
  // line that does not give all its fields or counts beyond the tables.
  virtual void Read(FILE* file);
  // Raises "Error saving lens flare file!" when the stream reports an error.
  virtual void Write(FILE* file);
  virtual int32_t GetType() const;
  virtual void Clear();
  virtual void DrawLayers(float x, float y, float strength, float scale);
  virtual void DrawLayer(SLayer& layer, float x, float y, float strength, float size);

  // Reads data\<name> (text) through the archive file system.
  void ReadFile(const char* name);
  // Adds every layer's texture with its companions.
  void CollectArtFiles(StringList& files) const;

  // The scale of the layers for a source at view depth z (engine units).
  float LayerScale(int32_t depth) const;

  int32_t mType = -1;  // 0 a point in the world, 1 moving with the eye; -1 cleared
  int32_t mSource[3] = {};  // engine units
  // Type 0: the source's radius in feet; type 1: the layer radius that fills the screen.
  float mMasterRadius = 1.0f;
  int32_t mRayCount = 0;
  int32_t mRays[kMaxRays][3] = {};  // offsets from the source for the visibility test
  int32_t mLayerCount = 0;
  SLayer mLayers[kMaxLayers];
};
