// The vehicle lights: their fields, their stream items, their per-frame
// phases and their copies.
#include "sim/vehicle/vehicle_lights.h"

#include <cmath>
#include <cstring>
#include <new>

#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/vrk_str.h"
#include "foundation/time/frame_time.h"
#include "render/files/art_files.h"
#include "scenery/objects/model_services.h"
#include "sim/vehicle/vehicle.h"

namespace {

// Indexed by EVehicleLightPurpose, so the order must follow the enum. The names are also what
// 'purp' items hold: changing one stops streams already written from matching it.
const char* const kPurposeNames[kLightPurposeCount] = {
    "UNKNOWN", "NAV", "LAND", "TAXI", "BEACON", "ICE", "STROBE", "RECOGNITION"};

// Strobe flashes by phase time (1/65536 s): lit below 0.1 s, dark below 0.2,
// lit below 0.3, dark below 0.4, lit below 0.5; the cycle starts again at 2 s.
constexpr double kStrobeEdges[5] = {6553.6, 13107.2, 19660.8, 26214.4, 0x8000};
constexpr int32_t kStrobeCycle = 0x20000;

// The buffer has 15 bytes. Clearing all of them first supplies the terminator that strncpy leaves
// out when a name has 14 characters or more, and makes a null name an empty one.
void copyName(char* out, const char* name)
{
    std::memset(out, 0, CVehicleLight::kPartNameLength + 1);
    if (name) std::strncpy(out, name, CVehicleLight::kPartNameLength);
}

// A number written as a double, taken as a 32-bit float, scaled and
// truncated towards zero. Read as the double it was written as, so that the
// binary form (eight bytes a double) reads back what it wrote.
int32_t readScaled(CStream& stream, float scale)
{
    double number = 0.0;
    stream.ReadDouble(number);
    // Narrowing a double beyond the float range is undefined, so NaN, infinities and magnitudes
    // from 3.0e38 up become 0 first.
    const float value = std::isfinite(number) && std::fabs(number) < 3.0e38 ? static_cast<float>(number) : 0.0f;
    const float scaled = value * scale;
    // Written as a negated range test so that NaN would fail it too. Converting a float outside
    // the 32-bit range is undefined; 40000 s scaled by 65536 is about 2.6e9, over the limit of
    // 2147483648, and gives 0, while 1.5 s gives 98304.
    if (!(scaled > -2147483648.0f && scaled < 2147483648.0f)) return 0;
    return static_cast<int32_t>(scaled);
}

// Feet to 1/256 ft: 2.5 becomes 640.
void readLocation(CStream& stream, int32_t (&location)[3])
{
    for (int32_t& axis : location) axis = readScaled(stream, 256.0f);
}

// The inverse of readLocation: 640 is written as 2.5. Dividing by 256 is exact in a double, but
// reading goes through a float, so exact return is assured only up to 2^24 units, which is 65536
// ft.
void writeLocation(CStream& stream, const int32_t (&location)[3])
{
    for (int32_t axis : location) stream.WriteDouble(axis / 256.0);
}

// These integers are already in the field's own unit and are taken unscaled.
void readRaw(CStream& stream, int32_t (&values)[3])
{
    for (int32_t& value : values) stream.ReadInt(value);
}

void readTexture(CStream& stream, CTextureRecord& texture)
{
    VRKStr name;
    stream.ReadString(name);
    texture.setName(name.getText());
}

void writeFloatItem(CStream& stream, uint32_t tag, const char* comment, float value)
{
    stream.WriteTag(tag, comment);
    stream.WriteFloat(value);
}

// AttachToPart passes its this pointer, a CVehicleLight*, as the argument, so the cast from void*
// must name that same class and not a derived one. Draw is virtual and picks the class's own
// drawing.
void hangDrawNow(void* light, void*) { static_cast<CVehicleLight*>(light)->Draw(); }

// A spot light draws after the opaque scene, in the view of the moment its
// part was drawn.
void hangDrawLast(void* light, void*)
{
    // With no hook installed the spot light is not drawn. The lambda captures nothing, which lets
    // it convert to the plain function pointer the hook takes; the light travels as the argument
    // and must still exist when the list is drawn.
    if (gVehicleLightSceneHooks.drawLast)
        gVehicleLightSceneHooks.drawLast([](void* argument) { static_cast<CVehicleLight*>(argument)->Draw(); }, light);
}

// Raises instead of returning null, so each Clone can fill the copy without a test. The caller
// owns it.
template <typename Light>
Light* newCopy(const char* message, const char* userMessage)
{
    auto* copy = new (std::nothrow) Light;
    if (!copy) VRK_RAISE(message, userMessage);
    return copy;
}

} // namespace

