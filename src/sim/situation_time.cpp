// The situation's time, lighting and fog.
#include "sim/situation_time.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/crt_random.h"
#include "render/images/color_tables.h"
#include "render/pipeline/pipeline.h"
#include "render/video/renderer_library.h"
#include "render/images/texture_cache.h"
#include "scenery/objects/model_object.h"
#include "scenery/objects/world_globals.h"
#include "shell/startup/settings.h"
#include "sim/situation.h"

// Changes the situation's clock and then sets the scene's light, fog and airports again. A new
// mTime leads to UpdateLighting, which sets the brightness, the ambient light, the light vector
// and, when the brightness has changed, the fog colour; the airports are told their light state
// afterwards. A lightning flash replaces the ambient level that the fog colour reads until
// EndLightning clears it. Other subsystems are reached through this table, whose entries start
// null and are tested before a call.
SSituationLightHooks gSituationLightHooks;

namespace {

// The light's angles as the original single-precision constants give them:
// pi and pi/6 rounded to float.
constexpr double kSituationTimePi = 3.1415927410125732;
constexpr double kPiOver6 = 0.5235987901687622;

// The texture clock is a plain function without arguments, so it finds its situation through this
// pointer. It is not owned: call setSituationTextureClock(nullptr) before that situation is
// deleted, or the clock would read freed memory.
const CSituation* gClockSituation = nullptr;

uint32_t situationClock() { return gClockSituation ? static_cast<uint32_t>(gClockSituation->GetSituationClock()) : 0; }

// The whole seconds of a float step, and the step with its truncated milliseconds.
int32_t wholeSeconds(float seconds) { return static_cast<int32_t>(seconds); }

SDuration secondsDuration(float seconds)
{
    // Both parts are cut towards zero: 2.75 becomes 2 s and 750 ms, -1.5 becomes -1 s and -500 ms.
    // Anything finer than a millisecond is dropped.
    const int32_t whole = wholeSeconds(seconds);
    const int32_t millis = static_cast<int32_t>((seconds - static_cast<float>(whole)) * 1000.0f);
    return SDuration(0, 0, 0, 0, 0, whole, millis);
}

// (component x scale) >> 16 on a 64-bit product; the shift floors.
int32_t scaleFixed(int32_t component, int32_t scale)
{
    return static_cast<int32_t>((static_cast<int64_t>(component) * scale) >> 16);
}

} // namespace

void setSituationTextureClock(const CSituation* situation)
{
    gClockSituation = situation;
    setTextureClock(situation ? &situationClock : nullptr);
}

// ---------------------------------------------------------------- time

void CSituation::SetTimeOfDay(const CVRKTime& time)
{
    mTime = time;
    RefreshLight();
}

void CSituation::SetTimeFromSolar(const CVRKTime& time, double longitude)
{
    // 15 degrees of longitude to the hour; a date change is part of the sum.
    SDuration offset;
    // Longitude is in seconds of arc, 1296000 to the full circle. At 270 degrees (972000) the rest
    // is 324000, which divided by 15 and by 3600 gives 6 hours, so solar noon is stored as 18:00.
    offset.SetHours((1296000.0 - longitude) / 15.0 / 3600.0);
    mTime = time + offset;
    RefreshLight();
}

void CSituation::SetEditorNoon()
{
    CModelObject* user = asModelObject(gUserObject);
    if (!user) return;
    // A fresh CVRKTime, so the date in mTime is not carried over.
    CVRKTime noon;
    noon.SetTime(12, 0, 0, 0);
    SetTimeFromSolar(noon, user->GetPosition().longitude.value());
}

void CSituation::AdvanceTime(float seconds)
{
    const int32_t whole = wholeSeconds(seconds);
    mTime += secondsDuration(seconds);
    // Whole seconds come off the accumulator when it holds at least this step: at 1.25 with a step
    // of 1.25, 0.25 stays for later. A step larger than the accumulator leaves it alone, which
    // keeps it from going negative.
    if (!(seconds > mSecondAccumulator)) mSecondAccumulator -= static_cast<float>(whole);
    FinishTimeStep(whole);
}

// Takes the amount to go back as a positive number and, unlike AdvanceTime, does not touch
// mSecondAccumulator.
void CSituation::MoveTimeBack(float seconds)
{
    const int32_t whole = wholeSeconds(seconds);
    mTime -= secondsDuration(seconds);
    FinishTimeStep(whole);
}

void CSituation::FinishTimeStep(int32_t wholeSeconds)
{
    // Must be read before UpdateLighting, which writes mDayPhase. The airport test at the end
    // works on whole minutes: 930 s is 15 minutes and passes, 600 s is 10 and does not.
    const int32_t previousPhase = mDayPhase;
    UpdateLighting();
    if (previousPhase == 1 && mDayPhase != 1)
        SetAirportLightState(1);
    else if (previousPhase != 1 && mDayPhase == 1)
        SetAirportLightState(0);
    // Any step under a minute, and every whole multiple of 15 minutes.
    if ((wholeSeconds / 60) % 15 == 0) UpdateAirports();
}

