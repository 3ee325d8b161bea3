#pragma once
// A few or scattered cloud layer as a field of separate clouds around the
// eye. CScatteredCloudManager (a cloud layer) creates the clouds on a 10 x 10
// grid of 4-mile cells, keeps the field centred on the eye as the viewer
// moves, thins or fills it, and fades the clouds out when the layer goes.
// Each CScatteredCloud is a world object of the situation, drawn late
// through the draw-last list; the situation owns it, the manager keeps a
// pointer, and a cloud that goes tells its manager.
#include <cstdint>

#include "sim/body/simulated_object.h"
#include "sky/scene/cloud_layer.h"

class CScatteredCloud;

class CScatteredCloudManager : public CCloudLayer {
 public:
  static constexpr int kMaxClouds = 64;

  CScatteredCloudManager();
  // Leaves the clouds to the situation; they forget their manager.
  ~CScatteredCloudManager() override;

  // Fades every cloud out; the manager itself stays (the scene keeps it
  // until its clouds are gone).
  void Release() override;
  void Draw() override {}
  void FrameHookA() override {}
  void Update() override;
  int IsSeeThrough() const override { return 1; }

  // The initial clouds, after the base altitude and the type are set.
  void Populate();

  int CloudCount() const { return cloudCount; }
  CScatteredCloud* Cloud(int i) const { return clouds[i]; }
  // A cloud that leaves the situation.
  void Forget(CScatteredCloud* cloud);

  double GetCellSpacing() const { return cellSpacing; }
  double GetFieldExtent() const { return fieldExtent; }

 private:
  // A new cloud with its model at a place, at the ground elevation there
  // plus the base altitude.
  CScatteredCloud* MakeCloud(const SPosition& place);
  bool CloudWithin(const SPosition& place, double feet, const CScatteredCloud* except) const;
  void Add(CScatteredCloud* cloud);

  int32_t cloudCount = 0;
  CScatteredCloud* clouds[kMaxClouds] = {};
  int32_t cellsEastWest = 10;
  int32_t cellsNorthSouth = 10;
  float cellSpacing = 21120.0f;   // feet, 4 statute miles
  float fieldExtent = 211200.0f;  // feet, 40 statute miles
};

class CScatteredCloud : public CSimulatedObject {
 public:
  // Phases.
  static constexpr int32_t kFadingIn = 0;
  static constexpr int32_t kShown = 1;
  static constexpr int32_t kFadingOut = 2;
  static constexpr int32_t kGone = 3;
  // 5 s in 1/65536 s.
  static constexpr int32_t kFadeTime = 327680;

  CScatteredCloud();
  ~CScatteredCloud() override;

  int ReadTag(STag, CStream&) override { return 0; }
  void WriteTags(CStream&) override {}
  // Enters the cloud into the draw-last list.
  void Draw() override;
  void Initialize() override {}
  bool IsVisible() override;
  void Simulate() override;
  void PreSimulate() override {}
  void PostSimulate() override {}

  void SetPhase(int32_t phase);
  int32_t GetPhase() const { return phase; }
  int32_t GetFade() const { return fade; }
  // The phase machine over `ticks` (1/65536 s).
  virtual void StepPhase(int32_t ticks);
  virtual void DrawLate();
  // A new procedural cloud model in the model manager (the name is not used).
  void AttachModel(const char* name);

  void SetManager(CScatteredCloudManager* owner) { manager = owner; }

 private:
  int32_t phase = kFadingIn;
  int32_t timer = 0;  // 1/65536 s
  int32_t fade = 0;   // 16.16, 65536 full
  CScatteredCloudManager* manager = nullptr;
};
