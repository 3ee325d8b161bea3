/*
 * Holds the state shared by placed objects and default operations, many of them empty, for derived
 * classes to override. Drawing runs in two stages: Draw enters the object into the globe's display
 * list, and the list's callback leads through RenderEntry and Render to DrawModel. The situation
 * and the globe are reached only through the two hook structures, and each hook is tested before
 * it is called. WriteTags and ReadTag must agree on the layout of the saved items. Destroying an
 * object withdraws it from the situation and from the three global pointers.
 */
#include "scenery/objects/world_object.h"
#include "scenery/objects/position_item.h"


#include <cstdio>
#include <string>

#include "foundation/archives/keg_manager.h"
#include "foundation/geodesy/lat_lon_origin.h"
#include "foundation/text/string_list.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/vrk_str.h"
#include "scenery/objects/world_globals.h"

CWorldObject* gUserObject = nullptr;
CWorldObject* gCameraObject = nullptr;
CWorldObject* gListenerObject = nullptr;
int32_t gEditorMode = 0;
SWorldSituationHooks gWorldSituationHooks;
SWorldGlobeHooks gWorldGlobeHooks;

// Passes false for loadedOnly, so the answer is not limited to tiles in memory. Callers must check
// the result, because the elevation is not set when there is no globe hook.
bool worldGroundElevation(const SPosition& position, double& elevation)
{
    if (!gWorldGlobeHooks.getElevation) return false;
    elevation = gWorldGlobeHooks.getElevation(position, false);
    return true;
}

namespace {

// Serial numbers are never reused within a run.
int32_t gNextSerialNumber = 1;

// 180 degrees of longitude in arc-seconds.
constexpr double kHalfCircleArcSeconds = 648000.0;

} // namespace

// Clone also comes through here, so a copy gets a serial number of its own; CopyFrom leaves that
// number alone.
CWorldObject::CWorldObject()
    : mType('wobj')
    , mSerialNumber(gNextSerialNumber++)
{
}

CWorldObject::~CWorldObject()
{
    // The derived parts are already destroyed at this point, so a virtual call the hook makes on
    // the object reaches the CWorldObject version. The hook can rely on base state only.
    if (gWorldSituationHooks.removeWorldObject) gWorldSituationHooks.removeWorldObject(this);
    // The user's, the camera's and the listener's object never name one that
    // is gone, whether or not a situation held it: the next user vehicle
    // hands the controls over through the previous one.
    if (gUserObject == this) gUserObject = nullptr;
    if (gCameraObject == this) gCameraObject = nullptr;
    if (gListenerObject == this) gListenerObject = nullptr;
}

int32_t CWorldObject::PeekNextSerialNumber() { return gNextSerialNumber; }

// Reads two texts and a number in the order writePositionItem writes them. Changing one function
// without the other breaks saved files.
SPosition readPositionItem(CStream& stream)
{
    VRKStr latitude;
    VRKStr longitude;
    double altitude = 0.0;
    stream.ReadString(latitude);
    stream.ReadString(longitude);
    stream.ReadDouble(altitude);
    return SPosition(SPosition::ParseLatitude(latitude.getText()), SPosition::ParseLongitude(longitude.getText()),
        altitude, 1);
}

void writePositionItem(CStream& stream, const SPosition& position)
{
    VRKStr latitude;
    VRKStr longitude;
    position.FormatLatitude(latitude, false);
    position.FormatLongitude(longitude, false);
    stream.WriteString(latitude);
    stream.WriteString(longitude);
    stream.WriteDouble(position.altitude);
}

int CWorldObject::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'geop':
        mPosition = readPositionItem(stream);
        return kTagHandled;
    case 'type':
        stream.ReadTagValue(mType);
        return kTagHandled;
    // The saved word replaces the whole gestalt word, including bits set before the read. The
    // detour through a signed value keeps all 32 bits, so kGestaltModelObject (0x80000000)
    // survives.
    case 'flag': {
        int32_t word = 0;
        stream.ReadLong(word);
        mGestaltFlags = static_cast<uint32_t>(word);
        return kTagHandled;
    }
    case 'detl':
        stream.ReadInt(mDetailLevel);
        return kTagHandled;
    case 'posi':
        stream.ReadPosition(mPosition);
        return kTagHandled;
    case 'wpos':
        // Positions of an older file layout that counted longitude from 180 degrees.
        stream.ReadPosition(mPosition);
        // A stored 36000 (10 degrees) becomes 684000 arc-seconds (190 degrees) when it is assigned
        // back.
        mPosition.longitude = mPosition.longitude.value() + kHalfCircleArcSeconds;
        return kTagHandled;
    default:
        return CStreamableObject::ReadTag(tag, stream);
    }
}

