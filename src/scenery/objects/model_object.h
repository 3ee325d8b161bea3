#pragma once
// CModelObject: the world object drawn from 3-D models (every static scenery
// building, tower and beacon, and through the simulated objects every
// vehicle). It adds an identifier and a name, an orientation, day and night
// model managers, a ground shadow, a camera manager with the view keys, the
// key bindings that move the object by hand (slewing), and the link to a
// static data file from which a saved object takes its models.
#include <cstdint>
#include <vector>

#include "foundation/math/matrix.h"
#include "foundation/math/vector.h"
#include "foundation/streams/raw_item.h"
#include "foundation/text/vrk_str.h"
#include "scenery/objects/world_object.h"

class CModelManagerInterface;
class CCamera;
class CCameraManager;
class CControlManager;
class CKey;
class CShadowInterface;

// One key binding of a model object: the function's ID in the key table and
// the name it is shown under.
struct SModelObjectBinding {
    uint32_t id;
    const char* name;
};
inline constexpr int kModelObjectBindingCount = 32;
// In binding order: the views, the user cameras, then the fourteen slew keys.
extern const SModelObjectBinding gModelObjectBindings[kModelObjectBindingCount];

// The text of the latitude-limit flight event.
inline constexpr char kLatitudeLimitMessage[] = "You have reached a latitude limit and have been relocated.";

class CModelObject : public CWorldObject {
public:
    CModelObject();
    // Releases the controls, then deletes the parts.
    ~CModelObject() override;
    CModelObject(const CModelObject&) = delete;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    CWorldObject* Clone() const override;
    void Draw() override;
    void Render() override;
    void DrawModel() override;
    int32_t GetDrawRadius() override;
    int SetUserControlled(int on) override;
    void RebindControls() override;
    void SetRunning(int running) override;
    void Initialize() override;
    void Shutdown() override;
    void CreateDefaultCameras() override;
    void AddFiles(StringList& files) override;
    void AddFilesPass2(StringList& files) override;
    void AddFilesPass3(StringList& files) override;
    void SnapToGround() override;
    int IntersectSegment(const SPosition& start, const SPosition& end, SGroundRay& ray) override;
    bool IsVisible() override;
    void BindControls() override;
    void UnbindSlewControls() override;

    // The operations this class adds, in their order.
    virtual CModelObject& operator=(const CModelObject& other);
    [[noreturn]] virtual void RequestInfo(void* message);
    virtual void PrepareShading();
    virtual void RenderShadow();
    virtual void DrawCameraOverlay();
    // Returns whether the bindings were active.
    virtual int ActivateControls(int on);
    virtual void PollCameraKeys();
    virtual void PollViewControls();
    virtual void DerivedUpdate();
    virtual void UpdateCamera();
    virtual void ActivateCameras(int on);
    virtual void SelectView(STag tag, int32_t index);
    virtual void PublishCamera();
    virtual CCamera* GetCurrentCamera() const;
    virtual CCamera* FindCamera(STag tag) const;
    virtual bool IsExteriorView() const;
    virtual bool IsInteriorView() const;
    virtual void* LoadModel(const char* fileName, int32_t switchValue, int32_t flag);
    virtual void* LoadNightModel(const char* fileName, int32_t switchValue, int32_t flag);
    virtual void SetPartState(const VRKStr& partName, bool on);
    virtual SVector GetModelOffset() const;
    virtual void ApplySlew();
    virtual void PlacementChanged();
    void SetSlewSpeed(const SVector& speed) { mSlewSpeed = speed; }
    double GetAltitude() const { return mPosition.altitude; }
    const SVector& GetAngles() const { return mAngles; }
    void SetAngles(const SVector& angles);
    VRKStr GetName() const { return mName; }
    void SetName(const char* name) { mName = name; }
    bool HasName() const { return mName.getLength() != 0; }
    VRKStr GetId() const { return mId; }
    void SetId(const char* id) { mId = id; }
    bool HasId() const { return mId.getLength() != 0 && mId != "NO-ID"; }
    double GetAltitudeAGL() { return GetHeightAboveGround(); }
    virtual double GetGroundElevation() const;
    virtual double GetHeightAboveGround() const;
    // Feet.
    virtual float GetModelBase() const;
    virtual SVector ToBodyFrame(const SVector& v) const;
    virtual SVector ToWorldFrame(const SVector& v) const;
    virtual void DrawInfoText();
    virtual void GetBoundingBox(int32_t minimum[3], int32_t maximum[3]) const;
    // The largest of the box's x, y and z extents, 1/256 ft.
    int32_t GetExtent() const;
    virtual int NextView();
    virtual int PreviousView();
    virtual void SlewForward();
    virtual void SlewBackward();
    virtual void SlewLeft();
    virtual void SlewRight();
    virtual void RotateLeft();
    virtual void RotateRight();
    virtual void BankLeft();
    virtual void BankRight();
    virtual void PitchUp();
    virtual void PitchDown();
    virtual void SlewUp();
    virtual void SlewDown();
    virtual void Reorient();
    virtual void StopSlew();
    // Cameras 0..7.
    virtual void RecallUserCamera(int32_t index);
    virtual void DefineUserCamera(int32_t index);
    virtual void BindKey(STag id, CBindingHandler handler, int32_t flag);
    virtual void UnbindKey(STag id);
    virtual void ReleaseKey(STag id);
    virtual int PushModelTransform();
    virtual void PopModelTransform();
    virtual void* SelectLevelOfDetail();
    virtual void DrawShadow();
    virtual bool IsShadowVisible();
    virtual int DrawShadowModel();

