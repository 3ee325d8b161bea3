#pragma once
// CModel: one loaded piece of 3-D geometry that world objects draw: an MRGL
// display list (CMRGLModel), a BSP tree (CBSPModel) or an articulated model.
// Models of the shareable kinds are loaded once per file name and shared by a
// reference count through the process-wide list gModelList; holders give a
// model up with Release only.
//
// Units: coordinates, corners, sizes and radii are int32 in 1/256 ft; the
// points handed to the hit tests are in feet.
#include <cstdint>

#include "foundation/containers/ds_list.h"
#include "foundation/streams/streamable_object.h"

class StringList;
class VRKStr;
struct SModelHit;
struct SVector;

class CModel : public CStreamableObject {
public:
    // Bytes of the stored name: 15 characters and the zero.
    static constexpr int kNameSize = 16;

    CModel();
    // Leaves the shared list; the last model deletes the list.
    ~CModel() override;
    CModel(const CModel&) = delete;

    virtual void Load(const char* fileName) = 0;
    // Shared classes count down and delete at 0; others delete at once.
    virtual void Release();
    virtual void Draw() = 0;
    virtual void DrawEnvironmentMap();
    // The two light vectors go unchanged to the shadow code.
    virtual void DrawShadow(const SVector& lightA, const SVector& lightB) = 0;
    virtual void DrawBoundingBox() = 0;
    virtual void GetBoundingBox(int32_t minimum[3], int32_t maximum[3]) const = 0;
    virtual int32_t GetRadius() const = 0;
    // Maximum minus minimum per axis; returns dz.
    virtual int32_t GetSize(int32_t& dx, int32_t& dy, int32_t& dz) const = 0;
    // 1 when loaded models of the class are shared by file name.
    virtual int IsShared() const = 0;
    // A model for one more holder (this one counted up, or a copy).
    virtual CModel* AddRef() = 0;
    // Copies the name and the two flags (not the count) and lists the model.
    virtual CModel& operator=(const CModel& other);
    virtual int IsArticulated() const { return 0; }
    virtual void CollectTextures(StringList* files) = 0;
    // "models\<name>", then the art files of every texture.
    virtual void AddArtFiles(StringList* files);
    virtual void AddFiles(StringList* files);
    virtual void AddOtherFiles(StringList* files);
    virtual int HitTest(const SVector& start, const SVector& end) = 0;
    virtual int HitTestDetail(const SVector& start, const SVector& end, SModelHit& hit) = 0;
    virtual void SetEnvironmentMapped(int flag) { mEnvironmentMapped = flag; }
    virtual int IsEnvironmentMapped() const { return mEnvironmentMapped; }
    virtual void SetNightLighting(int flag) { mNightLighting = flag; }
    virtual void GetName(VRKStr& out) const;
    // Names the model and enters it in the shared list once.
    virtual void SetName(const char* name);

    const char* GetNameText() const { return mName; }
    int32_t GetReferenceCount() const { return mReferenceCount; }
    void SetReferenceCount(int32_t count) { mReferenceCount = count; }
    int GetNightLighting() const { return mNightLighting; }

protected:
    char mName[kNameSize] = {};
    int32_t mEnvironmentMapped = 0;
    int32_t mReferenceCount = 1;
    int32_t mNightLighting = 1;
};

// The shared model list: a reference list (deleting it deletes no model).
class CModelList : public DSTypedList<CModel> {
public:
    CModelList() : DSTypedList<CModel>(true) { }
};
using CModelIter = DSTypedIterator<CModel>;

// Exists while at least one model exists.
extern CModelList* gModelList;

// The class from the extension (".bin" 'mrgl', ".arm" 'artc', ".bsp" 'bspm',
// any case), then CreateModel; null for a null or empty name.
CModel* CreateModelFromFile(const char* fileName);
// The model of that class for that file: a listed model of a sharing class
// counted up, else a new one loaded and listed. A failed load deletes the new
// model and the error goes on.
CModel* CreateModel(const char* fileName, uint32_t classTag);
// The first listed shared model of that name (case ignored), or null.
CModel* FindSharedModel(const char* name);
// Removes the part draw callbacks of every listed articulated model.
void ClearAllPartCallbacks();

// Raises the models' error: internal message, user message, the source name
// "core/modelmgr" and the line.
[[noreturn]] void raiseModelError(const char* message, const char* userMessage, int line);
// The segment with ends in 1/256 ft against the model's polygons, a hit
// counting only below `limit` (1/65536 of the segment): the hit point
// (1/256 ft), normal and fraction (1/65536); false for no hit.
bool hitTestModelUnits(CModel& model, const SVector& start, const SVector& end, int32_t limit, int32_t point[3],
    int32_t normal[3], int32_t& fraction);
// The segment's ends (feet) in 1/256 ft, truncated toward zero (NaN 0,
// saturated at the int32 ends), and whether the segment reaches the model's
// bounding box.
bool segmentReachesModelBox(const CModel& model, const SVector& start, const SVector& end, int32_t a[3], int32_t b[3]);
