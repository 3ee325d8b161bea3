#pragma once
// CModelManager: the models one world object can show, as a list of levels
// of detail (a model file, a tag and a threshold each), one of which is
// current. The manager switches the current model by the object's size on
// screen or by its distance from the camera, forwards drawing, bounds and hit
// tests to it, and reads and writes its entries inside the owner's stream.
#include <cstdint>

#include "foundation/containers/ds_list.h"
#include "scenery/objects/model_services.h"

class CModel;
class CStream;
class StringList;
struct SModelHit;

// One level of detail. The entry holds one reference to its model.
class CModelManagerInfo {
public:
    CModelManagerInfo(const char* name, CModel* model, const char* tag);
    virtual ~CModelManagerInfo();
    CModelManagerInfo(const CModelManagerInfo&) = delete;
    CModelManagerInfo& operator=(const CModelManagerInfo&) = delete;

    // "models\<entry name>", then the model's art files.
    virtual void AddFiles(StringList* files);
    virtual void AddArtFiles(StringList* files);
    virtual void AddOtherFiles(StringList* files);
    // The same name, tag and thresholds, with the model's AddRef.
    CModelManagerInfo* Clone() const;

    char name[16] = {};
    CModel* model = nullptr;
    char tag[5] = {};
    int32_t pixelSize = 0;
    // The distance band, feet: near <= distance < far.
    float nearDistance = 0.0f;
    float farDistance = 0.0f;
};

class CModelManagerInfoList : public DSTypedList<CModelManagerInfo> {
public:
    // The manager deletes its entries itself.
    CModelManagerInfoList() : DSTypedList<CModelManagerInfo>(true) { }
};
using CModelManagerInfoIter = DSTypedIterator<CModelManagerInfo>;

class CModelManager : public CModelManagerInterface {
public:
    // Swap modes.
    static constexpr int32_t kSwapNone = 0;
    static constexpr int32_t kSwapByPixels = 1;
    static constexpr int32_t kSwapByDistance = 2;

    CModelManager();
    ~CModelManager() override;
    CModelManager(const CModelManager&) = delete;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    // Each fails without a current model.
    void Draw() override;
    virtual void DrawShadow(const SVector& lightA, const SVector& lightB) override;
    virtual void DrawBoundingBox();
    void GetBoundingBox(int32_t minimum[3], int32_t maximum[3]) const override;
    virtual int32_t GetSize(int32_t& dx, int32_t& dy, int32_t& dz) const;
    virtual int32_t GetSwapMode() const { return mSwapMode; }
    // Obtain the model and append an entry; nothing when none is obtained.
    virtual void AddModelOfClass(const char* fileName, const char* tag, uint32_t classTag, int32_t pixelSize);
    virtual void AddModel(const char* fileName, const char* tag, int32_t pixelSize);
    virtual void AddRangeModel(const char* fileName, const char* tag, float nearDistance, float farDistance);
    // Append an entry that takes over the caller's reference to the model.
    virtual void AddEntry(const char* name, CModel* model, const char* tag, int32_t pixelSize);
    virtual void AddRangeEntry(const char* name, CModel* model, const char* tag, float nearDistance,
        float farDistance);
    virtual void RemoveEntry(const char* tag);
    virtual int SetCurrentModel(CModel* model);
    // 0 when an entry with the tag and a model became current, else 1.
    int SelectTag(const char* tag) override;
    // The current model's name or "none", in a buffer the next call reuses.
    virtual const char* GetCurrentModelName() const;
    virtual void SelectDefault();
    virtual int SelectByPixels(int32_t pixelSize);
    virtual int SelectByDistance(float distance);
    virtual CModel* GetModel(const char* tag) const;
    CModel* GetCurrentModel() override { return mCurrentModel; }
    virtual int GetEntryCount() const { return mEntries->count(); }
    virtual void GetCurrentTag(char tag[5]) const;
    virtual bool HasEntry(const char* tag) const { return FindEntry(tag) != nullptr; }
    virtual void RemoveAll();
    // Distinct texture names over all entries' models (cached).
    virtual int GetTextureCount();
    virtual int32_t GetRadius() const;
    virtual void SetEnvironmentMapped(int flag);
    virtual int IsEnvironmentMapped() const;
    virtual int HitTest(const SVector& start, const SVector& end);
    virtual int HitTestDetail(const SVector& start, const SVector& end, SModelHit& hit);
    void AddFiles(StringList& files) override;
    virtual void AddArtFiles(StringList& files);
    virtual void AddOtherFiles(StringList& files);
    virtual CModelManager& operator=(const CModelManager& other);
    CModelManager* Clone() const override;
    virtual void SetNightLighting(int flag);
    virtual void OnModelChanged(CModel* oldModel, CModel* newModel);
    virtual CModelManagerInfo* FindEntry(const char* tag) const;

    // What a model object asks of its managers.
    bool HoldsModel() const override { return mCurrentModel != nullptr; }
    void GetCurrentModelFileName(VRKStr& out) const override;
    void SetModelOption(int32_t value) override { SetNightLighting(value); }
    // A file under the default tag 'comp'; the flag is not used.
    void AddLevelOfDetail(const char* fileName, int32_t switchValue, int32_t flag) override;
    void GetReferencePoint(int32_t point[3]) const override;
    int32_t GetSwitchMode() const override { return GetSwapMode(); }
    void SelectLevelOfDetail(int32_t mode, double measure) override;
    void SetViewerObject(bool viewer) override { mViewerObject = viewer; }
    bool HasPart(const VRKStr&) const override { return false; }
    void SetPartState(const VRKStr&, bool) override { }
    void RefreshModel() override { }
    // Ends in 1/256 ft; limit, fraction and normal in 1/65536.
    bool IntersectSegment(const SVector& start, const SVector& end, int32_t limit, SVector& hitPoint,
        SVector& hitNormal, int32_t& fraction) override;
    void AddFilesPass2(StringList& files) override { AddArtFiles(files); }
    void AddFilesPass3(StringList& files) override { AddOtherFiles(files); }

    int32_t GetLastPixelSize() const { return mLastPixelSize; }
    float GetLastSwitchDistance() const { return mLastSwitchDistance; }
    bool IsViewerObject() const { return mViewerObject; }

protected:
    // The entries in list order, for managers that act on every level.
    CModelManagerInfoList& GetEntries() const { return *mEntries; }

private:
    // Appends and makes the only entry's model current.
    void Append(CModelManagerInfo* entry);
    void DropTextureCache();
    CModel& Current(const char* message, const char* userMessage, int line) const;

    CModelManagerInfoList* mEntries;
    CModel* mCurrentModel = nullptr;
    char mCurrentTag[5] = {};
    int32_t mLastPixelSize = 0;
    float mLastSwitchDistance = 0.0f;
    int32_t mSwapMode = kSwapNone;
    StringList* mTextureCache = nullptr;
    int32_t mNightLighting = 1;
    bool mViewerObject = false;
};

// A new, empty model manager: the model objects' creation function.
CModelManagerInterface* createModelManager();
