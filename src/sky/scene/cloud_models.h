#pragma once
// The shapes of scattered clouds. CTesselCloudModel is procedural: fifty
// textured puffs facing the camera, scattered in an ellipsoid, fewer of them
// drawn the farther the cloud is. CScatteredCloudModel is the BSP-based
// alternative the factory makes for ('modl', 'sctr'), drawn at a scale.
#include <cstdint>

#include "foundation/math/vector.h"
#include "models/bsp/bsp_model.h"
#include "models/shared/model.h"

// The procedural model's subtype tag and the name each cloud registers it under.
inline constexpr uint32_t kTesselCloudTag = 'tess';
inline constexpr const char* kTesselCloudName = "tesselcloud";

class CTesselCloudModel : public CModel {
 public:
  static constexpr int kPuffs = 50;
  struct SPuff {
    double position[3] = {};  // feet from the cloud's origin
    int32_t variant = 0;      // 0..15, the cell of the puff picture
    int32_t translucency = 0; // 0..16384
    float radius = 0.0f;      // feet
  };

  CTesselCloudModel();
  ~CTesselCloudModel() override;
  static CStreamableObject* Create();

  void Load(const char*) override {}
  void Draw() override;
  void DrawShadow(const SVector&, const SVector&) override {}
  void DrawBoundingBox() override;
  void GetBoundingBox(int32_t minimum[3], int32_t maximum[3]) const override;
  // The largest of the three box extents, halved.
  int32_t GetRadius() const override;
  int32_t GetSize(int32_t& dx, int32_t& dy, int32_t& dz) const override;
  int IsShared() const override { return 0; }
  CModel* AddRef() override { return Clone(); }
  virtual CTesselCloudModel* Clone() const;
  CModel& operator=(const CModel& other) override;
  void CollectTextures(StringList* files) override;
  void AddFiles(StringList* files) override;
  // The segment (feet) against the box, which is the puffs' box x 0.8.
  int HitTest(const SVector& start, const SVector& end) override;
  // The hit point on the box, taken when nearer than the one in `hit`.
  int HitTestDetail(const SVector& start, const SVector& end, SModelHit& hit) override;

  const SPuff& Puff(int i) const { return puffs[i]; }
  const double* Size() const { return size; }

  // Translucency of a puff at a position (feet) in a cloud of that x size,
  // with the random factor r in [-0.5, 0.5].
  static int32_t PuffTranslucency(const double position[3], double sizeX, double r);
  // Puffs drawn at a horizontal distance (feet) from the eye.
  static int PuffsDrawnAt(double distance);

 private:
  double size[3] = {};
  int32_t boxMinimum[3] = {};
  int32_t boxMaximum[3] = {};
  int32_t puffCount = kPuffs;
  SPuff puffs[kPuffs];
};

class CScatteredCloudModel : public CBSPModel {
 public:
  CScatteredCloudModel();
  static CStreamableObject* Create();

  void Draw() override;
  // Each vertex scaled before it is set.
  void TransformVertices() override;
  // 16.16; 65536 draws the model as it is.
  void SetScale(int32_t scale) { mScale = scale; }
  int32_t GetScale() const { return mScale; }
  int HitTest(const SVector& start, const SVector& end) override;
  int HitTestDetail(const SVector& start, const SVector& end, SModelHit& hit) override;

 private:
  int32_t mScale = 65536;
};

// The segment queries both cloud models share, on a model's own box.
int cloudBoxHit(const CModel& model, const SVector& start, const SVector& end);
int cloudBoxHitDetail(const CModel& model, const SVector& start, const SVector& end, SModelHit& hit);