SVehicleLightSceneHooks gVehicleLightSceneHooks;

int32_t FindPurpose(const char* name)
{
    // strcmp may not be given a null pointer.
    if (!name) return kLightUnknown;
    for (int32_t k = 0; k < kLightPurposeCount; ++k)
        if (std::strcmp(name, kPurposeNames[k]) == 0) return k;
    return kLightUnknown;
}

const char* GetPurposeName(int32_t purpose)
{
    return purpose >= 0 && purpose < kLightPurposeCount ? kPurposeNames[purpose] : kPurposeNames[0];
}

// ---------------------------------------------------------------- CVehicleLight

CVehicleLight::CVehicleLight() = default;
CVehicleLight::~CVehicleLight() = default;

int CVehicleLight::Toggle()
{
    on = on == 1 ? 0 : 1;
    return on;
}

void CVehicleLight::SetPartName(const char* name) { copyName(partName, name); }
void CVehicleLight::SetAlternatePartName(const char* name) { copyName(alternatePartName, name); }

// Handles the items common to the lights. The derived classes try their own tags first and pass
// the rest here, and what is unknown here goes on to CStreamableObject.
int CVehicleLight::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'part': {
        VRKStr name;
        stream.ReadString(name);
        SetPartName(name.getText());
        return kTagHandled;
    }
    // 'floc' holds feet and 'loc_' raw 1/256 ft units. Both fill the same field, so the later one
    // in the stream wins; WriteTags writes only the first form. 'aflo' and 'aloc' pair up the same
    // way.
    case 'floc': readLocation(stream, location); return kTagHandled;
    case 'loc_': readRaw(stream, location); return kTagHandled;
    case 'aprt': {
        VRKStr name;
        stream.ReadString(name);
        SetAlternatePartName(name.getText());
        return kTagHandled;
    }
    case 'aflo': readLocation(stream, alternateLocation); return kTagHandled;
    case 'aloc': readRaw(stream, alternateLocation); return kTagHandled;
    case 'iten': stream.ReadInt(intensity); return kTagHandled;
    case 'purp': {
        VRKStr name;
        stream.ReadString(name);
        // An unmatched name becomes kLightUnknown, for which WriteTags writes no item.
        purpose = FindPurpose(name.getText());
        return kTagHandled;
    }
    default: return CStreamableObject::ReadTag(tag, stream);
    }
}

void CVehicleLight::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    // The light's items go only into an 'sveh' stream; any other gets just what the base class
    // writes.
    if (stream.GetStreamTag() != 'sveh') return;
    stream.WriteTag('part', "---- associated part name ----");
    stream.WriteString(VRKStr(partName));
    stream.WriteTag('floc', "---- part space location ----");
    writeLocation(stream, location);
    // The alternate location means something only with a part name, so without one neither is
    // written.
    if (alternatePartName[0] != '\0') {
        stream.WriteTag('aprt', "---- alternate assoc part name ----");
        stream.WriteString(VRKStr(alternatePartName));
        stream.WriteTag('aflo', "---- alternate part space location ----");
        writeLocation(stream, alternateLocation);
    }
    // An item left out on writing keeps the member's initial value on reading, so the value
    // skipped here must stay equal to that default.
    if (intensity != kFullIntensity) {
        stream.WriteTag('iten', "---- intensity (ii.ff) ----");
        stream.WriteInt(intensity);
    }
    if (purpose > kLightUnknown) {
        stream.WriteTag('purp', "-- Purpose (NAV|LAND) --");
        stream.WriteString(VRKStr(GetPurposeName(purpose)));
    }
}