void CWorldObject::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    // The base class's items go to every kind of stream, but the items below only to a situation
    // stream. Positions are written as 'geop' alone; 'posi' and 'wpos' are only read.
    if (stream.GetStreamTag().getCode() != kSituationStream) return;
    stream.WriteTag('geop', "---- geo position lat lon elev ----");
    writePositionItem(stream, mPosition);
    stream.WriteTag('type', "---- object type ----");
    stream.WriteTagValue(mType);
    stream.WriteTag('flag', "---- gestalt flags ----");
    stream.WriteLong(static_cast<int32_t>(mGestaltFlags));
    stream.WriteTag('detl', "---- detail level ----");
    stream.WriteInt(mDetailLevel);
}

// A derived class must override this, or its clone is a plain CWorldObject without the derived
// state.
CWorldObject* CWorldObject::Clone() const
{
    auto* copy = new CWorldObject;
    copy->CopyFrom(*this);
    return copy;
}

// The flag words are copied whole, so a copy of a ready object is ready too. The scenery bit also
// travels although the file index does not; SetSceneryFileIndex on the copy brings the two back
// into step.
void CWorldObject::CopyFrom(const CWorldObject& other)
{
    mType = other.mType;
    mPosition = other.mPosition;
    mPosition.flag = other.mPosition.flag;
    mRemovePending = other.mRemovePending;
    mGestaltFlags = other.mGestaltFlags;
    mTrafficFlag = other.mTrafficFlag;
    mStateFlags = other.mStateFlags;
}

void CWorldObject::UpdateUser() { }

// Nothing is drawn yet. The entry holds a bare pointer to this object, so the object must live
// until the list has been drawn. The result is ignored because a culled object is simply not shown
// this frame.
void CWorldObject::Draw()
{
    if (!IsVisible() || !gWorldGlobeHooks.addDisplayListEntry) return;
    SDisplayListEntry entry;
    entry.object = this;
    entry.position = mPosition;
    entry.radius = GetDrawRadius();
    entry.render = &CWorldObject::RenderEntry;
    gWorldGlobeHooks.addDisplayListEntry(entry);
}

// The cast is valid only because Draw stores a CWorldObject pointer in the entry. The virtual call
// then picks the derived Render.
void CWorldObject::RenderEntry(void* object) { static_cast<CWorldObject*>(object)->Render(); }

void CWorldObject::Render()
{
    // The eye must be set for this object's position before DrawModel runs, as the previous entry
    // may have left it set for another place.
    if (gLatLon) gLatLon->SetEyePosition(mPosition);
    DrawModel();
}

void CWorldObject::DrawModel() { }
void CWorldObject::Animate() { }
// One foot.
int32_t CWorldObject::GetDrawRadius() { return 256; }
void CWorldObject::DrawOverlay3D() { }
void CWorldObject::DrawOverlay2D(int32_t) { }
int CWorldObject::IsEnabled() { return 1; }
int CWorldObject::IsShownInCurrentView() { return 1; }
void CWorldObject::PreSimulate() { }
void CWorldObject::Simulate() { }
void CWorldObject::PostSimulate() { }
int CWorldObject::SetUserControlled(int) { return 0; }

// Calls UnbindSlewControls directly, not UnbindControls, so a derived override of UnbindControls
// does not run on a rebind.
void CWorldObject::RebindControls()
{
    UnbindSlewControls();
    BindControls();
}

void CWorldObject::UnbindControls() { UnbindSlewControls(); }
void CWorldObject::SetRunning(int) { }
void CWorldObject::Initialize() { BindControls(); }
void CWorldObject::SetReady() { SetStateFlags(kStateReady); }
void CWorldObject::Shutdown() { }