    // Moves the object back when the globe reports it past the last latitude
    // band; 1 when it did.
    int CheckLatitudeLimit();

    const VRKStr& GetStaticDataFile() const { return mStaticDataFile; }
    void SetStaticDataFile(const char* name) { mStaticDataFile = name; }
    const SMatrix& GetOrientation() const { return mOrientation; }
    const SVector& GetSlewSpeed() const { return mSlewSpeed; }
    const SVector& GetSlewDirection() const { return mSlewDirection; }
    void SetSlewDirection(const SVector& direction) { mSlewDirection = direction; }
    CModelManagerInterface* GetModelManager() const { return mModelManager; }
    CModelManagerInterface* GetNightModelManager() const { return mNightModelManager; }
    CCameraManager* GetCameraManager() const { return mCameraManager; }
    CControlManager* GetControlManager() const { return mControlManager; }
    CShadowInterface* GetShadow() const { return mShadow; }
    int32_t GetTakesControls() const { return mTakesControls; }
    void SetTakesControls(int32_t on) { mTakesControls = on; }
    int32_t GetInfoDisplayMode() const { return mInfoDisplayMode; }

protected:
    // The model drawn now: the night model at night when there is one.
    CModelManagerInterface* CurrentModelManager() const;
    void RebuildOrientation() { mOrientation.SetFromAngles(mAngles); }

    VRKStr mId;
    VRKStr mName;
    VRKStr mStaticDataFile;
    SMatrix mOrientation;
    SVector mAngles;
    SVector mAuxVector;
    int32_t mInfoDisplayMode = 0;
    CModelManagerInterface* mModelManager = nullptr;
    CModelManagerInterface* mNightModelManager = nullptr;
    CCameraManager* mCameraManager = nullptr;
    CControlManager* mControlManager = nullptr;
    int32_t mTakesControls = 0;
    SVector mSlewSpeed;
    SVector mSlewDirection;
    CShadowInterface* mShadow = nullptr;

private:
    bool ReadModelManager(CModelManagerInterface*& manager, bool night, CStream& stream);
    // A model part that no factory reads is kept as it was read and written
    // back in its place, so that saving does not strip it from the file.
    void KeepUnreadItem(STag tag, CStream& stream);
    void WriteUnreadItem(CStream& stream, STag tag) const;
    void WriteManagers(CStream& stream, const char* modelComment, const char* nightComment);
    void SlewAlong(double angle);
    void TurnBy(double SVector::*angle, double amount);
    // The key handlers of the bindings.
    template <void (CModelObject::*F)()> int KeyCall(CKey* key, int32_t value);
    template <int N> int KeyRecall(CKey* key, int32_t value);
    template <int N> int KeyDefine(CKey* key, int32_t value);
    int KeyNextView(CKey* key, int32_t value);
    int KeyPreviousView(CKey* key, int32_t value);
    // Reading a static data file: its own 'stat' items are not followed.
    bool mReadingStaticData = false;
    std::vector<SRawItem> mUnreadItems;
};

// A name read from data that may be opened below a folder: relative, without
// "..", a drive or a leading separator.
bool isSafeDataFileName(const char* name);

// Gives the factory its creation callback for model objects and its access
// to world objects (clone, model-object test, static data file name).
void registerWorldObjectTypes();