// Copies settings and running state, the identity tag included, but not the vehicle, which each
// Clone sets to the new owner. A field added to CVehicleLight must be added here as well, or
// clones lose it.
void CVehicleLight::CopyFrom(const CVehicleLight& other)
{
    classTag = other.classTag;
    identityTag = other.identityTag;
    std::memcpy(location, other.location, sizeof location);
    std::memcpy(alternateLocation, other.alternateLocation, sizeof alternateLocation);
    std::memcpy(partName, other.partName, sizeof partName);
    std::memcpy(alternatePartName, other.alternatePartName, sizeof alternatePartName);
    phase = other.phase;
    on = other.on;
    intensity = other.intensity;
    useAlternate = other.useAlternate;
    purpose = other.purpose;
}

CVehicleLight* CVehicleLight::Clone(CVehicle* owner) const
{
    auto* copy = newCopy<CVehicleLight>("No memory for clone of CVehicleLight", gMsgInternalError);
    copy->CopyFrom(*this);
    copy->vehicle = owner;
    return copy;
}

// Called from Update on each frame the light is lit, so the choice between main and alternate part
// is made afresh each time.
void CVehicleLight::AttachToPart(void (*draw)(void* light, void* data))
{
    // Cleared first, so a light that was on its alternate part goes back to the main one once that
    // can be found.
    useAlternate = 0;
    CModelManagerInterface* models = vehicle ? vehicle->GetModelManager() : nullptr;
    if (!models) return;
    // A result above 0 counts as hung. Returning at once keeps the light from hanging on both
    // parts.
    if (models->AddPartCallback(VRKStr(partName), draw, this, nullptr) > 0) return;
    if (alternatePartName[0] != '\0' && models->AddPartCallback(VRKStr(alternatePartName), draw, this, nullptr) > 0)
        useAlternate = 1;
}

// ---------------------------------------------------------------- CRunningLight

CRunningLight::CRunningLight() { classTag = 'rlit'; }

int CRunningLight::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'tex1': readTexture(stream, firstTexture); return kTagHandled;
    case 'tex2': readTexture(stream, secondTexture); return kTagHandled;
    // Two numbers in seconds, on time and then off time, kept in 1/65536 s: 0.5 becomes 32768.
    case 'blnk':
        onTime = readScaled(stream, 65536.0f);
        offTime = readScaled(stream, 65536.0f);
        return kTagHandled;
    default: return CVehicleLight::ReadTag(tag, stream);
    }
}

void CRunningLight::WriteTags(CStream& stream)
{
    CVehicleLight::WriteTags(stream);
    if (stream.GetStreamTag() != 'sveh') return;
    stream.WriteTag('tex1', "---- texture 1 ----");
    stream.WriteString(VRKStr(firstTexture.name()));
    if (secondTexture.name()[0] != '\0') {
        stream.WriteTag('tex2', "---- texture 2 ----");
        stream.WriteString(VRKStr(secondTexture.name()));
    }
    // The same test as in Update: with either time at 0 the light does not blink, so no 'blnk'
    // item is needed to bring back its behaviour.
    if (onTime != 0 && offTime != 0) {
        stream.WriteTag('blnk', "---- on/off times (secs) ----");
        stream.WriteDouble(onTime / 65536.0);
        stream.WriteDouble(offTime / 65536.0);
    }
}