// Single bits cannot be taken out. To go from 0x3 to 0x1, pass 0 first and then 0x1.
uint32_t CWorldObject::SetStateFlags(uint32_t bits)
{
    if (bits == 0)
        mStateFlags = 0;
    else
        mStateFlags |= bits;
    return bits;
}

// Returns the shared bits, so non-zero means at least one is set. To ask for all of them compare
// with the mask: a word of 0x1 tested with 0x3 gives 0x1.
uint32_t CWorldObject::TestStateFlags(uint32_t bits) const { return mStateFlags & bits; }
void CWorldObject::CreateDefaultCameras() { }
uint32_t CWorldObject::TestGestalt(uint32_t bits) const { return mGestaltFlags & bits; }

uint32_t CWorldObject::SetGestalt(uint32_t bits)
{
    mGestaltFlags |= bits;
    return bits;
}

// Each bit flips by itself: word 0x1 with mask 0x3 becomes 0x2, and the result is 0 because one
// bit was set before.
int CWorldObject::ToggleGestalt(uint32_t bits)
{
    const int allClear = (mGestaltFlags & bits) == 0 ? 1 : 0;
    mGestaltFlags ^= bits;
    return allClear;
}

uint32_t CWorldObject::ClearGestalt(uint32_t bits)
{
    // Subtracting works as clearing only because all the bits are known to be set; otherwise it
    // would borrow from higher bits. 0x101 less 0x100 gives 0x1, while 0x100 asked to clear 0x300
    // stays as it is.
    if ((mGestaltFlags & bits) == bits) mGestaltFlags -= bits;
    return mGestaltFlags;
}

void CWorldObject::UpdateSound() { }
void CWorldObject::PauseSounds() { }
void CWorldObject::ResumeSounds() { }
void CWorldObject::ReloadBitmaps() { }
void CWorldObject::AddFiles(StringList&) { }
void CWorldObject::AddFilesPass2(StringList&) { }
void CWorldObject::AddFilesPass3(StringList&) { }
void CWorldObject::AddArtFiles(StringList& files, const char* name) { addArtFiles(name, files); }
void CWorldObject::AddSoundFiles(StringList& files, const char* name) { addSoundFiles(name, files); }
// Only marks the object. Whoever holds it has to look at IsRemovePending and take it away.
void CWorldObject::RequestRemoval() { mRemovePending = 1; }

bool CWorldObject::IsSceneryOrTraffic() const { return (mGestaltFlags & (kGestaltScenery | kGestaltTraffic)) != 0; }

// Keeps the index and the scenery bit in step: an index from 1 up sets the bit, zero or a negative
// one clears it.
void CWorldObject::SetSceneryFileIndex(int32_t index)
{
    mSceneryFileIndex = index;
    if (index >= 1)
        SetGestalt(kGestaltScenery);
    else
        ClearGestalt(kGestaltScenery);
}

int32_t CWorldObject::GetSceneryFileIndex() const { return mSceneryFileIndex; }

// The altitude stays as it was when there is no globe hook. kGestaltNoGroundSnap is not consulted
// here.
void CWorldObject::SnapToGround()
{
    double elevation = 0.0;
    if (worldGroundElevation(mPosition, elevation)) mPosition.altitude = elevation;
}

int32_t CWorldObject::GetDetailLevel() const { return mDetailLevel; }
void CWorldObject::SetDetailLevel(int32_t level) { mDetailLevel = level; }
int CWorldObject::IntersectSegment(const SPosition&, const SPosition&, SGroundRay&) { return 0; }

// Needs both the visible bit and a shown detail level. The bit is tested first, so a hidden object
// never asks the situation.
bool CWorldObject::IsVisible()
{
    if ((mGestaltFlags & kGestaltVisible) == 0) return false;
    return !gWorldSituationHooks.isDetailLevelShown || gWorldSituationHooks.isDetailLevelShown(mDetailLevel);
}

void CWorldObject::BindControls() { }
void CWorldObject::UnbindSlewControls() { }

// ---------------------------------------------------------------- file lists



void addModelFile(const char* name, StringList& files) { files.add(new VRKStr((std::string("models\\") + name).c_str())); }

void addSoundFiles(const char* name, StringList& files)
{
    static const char* const kExtensions[] = {"KLP", "VOL"};
    // The 2 is the length of kExtensions and must change with it.
    addFileWithCompanions("sound", name, kExtensions, 2, files);
}
