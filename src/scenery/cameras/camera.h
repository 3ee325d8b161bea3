#pragma once
// CCamera: the viewpoint the world is drawn from. Each kind places the eye
// relative to a target object in its own way, reacts to its own key bindings
// and, once a frame, computes the eye position, the view angles and the zoom
// the renderer uses. Cameras are made by type tag through the object factory
// (base type 'came'), live in one registry of existing cameras, are shared by
// reference count between camera managers, and read and write themselves as
// tagged-stream objects.
//
// Angles that feed the renderer are integers of pi/32768 (65536 to the turn);
// rates are per second and applied with the frame time (1/65536 s).
#include <cstdint>

#include "foundation/objects/event_message.h"
#include "foundation/geodesy/position.h"
#include "foundation/math/units.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/streams/tag.h"
#include "foundation/math/vector.h"
#include "shell/controls/control_manager.h"

class CCamera;
class CCameraPos;
class CKey;
class CWorldObject;
class CWorldObjectList;

// A camera's identity: its type tag and an index byte.
struct SCameraId {
    STag tag;
    uint8_t index = 0;
    bool operator==(const SCameraId& other) const { return tag == other.tag && index == other.index; }
};

inline constexpr int32_t kDefaultExteriorZoom = 32768;
inline constexpr int32_t kDefaultInteriorZoom = 40960;
inline constexpr int32_t kDefaultTowerZoom = 4096;

// The camera that last ran its Update (null before any).
extern CCamera* gCurrentCamera;
// The view offsets the view keys steer, pi/32768.
extern int32_t gViewPitchOffset;
extern int32_t gViewHeadingOffset;
// The tower kind's zoom value (the exterior and interior kinds keep theirs
// in the settings exteriorCamZoom and interiorCamZoom).
extern int32_t gTowerCamZoom;
// The eye of the last camera update.
extern SPosition gEyePosition;

// What cameras ask of the running situation, the airports and the
// simulated objects, which live above them. Each owner installs its entries;
// an unset entry is a service that is not there.
struct SCameraHooks {
    // Whether time runs (unset: it does).
    bool (*isSituationRunning)() = nullptr;
    // The camera of the user's vehicle moved: its eye, the view orientation
    // (pitch, bank 0, heading in radians 0..2 pi), the eye velocity in feet a
    // second and the target.
    void (*viewerMoved)(CCamera* camera, const SPosition& eye, const SVector& orientation,
                        const SVector& velocity, CWorldObject* target) = nullptr;
    // The situation draws its view anew.
    void (*redrawView)() = nullptr;
    // A timed message in the middle of the screen (time in 1/65536 s).
    void (*showMessage)(const char* text, int32_t time) = nullptr;
    // The airport nearest to a position, or null.
    CWorldObject* (*nearestAirport)(const SPosition& position) = nullptr;
    // Whether the airport counts the object as its own.
    bool (*airportOwnsObject)(CWorldObject* airport, CWorldObject* object) = nullptr;
    // The objects of the world to search for towers (null: none).
    const CWorldObjectList* (*worldObjects)() = nullptr;
    // A moving object's velocity in feet a second (x east, y up, z north).
    bool (*getVelocity)(CWorldObject* object, SVector& velocity) = nullptr;
};
extern SCameraHooks gCameraHooks;

class CCamera : public CStreamableObject, public CEventHandler {
public:
    CCamera();
    // Leaves the registry.
    ~CCamera() override;
    CCamera(const CCamera&) = delete;
    CCamera& operator=(const CCamera&) = delete;