// Blinking adds up frame time and flips phase once the current stretch is exceeded. While the
// light is off neither moves, so it resumes where it stopped when switched on again.
void CRunningLight::Update()
{
    if (on != 1) return;
    // Also keeps the remainders below from dividing by zero. A light without both times keeps its
    // phase, which starts at 1, and so burns steadily.
    if (onTime != 0 && offTime != 0) {
        phaseTime += gFrameTime;
        if (phase == 1) {
            if (phaseTime > onTime) {
                phase = 0;
                // The overshoot carries into the next stretch to keep the rhythm: with onTime
                // 32768 and phaseTime 40000 the dark stretch starts at 7232. A very long frame
                // still flips phase only once, as the remainder drops whole periods.
                phaseTime %= onTime;
            }
        } else if (phaseTime > offTime) {
            phase = 1;
            phaseTime %= offTime;
        }
    }
    if (phase == 1 && vehicle) AttachToPart(&hangDrawNow);
}

// Phase time is copied too, so a clone goes on blinking in step with its original. CStrobeLight
// uses this as well, having no fields of its own.
void CRunningLight::CopyRunning(const CRunningLight& other)
{
    CopyFrom(other);
    firstTexture = other.firstTexture;
    secondTexture = other.secondTexture;
    phaseTime = other.phaseTime;
    textureSelect = other.textureSelect;
    onTime = other.onTime;
    offTime = other.offTime;
}

CVehicleLight* CRunningLight::Clone(CVehicle* owner) const
{
    auto* copy = newCopy<CRunningLight>("No memory to clone running light", gMsgOutOfMemory);
    copy->CopyRunning(*this);
    copy->vehicle = owner;
    return copy;
}

void CRunningLight::AddArtFiles(StringList& files) const
{
    // The second texture is optional, and empty names are not passed on.
    if (firstTexture.name()[0] != '\0') addArtFiles(firstTexture.name(), files);
    if (secondTexture.name()[0] != '\0') addArtFiles(secondTexture.name(), files);
}

// ---------------------------------------------------------------- CStrobeLight

CStrobeLight::CStrobeLight() { classTag = 'flsh'; }

// Follows the fixed edges and ignores onTime and offTime. A phase time of 10000 is dark, 15000 is
// lit, and from 32768 on the light stays dark until the cycle ends.
void CStrobeLight::Update()
{
    if (on != 1) return;
    phaseTime += gFrameTime;
    const double time = phaseTime;
    // The frame that reaches 131072 only restarts the clock, dropping any excess, and leaves phase
    // as the last frame set it. The first flash follows on the next update.
    if (phaseTime >= kStrobeCycle) phaseTime = 0;
    else if (time < kStrobeEdges[0]) phase = 1;
    else if (time < kStrobeEdges[1]) phase = 0;
    else if (time < kStrobeEdges[2]) phase = 1;
    else if (time < kStrobeEdges[3]) phase = 0;
    else if (time < kStrobeEdges[4]) phase = 1;
    else phase = 0;
    if (phase == 1 && vehicle) AttachToPart(&hangDrawNow);
}

CVehicleLight* CStrobeLight::Clone(CVehicle* owner) const
{
    auto* copy = newCopy<CStrobeLight>("No memory to clone running light", gMsgOutOfMemory);
    copy->CopyRunning(*this);
    copy->vehicle = owner;
    return copy;
}

// ---------------------------------------------------------------- CSpotLight

CSpotLight::CSpotLight()
{
    // The class tag selects the creator on reading. The texture names below stand unless a 'ctex'
    // or 'ltex' item replaces them.
    classTag = 'spot';
    coneTexture.setName("litefuzz.raw");
    lightTexture.setName("headlite.raw");
}

// Starts the working angles from the initial ones. This replaces a heading that a 'head' item set
// before the call.
int CSpotLight::EndRead()
{
    heading = initialHeading;
    pitch = initialPitch;
    return CVehicleLight::EndRead();
}