void CSituation::GetElapsedTimes(SDuration& total, SDuration& day, SDuration& night) const
{
    total = mTotalTime;
    day = mDayTime;
    night = mNightTime;
}

// Clears the three counters and leaves the situation's time as it is.
void CSituation::ResetElapsedTimes()
{
    mTotalTime.Clear();
    mDayTime.Clear();
    mNightTime.Clear();
}

// ---------------------------------------------------------------- light

void CSituation::RefreshLight()
{
    // Has to run first: it writes the mDayPhase from which the airport light state is chosen.
    UpdateLighting();
    SetAirportLightState(mDayPhase != 1 ? 1 : 0);
    UpdateAirports();
}

void CSituation::UpdateLighting()
{
    if (gSituationLightHooks.skySetJulianDate) gSituationLightHooks.skySetJulianDate(mTime.GetJulianDay());
    // Kept for the comparison at the end, so that the fog colour is worked out again only when the
    // brightness has changed.
    const float previousBrightness = mBrightness;
    mDayPhase = 1;
    mLightingValid = 1;
    mBrightness = 1.0f;
    // A 16.16 fixed-point factor, 65536 being one.
    int32_t scale = 65536;
    void* sceneWeather = GetService(ESituationService::kSceneWeather);
    if (gSituationLightHooks.overcastAbove && gSituationLightHooks.overcastAbove(sceneWeather)) {
        mBrightness *= 0.75f;
        // Gives 49152, three quarters, in step with the brightness. The product 65536 x 49152 does
        // not fit in 32 bits, so it is formed in 64.
        scale = static_cast<int32_t>((static_cast<int64_t>(scale) * 0xC000) >> 16);
    } else {
        const double proximity =
            gSituationLightHooks.cloudProximity ? gSituationLightHooks.cloudProximity(sceneWeather) : 0.0;
        // A proximity of 0.4 gives a brightness of 0.9. The light vector keeps its full scale in
        // this branch.
        if (proximity < 1.0) mBrightness = static_cast<float>(mBrightness * (1.0 - 0.25 * proximity));
    }
    // Must come before UpdateFogColour below, which reads the ambient level set here.
    SetAmbientLevel(mBrightness);

    int32_t light[3];
    if (mDayPhase == 3) {
        light[0] = 0;
        light[1] = -0xFFFF;
        light[2] = 0;
    } else {
        // Light falling at 30 degrees towards +z: (0, -32768, 56755).
        light[0] = static_cast<int32_t>(-65536.0 * std::sin(kSituationTimePi) * std::cos(kPiOver6));
        light[1] = static_cast<int32_t>(-65536.0 * std::sin(kPiOver6));
        light[2] = static_cast<int32_t>(-65536.0 * std::cos(kPiOver6) * std::cos(kSituationTimePi));
    }
    // Under an overcast the vector (0, -32768, 56755) becomes (0, -24576, 42566).
    SetLightVector(scaleFixed(light[0], scale), scaleFixed(light[1], scale), scaleFixed(light[2], scale));
    if (mBrightness != previousBrightness) UpdateFogColour();
    mSkyState[0] = 0;
}

void CSituation::SetAmbientLevel(float level)
{
    mAmbientLevel = level;
    // Levels 0.1 .. 1.0 light the scene from 0.1 to 0.5 of full.
    const double shade = 0.1 + (level - 0.1) / (1.0 - 0.1) * (0.5 - 0.1);
    // A level of 0.75 gives a shade of about 0.389 and passes 25485; a level of 1.0 passes 32767.
    setAmbientLight(static_cast<int32_t>(shade * 65535.0));
}

// The ordinary level is kept during a flash, so EndLightning has nothing to restore.
float CSituation::GetAmbientLevel() const { return mLightningActive ? mLightningLevel : mAmbientLevel; }

// Keeps two forms of the light: the vector as given, for the renderer and GetLightVector, and a
// unit direction whose pitch is held at or above kMinimumLightPitch.
void CSituation::SetLightVector(int32_t x, int32_t y, int32_t z)
{
    setLightVector(x, y, z);
    mLightVector[0] = x;
    mLightVector[1] = y;
    mLightVector[2] = z;
    SVector direction(x, y, z);
    SPolarVector polar(direction);
    // A zero vector has no direction, and the division by its length below would fail.
    if (polar.range <= 0.0) {
        mLightDirection = SVector();
        return;
    }
    // Light from nearer the horizon would leave the terrain's slopes unlit.
    if (polar.pitch < kMinimumLightPitch) {
        polar.pitch = kMinimumLightPitch;
        direction.SetFromPolar(polar);
    }
    mLightDirection = direction / direction.Length();
}