    // The operations of a camera, in their order.
    virtual void Update(CWorldObject* target);
    virtual bool IsInterior() const = 0;
    virtual bool IsFlyBy() const { return false; }
    virtual void Hook1() { }
    virtual void Release();
    virtual void PollViewKeys();
    virtual void SetActive(bool on);
    virtual bool IsActive() const { return (mFlags & kActive) != 0; }
    virtual bool IsPlacementSet() const { return (mFlags & kPlacementSet) != 0; }
    virtual void SetViewOffsets(int32_t pitch, int32_t heading, bool recentre);
    virtual void SetZoom(int32_t value);
    virtual void PublishZoom();
    virtual void RefreshKeys();
    virtual void RegisterKeys() { }
    virtual void UnregisterKeys() { }
    virtual void CopyFrom(const CCamera& other);
    virtual CCamera* Clone();
    virtual const SPosition& GetPosition() const { return mPosition; }
    virtual void ResetPlacement() { mFlags |= kPlacementSet; }
    virtual void DeactivateIfActive();
    virtual void DrawOverlay() { }
    virtual void StorePlacement(CCameraPos&) { }
    virtual void RecallPlacement(const CCameraPos&) { }
    virtual SCameraId GetId() const { return mId; }
    virtual int32_t GetZoom() const { return kDefaultExteriorZoom; }
    virtual int32_t GetAltitude() const { return static_cast<int32_t>(mPosition.altitude); }
    virtual int32_t GetMinZoom() const { return 4096; }
    virtual int32_t GetMaxZoom() const { return 131072; }
    virtual void ApplyView(int32_t pitch, int32_t bank, int32_t heading);
    virtual void Hook2() { }
    // Walks up to eight steps of range / 8 from the point (x, y height, z;
    // integers) along the view; stops a step short of the first point below
    // the ground under the eye.
    virtual void GroundHitAlongView(int32_t pitch, int32_t heading, int32_t point[3], int32_t range);
    virtual void ShowName() { }

    STag GetTag() const { return mId.tag; }
    int32_t GetReferenceCount() const { return mReferences; }
    void AddReference() { ++mReferences; }
    void SetIndex(uint8_t index) { mId.index = index; }
    CWorldObject* GetTarget() const { return mTarget; }
    CControlManager& GetKeys() { return mKeys; }
    bool IsFirstUpdate() const { return mFirstUpdate != 0; }
    void SetPosition(const SPosition& position) { mPosition = position; }
    const SVector& GetEyeVelocity() const { return mVelocity; }

    // The view angles of the last ApplyView, pi/32768.
    int32_t GetViewPitch() const { return mViewPitch; }
    int32_t GetViewBank() const { return mViewBank; }
    int32_t GetViewHeading() const { return mViewHeading; }

protected:
    static constexpr int32_t kActive = 1;
    static constexpr int32_t kPlacementSet = 2;

    // The kind's shown name through the flight events (code 2, 5 s).
    void ShowNameText(const char* name);
    // Binds a function of the key table to a handler of this camera.
    void Bind(uint32_t function, CBindingHandler handler);
    void Unbind(uint32_t function);
    // Clears the key of a binding so that it fires once a press.
    void ReleaseKey(uint32_t function);
    // One zoom step down (in) or up (out) within the kind's limits.
    int32_t ZoomStep(int32_t value, bool in) const;

    int32_t mFirstUpdate = 1;
    SCameraId mId;
    int32_t mReferences = 0;
    int32_t mFlags = 0;
    SPosition mPosition;
    SPosition mPreviousPosition;
    CWorldObject* mTarget = nullptr;
    CControlManager mKeys;
    SVector mVelocity;
    int32_t mViewPitch = 0;
    int32_t mViewBank = 0;
    int32_t mViewHeading = 0;

private:
    bool mInRegistry = false;
    friend CCamera* CreateCamera(STag tag, uint8_t index);
};

// A camera of the tag: an existing exterior camera of that tag with one more
// reference, else a new one from the factory with one reference (null when
// the factory makes none).
CCamera* CreateCamera(STag tag, uint8_t index = 0);
// The number of cameras in the registry.
int existingCameraCount();

// Gives the factory its creation callbacks for the seven camera kinds.
void registerCameraTypes();

// Radians into pi/32768 units (truncated) and back.
int32_t cameraAngle(double radians);
double cameraRadians(int32_t angle);
// Degrees and radians.
inline constexpr double kCameraPi = 3.14159265358979323846;
inline double degreesToRadians(double degrees) { return degrees * kCameraPi / 180.0; }
inline double radiansToDegrees(double radians) { return radians * 180.0 / kCameraPi; }

// The target's heading in radians (a model object's; 0 for others).
double targetHeading(CWorldObject* target);
// The target's size value in feet (its draw radius in 1/256 ft, over 256).
double targetSize(CWorldObject* target);