// These floats are stored as read, in feet, radians or radians per second, without the fixed-point
// scaling of the base class's locations.
int CSpotLight::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'rdus': stream.ReadFloat(radius); return kTagHandled;
    case 'ihed': stream.ReadFloat(initialHeading); return kTagHandled;
    case 'ipit': stream.ReadFloat(initialPitch); return kTagHandled;
    case 'hssp': stream.ReadFloat(spinSpeed); return kTagHandled;
    case 'clen': stream.ReadFloat(coneLength); return kTagHandled;
    case 'cnrm': stream.ReadFloat(coneRimRadius); return kTagHandled;
    case 'cnbr': stream.ReadFloat(coneBaseRadius); return kTagHandled;
    case 'ctex': readTexture(stream, coneTexture); return kTagHandled;
    case 'ltex': readTexture(stream, lightTexture); return kTagHandled;
    case 'head': stream.ReadFloat(heading); return kTagHandled;
    default: return CVehicleLight::ReadTag(tag, stream);
    }
}

void CSpotLight::WriteTags(CStream& stream)
{
    CVehicleLight::WriteTags(stream);
    if (stream.GetStreamTag() != 'sveh') return;
    // The radius is written even at 0. The numbers below are left out at 0, which is what their
    // members start with. The current heading and pitch are not written, only the initial ones.
    writeFloatItem(stream, 'rdus', "-- radius of light bitmap -- ", radius);
    if (initialHeading != 0.0f) writeFloatItem(stream, 'ihed', "-- initial heading (rads)", initialHeading);
    if (initialPitch != 0.0f) writeFloatItem(stream, 'ipit', "-- initial pitch (rads)", initialPitch);
    if (spinSpeed != 0.0f) writeFloatItem(stream, 'hssp', "--  heading spin speed (rads/sec)", spinSpeed);
    if (coneLength != 0.0f) writeFloatItem(stream, 'clen', "-- cone length (ft) ", coneLength);
    if (coneRimRadius != 0.0f) writeFloatItem(stream, 'cnrm', "-- cone rim radius (ft) ", coneRimRadius);
    if (coneBaseRadius != 0.0f) writeFloatItem(stream, 'cnbr', "-- cone base radius (ft) ", coneBaseRadius);
    stream.WriteTag('ctex', "-- cone texture ");
    stream.WriteString(VRKStr(coneTexture.name()));
    stream.WriteTag('ltex', "-- light texture ");
    stream.WriteString(VRKStr(lightTexture.name()));
}

void CSpotLight::Update()
{
    if (on != 1) return;
    // Frame time is in 1/65536 s, hence the division: 3.0 rad/s over a frame of 2048 turns the
    // light by 0.09375 rad. A speed of zero or below leaves the heading as it is.
    if (spinSpeed > 0.0f) heading += spinSpeed * static_cast<float>(gFrameTime) / 65536.0f;
    // No test of phase here, unlike the running and strobe lights: a spot light that is on hangs
    // its callback on every update.
    if (vehicle) AttachToPart(&hangDrawLast);
}

CVehicleLight* CSpotLight::Clone(CVehicle* owner) const
{
    auto* copy = newCopy<CSpotLight>("No memory to clone running light", gMsgOutOfMemory);
    // CopyFrom covers only the common fields; the rest are listed by hand, so a new CSpotLight
    // field needs its line here. The current heading and pitch go along with the initial ones, so
    // the clone points where the original does.
    copy->CopyFrom(*this);
    copy->radius = radius;
    copy->initialHeading = initialHeading;
    copy->heading = heading;
    copy->initialPitch = initialPitch;
    copy->pitch = pitch;
    copy->spinSpeed = spinSpeed;
    copy->coneLength = coneLength;
    copy->coneRimRadius = coneRimRadius;
    copy->coneBaseRadius = coneBaseRadius;
    copy->coneTexture = coneTexture;
    copy->lightTexture = lightTexture;
    copy->brightness = brightness;
    copy->vehicle = owner;
    return copy;
}

void CSpotLight::AddArtFiles(StringList& files) const
{
    // Both names are added without a test for empty ones, as the constructor gives each texture a
    // name.
    addArtFiles(coneTexture.name(), files);
    addArtFiles(lightTexture.name(), files);
}