void CSituation::GetLightVector(int32_t& x, int32_t& y, int32_t& z) const
{
    x = mLightVector[0];
    y = mLightVector[1];
    z = mLightVector[2];
}

// ---------------------------------------------------------------- fog

void CSituation::SetFogColourIndex(int32_t index)
{
    mFogColourIndex = index;
    rendererSetFogColorIndex(index);
}

void CSituation::UpdateFogColour()
{
    double level = GetAmbientLevel();
    // At or below 0.1 the fraction is 0 and the fog is black. A level of 0.75 gives 0.722 x 0.9,
    // or 0.65 of each fog constant.
    if (level < 0.1) level = 0.1;
    const double fraction = (level - 0.1) / (1.0 - 0.1);
    const int red = static_cast<int>(fogConstantR * fraction * 0.9);
    const int green = static_cast<int>(fogConstantG * fraction * 0.9);
    const int blue = static_cast<int>(fogConstantB * fraction * 0.9);
    mFogColour = red << 16 | green << 8 | blue;
    // An active renderer library takes the colour directly. Otherwise the fog and pixel colour
    // tables must be built again for it.
    if (rendererIsActive()) {
        rendererSetFogColor(red, green, blue);
        return;
    }
    setColorRGB(red, green, blue);
    buildFogTable(findNearestColor(red, green, blue, 10, 245));
    buildPixelColorTables();
}

// ---------------------------------------------------------------- lightning

void CSituation::StartLightning(const SPosition& position, float level, bool withThunder)
{
    // The flag and the level must be set before UpdateFogColour, which reads them through
    // GetAmbientLevel.
    mLightningActive = 1;
    mLightningPosition = position;
    mLightningLevel = level;
    UpdateFogColour();
    if (!withThunder || !gSituationLightHooks.soundReady || !gSituationLightHooks.soundReady()) return;
    CWorldObject* view = gCameraObject;
    if (!view || !gSituationLightHooks.playSound) return;
    const SVector offset = position.VectorFrom(view->GetPosition());
    const double distance = SPolarVector(offset).range;
    if (distance > kThunderRange) return;
    // The gestalt test guards the cast: a view object that is no model counts as outside.
    const bool interior =
        view->TestGestalt(kGestaltModelObject) && static_cast<CModelObject*>(view)->IsInteriorView();
    char name[16];
    // Picks one of three recordings, from light1i.wav to light3i.wav inside or light1e.wav to
    // light3e.wav outside.
    std::snprintf(name, sizeof name, interior ? "light%1di.wav" : "light%1de.wav", 1 + platform::crtRand() % 3);
    // Heard from 100 ft towards the flash, at the listener's height.
    SPosition at = view->GetPosition();
    // Shortens the offset to 100 ft. At distance 0 there is no direction and the division must be
    // skipped.
    if (distance > 0.0) at = at.OffsetBy(offset * (100.0 / distance));
    at.altitude = view->GetPosition().altitude;
    // The level falls from 1.5 at the flash to 0.5 at the limit; at 60760 ft, half way, it is 1.0
    // and the value after it 15.19.
    gSituationLightHooks.playSound(name, at, 1.5 - distance / kThunderRange, distance / 4000.0, 4);
}

void CSituation::EndLightning()
{
    // Cleared first, so that the fog colour goes back to mAmbientLevel.
    mLightningActive = 0;
    UpdateFogColour();
}

bool CSituation::GetLightning(SPosition& out) const
{
    // Written even when no flash is active; the result says whether the position is current.
    out = mLightningPosition;
    return mLightningActive != 0;
}

// ---------------------------------------------------------------- airports

void CSituation::SetAirportLightState(int32_t state)
{
    // Stored first because UpdateAirports passes this member on to the airports.
    mAirportLightState = state;
    UpdateAirports();
}

void CSituation::UpdateAirports()
{
    if (!gSituationLightHooks.updateAirport) return;
    CWorldObjectIter walk(mAirports);
    while (CWorldObject* airport = walk.next()) gSituationLightHooks.updateAirport(airport, mAirportLightState);
}

void CSituation::SetAirportState(const char* identifier, int32_t a, int32_t b)
{
    if (!identifier || !gSituationLightHooks.airportIdentifier) return;
    CWorldObjectIter walk(mAirports);
    while (CWorldObject* airport = walk.next()) {
        const char* id = gSituationLightHooks.airportIdentifier(airport);
        // The match is exact, including case, and the walk ends at the first airport that fits.
        if (!id || std::strcmp(id, identifier) != 0) continue;
        if (gSituationLightHooks.setAirportState) gSituationLightHooks.setAirportState(airport, a, b);
        return;
    }
}
