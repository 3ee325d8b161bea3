#pragma once
// The parts of a model object that other subsystems own: the model
// managers (the day and night models with their levels of detail) and
// the ground shadow (the camera manager is scenery/camera_manager.h). A model object
// holds them through these interfaces and creates them through the creation
// functions their owners install; while a creation function is unset the
// member is never created and everything that would use it does nothing.
#include <cstdint>

#include "foundation/geodesy/position.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/math/vector.h"
#include "globe/ground_util.h"

class CModel;
class CModelObject;
class StringList;
class VRKStr;

// A function drawn with a model part, under the part's transform: the object
// and the data given when it was attached.
using PartDrawCallback = void (*)(void* object, void* data);

// What a model object asks of its model managers (the day and the night
// models with their levels of detail); the models library implements it.
class CModelManagerInterface : public CStreamableObject {
public:
    // Switch modes of the levels of detail: 0 keeps the default entry.
    static constexpr int32_t kSwitchNone = 0;
    static constexpr int32_t kSwitchBySize = 1;
    static constexpr int32_t kSwitchByDistance = 2;

    virtual CModelManagerInterface* Clone() const = 0;
    virtual bool HoldsModel() const = 0;
    // The file name of the current model (empty without one).
    virtual void GetCurrentModelFileName(VRKStr& out) const = 0;
    virtual void SetModelOption(int32_t value) = 0;
    // Adds a model file as a level of detail.
    virtual void AddLevelOfDetail(const char* fileName, int32_t switchValue, int32_t flag) = 0;
    // The current model, or null.
    virtual CModel* GetCurrentModel() = 0;
    // Of the current model, 1/256 ft.
    virtual void GetBoundingBox(int32_t minimum[3], int32_t maximum[3]) const = 0;
    virtual void GetReferencePoint(int32_t point[3]) const = 0;
    virtual int32_t GetSwitchMode() const = 0;
    // Picks the level of detail in a switch mode (the day manager's, also for
    // the night manager): by size with a projected height in pixels, by
    // distance with a distance in feet, the default entry in mode 0.
    virtual void SelectLevelOfDetail(int32_t mode, double measure) = 0;
    // Whether the model drawn is the viewer's own simulated object.
    virtual void SetViewerObject(bool viewer) = 0;
    virtual void Draw() = 0;
    virtual void DrawShadow(const SVector& groundNormal, const SVector& offset) = 0;
    virtual bool HasPart(const VRKStr& partName) const = 0;
    virtual void SetPartState(const VRKStr& partName, bool on) = 0;
    virtual void RefreshModel() = 0;
    // A segment in model units (1/256 ft); limit and the answers in 1/65536.
    virtual bool IntersectSegment(const SVector& start, const SVector& end, int32_t limit, SVector& hitPoint,
        SVector& hitNormal, int32_t& fraction) = 0;
    virtual void AddFiles(StringList& files) = 0;
    virtual void AddFilesPass2(StringList& files) = 0;
    virtual void AddFilesPass3(StringList& files) = 0;
    // The named part of each articulated level of detail gets the draw
    // callback; how many parts got it (models without parts have none).
    virtual int AddPartCallback(const VRKStr&, PartDrawCallback, void*, void*) { return 0; }
    // The named part's angles (65536 a turn) in each articulated level of detail.
    virtual void SetPartAngles(const VRKStr&, int32_t, int32_t, int32_t) { }
    // Makes the entry with the tag (four characters) current: 0 when it holds
    // a model, else 1 and the current model stays.
    virtual int SelectTag(const char*) { return 1; }
};

// What a model object asks of its ground shadow; the sky's shadow world
// object implements it.
class CShadowInterface : public CStreamableObject {
public:
    virtual CShadowInterface* Clone() const = 0;
    // Where the shadow lies: for scenery and traffic at the ground under the
    // object with the shadow's own static shape, otherwise projected along
    // the sun for the object's position and attitude.
    virtual void Place(CModelObject& object, bool staticProjection) = 0;
    virtual const SPosition& GetPosition() const = 0;
    virtual void AddFiles(StringList& files) = 0;
    virtual void AddFilesPass2(StringList& files) = 0;
    virtual void AddFilesPass3(StringList& files) = 0;
};

// The creation functions the owners of the parts install.
struct SModelPartFactory {
    CModelManagerInterface* (*createModelManager)() = nullptr;
    CShadowInterface* (*createShadow)() = nullptr;
    // An articulated model manager (models whose parts move and carry draw
    // callbacks); unset while the articulated models are not built.
    CModelManagerInterface* (*createArticModelManager)() = nullptr;
    // The display list of the manager's current model; null without one or
    // for a model that is not one plain list.
    int32_t* (*currentDisplayList)(CModelManagerInterface& manager) = nullptr;
};
extern SModelPartFactory gModelPartFactory;
