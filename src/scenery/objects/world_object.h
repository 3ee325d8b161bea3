#pragma once
// CWorldObject: the base of everything placed in the world. It gives each
// placed thing a type tag, a geodetic position, a detail level, a serial
// number and two flag words (the gestalt word says what the object is and
// does, the state word where it is in its life), reads and writes them as
// tagged items, enters the object into the globe's display list and defines
// the order of operations through which the situation animates, simulates,
// draws, pauses and saves every object.
#include "render/files/art_files.h"
#include <cstdint>

#include "foundation/containers/ds_list.h"
#include "foundation/objects/event_message.h"
#include "foundation/geodesy/position.h"
#include "foundation/streams/streamable_object.h"

class CStream;
class StringList;
struct SGroundRay;
struct SVector;

// The kind of stream of situation and scenery files: the only one world
// objects write their items into.
inline constexpr uint32_t kSituationStream = 'levl';
// The kind of stream of static data (vehicle and equipment description) files.
inline constexpr uint32_t kStaticDataStream = 'sveh';

// Gestalt bits. The word is saved in situation files: the values are a file format.
inline constexpr uint32_t kGestaltVisible = 0x1;
inline constexpr uint32_t kGestaltSimulated = 0x2;
inline constexpr uint32_t kGestaltHasModels = 0x4;
inline constexpr uint32_t kGestaltHasCameras = 0x8;
inline constexpr uint32_t kGestaltViewable = 0x10;
inline constexpr uint32_t kGestaltModelMarker = 0x20;
inline constexpr uint32_t kGestaltUserControlled = 0x40;
inline constexpr uint32_t kGestaltUserVehicle = 0x80;
inline constexpr uint32_t kGestaltScenery = 0x100;
inline constexpr uint32_t kGestaltTraffic = 0x200;
inline constexpr uint32_t kGestaltNameLabel = 0x400;
inline constexpr uint32_t kGestaltSolid = 0x800;
inline constexpr uint32_t kGestaltNoGroundSnap = 0x1000;
inline constexpr uint32_t kGestaltControlTower = 0x2000;
inline constexpr uint32_t kGestaltVehicle = 0x20000000;
inline constexpr uint32_t kGestaltSimulatedObject = 0x40000000;
inline constexpr uint32_t kGestaltModelObject = 0x80000000;

// State bits.
inline constexpr uint32_t kStateInitialized = 0x1;
inline constexpr uint32_t kStateReady = 0x2;

class CWorldObject : public CStreamableObject, public CEventHandler {
public:
    CWorldObject();
    CWorldObject(const CWorldObject&) = delete;
    CWorldObject& operator=(const CWorldObject&) = delete;
    // Tells the situation that the object is gone.
    ~CWorldObject() override;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;

    // The virtual operations after those of CStreamableObject, in their order.
    virtual CWorldObject* Clone() const;
    // Type, position (with its flag), removal request, gestalt word, traffic
    // flag and state word; not the serial number, detail level or scenery file.
    virtual void CopyFrom(const CWorldObject& other);
    virtual void UpdateUser();
    virtual void Draw();
    virtual void Render();
    virtual void DrawModel();
    virtual void Animate();
    // 1/256 ft.
    virtual int32_t GetDrawRadius();
    virtual void DrawOverlay3D();
    virtual void DrawOverlay2D(int32_t flag);
    virtual int IsEnabled();
    virtual int IsShownInCurrentView();
    virtual void PreSimulate();
    virtual void Simulate();
    virtual void PostSimulate();
    virtual int SetUserControlled(int on);
    virtual void RebindControls();
    virtual void UnbindControls();
    virtual void SetRunning(int running);
    virtual void Initialize();
    virtual void SetReady();
    virtual void Shutdown();
    // ORs the bits in; 0 clears the whole word. Returns the mask.
    virtual uint32_t SetStateFlags(uint32_t bits);
    virtual uint32_t TestStateFlags(uint32_t bits) const;
    virtual void CreateDefaultCameras();
    virtual uint32_t TestGestalt(uint32_t bits) const;
    virtual uint32_t SetGestalt(uint32_t bits);
    // XORs the bits; 1 when all of them were clear before.
    virtual int ToggleGestalt(uint32_t bits);
    // Takes the bits out only when all of them are set; returns the word.
    virtual uint32_t ClearGestalt(uint32_t bits);
    virtual void UpdateSound();
    virtual void PauseSounds();
    virtual void ResumeSounds();
    virtual void ReloadBitmaps();
    virtual void AddFiles(StringList& files);
    virtual void AddFilesPass2(StringList& files);
    virtual void AddFilesPass3(StringList& files);
    virtual void AddArtFiles(StringList& files, const char* name);
    virtual void AddSoundFiles(StringList& files, const char* name);
    virtual void RequestRemoval();
    virtual bool IsSceneryOrTraffic() const;
    virtual void SetSceneryFileIndex(int32_t index);
    virtual int32_t GetSceneryFileIndex() const;
    virtual void SnapToGround();
    virtual int32_t GetDetailLevel() const;
    virtual void SetDetailLevel(int32_t level);
    virtual int IntersectSegment(const SPosition& start, const SPosition& end, SGroundRay& ray);
    virtual bool IsVisible();
    virtual void BindControls();
    virtual void UnbindSlewControls();

    STag GetType() const { return mType; }
    void SetType(STag type) { mType = type; }
    const SPosition& GetPosition() const { return mPosition; }
    void SetPosition(const SPosition& position) { mPosition = position; }
    int32_t GetSerialNumber() const { return mSerialNumber; }
    int32_t GetTrafficFlag() const { return mTrafficFlag; }
    void SetTrafficFlag(int32_t flag) { mTrafficFlag = flag; }
    bool IsRemovePending() const { return mRemovePending != 0; }
    uint32_t GetGestalt() const { return mGestaltFlags; }
    uint32_t GetStateFlags() const { return mStateFlags; }

    // The serial number the next constructed world object takes.
    static int32_t PeekNextSerialNumber();

    // The display-list callback: the object's Render.
    static void RenderEntry(void* object);

protected:
    STag mType;
    SPosition mPosition;
    int32_t mSceneryFileIndex = 0;
    int32_t mSerialNumber;
    int32_t mTrafficFlag = 0;
    int32_t mRemovePending = 0;
    int32_t mDetailLevel = 1;
    uint32_t mStateFlags = 0;
    uint32_t mGestaltFlags = 0;
};

// A reference list of world objects (the lists of the situation).
class CWorldObjectList : public DSTypedList<CWorldObject> {
public:
    CWorldObjectList() : DSTypedList<CWorldObject>(true) { }
};
using CWorldObjectIter = DSTypedIterator<CWorldObject>;

// A position item of a stream: latitude and longitude texts (degrees,
// minutes, seconds and hemisphere letter) and the altitude in feet.
SPosition readPositionItem(CStream& stream);

// The data files an object or a gauge needs, appended to a list the caller
// owns: "art\name" and its companions (addArtFiles, render/art_files.h);
// "models\name"; "sound\name" and its companions .KLP, .VOL that open in sound.
void addModelFile(const char* name, StringList& files);
void addSoundFiles(const char* name, StringList& files);
