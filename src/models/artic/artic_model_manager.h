#pragma once
// CArticModelManager: the model manager of objects whose models are
// articulated (vehicles and other objects with moving parts). Each level of
// detail holds its own copy of the tree, so an operation on a part by name
// acts on the part of that name in every entry; reads come from one entry,
// the sim model, which also carries the damage regions used for collisions.
// Owners give positions in feet and angles in radians.
#include <cstdint>
#include <functional>
#include <list>

#include "models/manager/model_manager.h"
#include "sim/artic_part_model.h"

class CArticModel;
class CBoundingSurfaceManager;
class CDamageRegion;
struct STransform;

class CArticModelManager : public CModelManager, public CArticPartModel, public CArticDamageModel {
public:
    CArticModelManager();
    ~CArticModelManager() override;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    int32_t GetSize(int32_t& dx, int32_t& dy, int32_t& dz) const override;
    void AddEntry(const char* name, CModel* model, const char* tag, int32_t pixelSize) override;
    CModelManager* Clone() const override;
    void OnModelChanged(CModel* oldModel, CModel* newModel) override;
    virtual CArticModelManager& Assign(const CArticModelManager& other);

    // The node of that name in the model (null for a model that is not
    // articulated), through a process-wide one-entry cache.
    static CArticModel* FindPartCached(CModel* model, const char* partName);

    // Every entry that has the part.
    void SetPartPosition(const char* partName, const SVector& feet);
    void SetPartPositionInt(const char* partName, int32_t x, int32_t y, int32_t z);
    // x pitch, y heading, z bank, radians.
    void SetPartRotation(const char* partName, const SVector& radians);
    void SetPartRotationInt(const char* partName, int32_t pitch, int32_t bank, int32_t heading);
    void RotatePart(const char* partName, const SVector& radians);
    void RotatePartInt(const char* partName, int32_t dPitch, int32_t dBank, int32_t dHeading);
    void SetPartWorldPose(const char* partName, const SVector& feet, const SVector& radians);
    void HidePart(const char* partName);
    void ShowPart(const char* partName);
    // The number of models that took the callback.
    int AddPartCallback(const char* partName, int (*draw)(void*), void* data,
        int (*shadow)(void*, const SVector&, const SVector&));

    // From the sim model; zeros (or the outputs untouched for the pose) when
    // it has no such part.
    void GetPartPosition(const char* partName, SVector& feet);
    void GetPartPositionInt(const char* partName, int32_t& x, int32_t& y, int32_t& z);
    void GetPartRotation(const char* partName, SVector& radians);
    void GetPartRotationInt(const char* partName, int32_t& pitch, int32_t& bank, int32_t& heading);
    void GetPartWorldPose(const char* partName, SVector& position, SVector& orientation);

    // Damage regions of the sim model; nothing without one.
    int HasDamageRegions();
    void ForEachDamageRegion(const std::function<void(CDamageRegion&, const STransform&)>& visitor);
    void CollectScrapePoints(CScrapePointList* list);

    // What the simulation asks by name (movable surfaces, collisions).
    SVector GetPartPosition(const VRKStr& partName) override;
    SVector GetPartRotation(const VRKStr& partName) override;
    void SetPartPosition(const VRKStr& partName, const SVector& position) override;
    void SetPartRotation(const VRKStr& partName, const SVector& angles) override;
    void HidePart(const VRKStr& partName) override;
    void ShowPart(const VRKStr& partName) override;
    bool HasBoundingSurfaces() const override;
    void AddDamageRegionBoxes(CBoundingSurfaceManager& manager) override;
    void ListScrapePoints(CScrapePointList& points) const override;

    // What a model object asks of its manager.
    bool HasPart(const VRKStr& partName) const override;
    void SetPartState(const VRKStr& partName, bool on) override;
    // A scenery object's draw callback (called with the object and its data)
    // on the named part of every articulated level of detail.
    int AddPartCallback(const VRKStr& partName, PartDrawCallback draw, void* object, void* data) override;
    // The named part's pitch, heading and bank, 65536 a turn.
    void SetPartAngles(const VRKStr& partName, int32_t pitch, int32_t heading, int32_t bank) override;

    CModel* GetSimModel() const { return mSimModel; }
    const char* GetSimTag() const { return mSimTag; }

private:
    template <typename Action>
    void ForEachPart(const char* partName, Action action) const;
    CArticModel* SimPart(const char* partName) const;
    CArticModel* SimTree() const;

    // The object and data of a scenery object's callback, which the trees
    // call with one pointer. Kept as long as the manager, one per callback.
    struct SObjectCallback {
        PartDrawCallback draw;
        void* object;
        void* data;
    };
    std::list<SObjectCallback> mObjectCallbacks;

    CModel* mSimModel = nullptr;  // no reference of its own
    char mSimTag[5] = {'c', 'o', 'm', 'p', '\0'};
};

// A new articulated model manager: the model objects' creation function.
CModelManagerInterface* createArticModelManager();

// Radians to the tree's angle units: x 10430, truncated toward zero; NaN
// gives 0 and values beyond the int32 range take its nearest end.
int32_t radiansToAngle(double radians);
