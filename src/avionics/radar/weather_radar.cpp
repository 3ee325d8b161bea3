/*
 * Simulates a weather radar whose beam swings to and fro and paints one ray of echoes per step
 * into a sweep buffer that persists between calls. Update runs the timers and calls Sweep, which
 * moves the beam, draws the rays and then rebuilds a separate overlay of texts, rings and track
 * line. Blit lays the overlay over the sweep picture, applies brightness and blinking, and may add
 * a navaid map on top. Both buffers are sized by SetDisplaySize through ResetSettings, and the
 * warm-up time decides what a ray may show. Knob methods and get/set messages change the shared
 * settings that the next sweep reads.
 */
#include "avionics/radar/weather_radar.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "avionics/glass/frame_copy.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/math/transform.h"
#include "foundation/math/units.h"
#include "foundation/objects/event_message.h"
#include "foundation/streams/tagged_stream.h"
#include "globe/globe.h"
#include "render/draw2d/bit_font.h"
#include "shell/startup/global_fonts.h"
#include "sim/situation.h"
#include "sim/vehicle/vehicle.h"
#include "sky/weather/weather.h"
#include "systems/controls/control_support.h"

namespace {

// Transform angles are whole units of pi / 32768.
constexpr double kRadarAngleUnitsPerRadian = 10430.378350469766;
// The antenna stabilises pitch within this many degrees.
constexpr double kRadarStabilisation = 15.0;
// Reflectivity a ray may spend before the rest of it is shadowed.
constexpr double kRadarRayEnergy = 35.0;
// Ground clutter: a return with this chance (out of 32768) within this
// many feet under the terrain.
constexpr int32_t kRadarClutterChance = 4095;
constexpr double kRadarClutterDepth = 1000.0;
// The warm-up fill and the test arcs.
constexpr uint32_t kRadarWarmUpColour = 0xC9DAFF;
// Warm-up seconds during which the first fill spreads outwards; DrawRay then blanks the picture
// until kWeatherShown.
constexpr double kRadarWarmUpFill = 60.0;
// Warm-up seconds over which Blit raises the brightness from nothing.
constexpr double kRadarFadeIn = 15.0;
// Present-weather bits that make a report other than clear.
constexpr uint32_t kRadarPrecipitationBits = 0x3000;
// Bits 14 to 19. With the two bits of the mask above, these are the eight bits
// radarPrecipitationShare ranks.
constexpr uint32_t kRadarFrozenBits = 0xFC000;
// Text cells.
constexpr int32_t kRadarCellWidth = 5;
constexpr int32_t kRadarGlyphRows = 7;

// 5 x 7 glyphs, one byte a row, bit 4 the left pixel: A-Z, 0-9, '+', '-',
// '~' (a degree ring), ' ', and '@', '#', '$', the tail, body and nose of
// the aircraft seen from the side in the profile view.
constexpr uint8_t kRadarGlyphs[43][kRadarGlyphRows] = {
    {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}, // A
    {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}, // B
    {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}, // C
    {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}, // D
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}, // E
    {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}, // F
    {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}, // G
    {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}, // H
    {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}, // I
    {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}, // J
    {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}, // K
    {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}, // L
    {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}, // M
    {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}, // N
    {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}, // O
    {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}, // P
    {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}, // Q
    {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}, // R
    {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}, // S
    {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}, // T
    {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}, // U
    {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}, // V
    {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}, // W
    {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}, // X
    {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}, // Y
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}, // Z
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, // 0
    {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}, // 1
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, // 2
    {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}, // 3
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, // 4
    {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}, // 5
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, // 6
    {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}, // 7
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, // 8
    {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}, // 9
    {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00}, // +
    {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}, // -
    {0x0C, 0x12, 0x12, 0x0C, 0x00, 0x00, 0x00}, // ~ degree ring
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, // space
    {0x00, 0x10, 0x18, 0x1F, 0x0F, 0x00, 0x00}, // @ tail
    {0x00, 0x00, 0x00, 0x1F, 0x1F, 0x00, 0x00}, // # body
    {0x00, 0x00, 0x00, 0x1E, 0x1C, 0x00, 0x00}, // $ nose
};

// The glyph of a character; null for one the font does not have.
const uint8_t* radarGlyph(char c)
{
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'Z') return kRadarGlyphs[c - 'A'];
    // Digits follow the 26 letters in the table, so '7' is entry 33. A change to the order of the
    // table must be matched here and in the cases below.
    if (c >= '0' && c <= '9') return kRadarGlyphs[26 + (c - '0')];
    switch (c) {
    case '+': return kRadarGlyphs[36];
    case '-': return kRadarGlyphs[37];
    case '~': return kRadarGlyphs[38];
    case ' ': return kRadarGlyphs[39];
    case '@': return kRadarGlyphs[40];
    case '#': return kRadarGlyphs[41];
    case '$': return kRadarGlyphs[42];
    default: return nullptr;
    }
}

// floor rounds down for negative numbers too, so -0.25 gives 0.75. That keeps the lattice hash,
// and the table index made from it, from going negative.
double noiseFraction(double x) { return x - std::floor(x); }

// The lattice hash of one axis.
int32_t noiseLatticeHash(double i) { return static_cast<int32_t>(noiseFraction(i * 0.6180339) * 173.0); }

// Two parabolas that meet at 0.5 and are flat at 0 and 1, so neighbouring noise cells join without
// a crease. For example 0.25 becomes 0.125.
double noiseEase(double f) { return f <= 0.5 ? 2.0 * f * f : 1.0 - 2.0 * (1.0 - f) * (1.0 - f); }

// The share of a present-weather word's precipitation.
double radarPrecipitationShare(uint32_t word)
{
    // The tests run by weight, not by bit order: the first match wins, and a word with none of
    // these bits keeps 0.01.
    double v = 0.01;
    if (word & 0x2000) v = 0.5;
    else if (word & 0x1000) v = 0.25;
    else if (word & (0x10000 | 0x20000)) v = 0.2;
    else if (word & 0x80000) v = 0.15;
    else if (word & 0x40000) v = 0.1;
    else if (word & 0x4000) v = 0.05;
    else if (word & 0x8000) v = 0.02;
    // The low bits weaken the share, again with the first match winning: 0x2000 together with 0x4
    // gives 0.5 / 4 = 0.125.
    if (word & 0x8) v /= 2.0;
    else if (word & 0x4) v /= 4.0;
    else if (word & 0x2) v /= 8.0;
    return v;
}

bool isClearForRadar(const CWeatherStatus& report)
{
    if (report.cloudLayerCount > 0) return false;
    // The count is held to the array's size, so a count too large cannot lead the loop past its
    // end.
    const int32_t words = std::clamp(report.presentWeatherCount, 0, static_cast<int32_t>(kMaxPresentWeatherWords));
    for (int32_t i = 0; i < words; ++i) {
        if (report.presentWeather[i] & (kRadarPrecipitationBits | kRadarFrozenBits)) return false;
    }
    return true;
}

// A tilt or azimuth set by message may be any whole number of degrees: the
// angle is taken within one turn before it becomes transform units.
int32_t transformAngleUnits(double radians)
{
    // Converting a NaN or an infinity to an integer is undefined, so such an angle counts as 0.
    if (!std::isfinite(radians)) return 0;
    // remainder yields -pi to pi, which keeps the result within 32768 units either way. An angle
    // of 270 degrees becomes -90, or -16384 units.
    return static_cast<int32_t>(std::remainder(radians, 2.0 * kPi) * kRadarAngleUnitsPerRadian);
}

// Pitch within the stabilisation's reach becomes level; beyond it only the
// excess remains.
double stabilisedRadarPitch(double degrees)
{
    // The excess starts from zero at the limit, so there is no jump: 10 gives 0, 20 gives 5 and
    // -20 gives -5.
    if (degrees > kRadarStabilisation) return degrees - kRadarStabilisation;
    if (degrees < -kRadarStabilisation) return degrees + kRadarStabilisation;
    return 0.0;
}

uint32_t radarSeedFromClock()
{
    return static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

} // namespace

CWeatherRadar::CWeatherRadar()
    : CDependent(STag('wrdr'))
    , random(radarSeedFromClock())
{
    unitId = STag('wrdr');
    hardwareType = HW::OTHER;
    // This call also runs ResetSettings, which fills the settings, buffers and noise table. The
    // table draws on random, which the initialiser list has seeded by now.
    SetDisplaySize(100, 100);
}

CWeatherRadar::~CWeatherRadar() = default;

CWeatherRadar& CWeatherRadar::operator=(const CWeatherRadar& other)
{
    // The subsystem part and the settings; the buffers are the copy's own,
    // its weather registration too.
    CDependent::operator=(other);
    // Must come before the lines below: a change of size runs ResetSettings, which would put mode
    // back to kOn.
    SetDisplaySize(other.width, other.height);
    mode = other.mode;
    noText = other.noText;
    return *this;
}

// The caller receives an object made with new and has to see to its release.
CSubsystem* CWeatherRadar::Clone()
{
    auto* copy = new CWeatherRadar;
    *copy = *this;
    return copy;
}

int CWeatherRadar::ReadTag(STag tag, CStream& stream)
{
    if (tag.getCode() != 'mode') return CDependent::ReadTag(tag, stream);
    // Starts from the present mode, so the mode stands if the read leaves value untouched. SetMode
    // then refuses a stored number outside its range, and the tag counts as handled either way.
    int32_t value = mode;
    stream.ReadInt(value);
    SetMode(value);
    return kTagHandled;
}

void CWeatherRadar::WriteTags(CStream& stream)
{
    CDependent::WriteTags(stream);
    stream.WriteTag('mode', "-- Radar Mode --");
    stream.WriteInt(mode);
}

// ---------------------------------------------------------------- settings

void CWeatherRadar::SetDisplaySize(int32_t newWidth, int32_t newHeight)
{
    // An unchanged size returns at once and keeps the picture. Any real change goes through
    // ResetSettings and loses mode, range, gain, tilt and warm-up as well as the picture.
    if (newWidth == width && newHeight == height) return;
    // A size of zero leaves the buffers empty, which Update, DrawOverlay and Blit test for before
    // touching a pixel.
    width = std::max(newWidth, 0);
    height = std::max(newHeight, 0);
    ResetSettings();
}

void CWeatherRadar::ResetSettings()
{
    // Indexed by the result of LevelOf, from no echo to the strongest. Blit recognises entry 4 by
    // its colour when it blinks.
    static constexpr uint32_t kLevels[5] = {0x000000, 0x5ECE5E, 0xFFFF00, 0xFF0000, 0xBF80BF};
    std::copy(std::begin(kLevels), std::end(kLevels), levelColours);
    textColour = 0x8080FF;
    cursorColour = 0xFFFF80;
    sweepWidth = 100;
    // The left end of a 100-degree sweep, which matches the rightward direction set next.
    azimuth = -50.0;
    sweepDirection = 1;
    ringDots = 20;
    centreDots = 10;
    profileHalfAngle = 30;
    tilt = 0.0;
    sweepRate = 25;
    mode = kOn;
    alert = navMap = profile = mapFlag = 0;
    brightness = 255;
    gain = 50;
    range = 40;
    testRange = 80;
    rings = 4;
    noiseFreeze = 0.0;
    track = 0.0;
    savedTilt = 0.0;
    warmUp = 0.0;
    // Past the 15 seconds for which the track line shows, so it starts hidden.
    trackTimer = 16.0;
    // noText belongs to the display that links the radar, not to the
    // settings: a size change by that display keeps its texts off.
    pixelCount = width * height;
    // ScreenPoint uses these halves, so they have to be renewed with every new size.
    halfWidth = width / 2;
    halfHeight = height / 2;
    sweepBuffer.assign(static_cast<size_t>(pixelCount), 0);
    // DrawMapOverlay builds the map surface again when it next needs one.
    map.reset();
    overlayBuffer.assign(static_cast<size_t>(pixelCount), kTransparent);
    FillNoiseTable();
    ClearBuffers();
}

// Keeps the top 15 bits of a 32-bit draw, 0 to 32767, the range that the clutter chance and the
// noise table are scaled for.
int32_t CWeatherRadar::NextRandom() { return static_cast<int32_t>(random() >> 17); }

// The table is refilled at once, so equal seeds give equal noise fields. Clutter draws then carry
// on from the same generator.
void CWeatherRadar::SetRandomSeed(uint32_t seed)
{
    random.seed(seed);
    FillNoiseTable();
}

void CWeatherRadar::FillNoiseTable()
{
    // Spreads the draws over -0.5 to 0.5, which SampleReflectivity relies on when it turns noise
    // into a factor.
    for (double& value : noiseTable) value = NextRandom() / 32767.0 - 0.5;
}

void CWeatherRadar::ClearBuffers() { std::fill(sweepBuffer.begin(), sweepBuffer.end(), 0u); }

void CWeatherRadar::ClearOverlay() { std::fill(overlayBuffer.begin(), overlayBuffer.end(), kTransparent); }

// Leaves mode, tilt, gain and the warm-up time as they are; callers that want those changed do it
// themselves.
void CWeatherRadar::Reset()
{
    sweepDirection = 1;
    azimuth = -50.0;
    alert = navMap = profile = mapFlag = 0;
    range = 40;
    ClearBuffers();
}

// A refused value leaves the mode as it was. Unlike ModeUp and ModeDown, this does not clear the
// sweep picture.
bool CWeatherRadar::SetMode(int32_t value)
{
    if (!CheckOnce(value >= kOff && value <= kOnPlain, "mode >= 0 && mode <= 4", ZAV_SOURCE_FILE, __LINE__)) {
        return false;
    }
    mode = value;
    return true;
}

bool CWeatherRadar::SetRange(int32_t value)
{
    if (!CheckOnce(value >= kMinRange && value <= kMaxRange, "range >= 1 && range <= 240", ZAV_SOURCE_FILE,
                   __LINE__)) {
        return false;
    }
    range = value;
    return true;
}

void CWeatherRadar::SetCombinedMode(int32_t setting)
{
    // One number stands for a mode together with the map, alert and noise-freeze settings. A
    // number outside 0 to 7 changes nothing, while an accepted one first clears the three settings
    // so that each case sets just what it needs.
    if (setting < 0 || setting > 7) return;
    mapFlag = 0;
    alert = 0;
    noiseFreeze = 0.0;
    switch (setting) {
    case 0:
    case 1:
    case 2: mode = setting; break;
    case 4: mode = kOn; mapFlag = 1; break;
    // A freeze of 1 multiplies the noise by zero in SampleReflectivity, which leaves echoes
    // smooth.
    case 6: mode = kOn; alert = 1; noiseFreeze = 1.0; break;
    case 7: mode = kOn; noiseFreeze = 1.0; break;
    default: mode = kOn; break; // 3 and 5
    }
}

bool CWeatherRadar::GetCombinedMode(int32_t& setting)
{
    switch (mode) {
    case kOff:
    case kStandby:
    case kTest: setting = mode; return true;
    case kOn:
        if (mapFlag) setting = 4;
        else if (alert) setting = noiseFreeze != 0.0 ? 6 : 5;
        else setting = noiseFreeze != 0.0 ? 7 : 3;
        return true;
    // Such a mode is folded back into kOn with a matching freeze. The answer is still false, so a
    // setting comes back from the next call and not from this one.
    case 5:
    case 6:
    case 7:
        noiseFreeze = mode == 5 ? 0.0 : 1.0;
        mode = kOn;
        mapFlag = 0;
        return false;
    default: return false;
    }
}

int CWeatherRadar::ReceiveMessage(int32_t id, int32_t group, EventMessage* message)
{
    // A null message, another kind of message or one addressed elsewhere goes to the base class.
    if ((id != 'getd' && id != 'setd') || !(message && isAddressedTo(*this, group, *message))) {
        return CDependent::ReceiveMessage(id, group, message);
    }
    const int32_t datum = message->GetUser(EventMessage::DATATAG);
    if (id == 'getd') {
        int32_t setting = 0;
        switch (datum) {
        // Tags ending in a dot carry the same setting as a fraction of its scale: 240 for range,
        // 30 for tilt, 100 for gain. A range of 120 is answered as 0.5.
        case 'rnge': message->SetInt(GetDisplayRange(), this); break;
        case 'rng.': message->SetReal(GetDisplayRange() / 240.0, this); break;
        case 'tilt': message->SetReal(tilt, this); break;
        case 'tlt.': message->SetReal(tilt / 30.0, this); break;
        case 'gain': message->SetInt(gain, this); break;
        case 'gai.': message->SetReal(gain / 100.0, this); break;
        case 'mode': message->SetInt(mode, this); break;
        case 'mod+':
            // When there is no combined setting to give, the message is left without an answer
            // from here.
            if (GetCombinedMode(setting)) message->SetInt(setting, this);
            break;
        // An unknown tag is answered with 0 on a read, but passed on to the base class on a write.
        default: message->SetInt(0, this); break;
        }
        return 1;
    }
    int32_t number = 0;
    double real = 0.0;
    switch (datum) {
    case 'rnge':
        // The message counts as handled even if it holds no integer or SetRange refuses the value.
        if (message->GetInt(number)) SetRange(number);
        return 1;
    case 'rng.':
        if (message->GetReal(real)) {
            // A value that no whole range can come from is refused like an
            // out-of-range one.
            const bool usable = std::isfinite(real) && real * 240.0 > -1.0e9 && real * 240.0 < 1.0e9;
            // 0.5 becomes 120. The limits above keep the product within 32 bits before the cast,
            // and 0 stands in for an unusable value because SetRange refuses it.
            SetRange(usable ? static_cast<int32_t>(real * 240.0) : 0);
        }
        return 1;
    case 'tilt':
        if (message->GetInt(number)) tilt = number;
        return 1;
    case 'tlt.':
        if (message->GetReal(real) && std::isfinite(real)) tilt = real * 30.0;
        return 1;
    case 'gain':
        if (message->GetInt(number)) gain = number;
        return 1;
    case 'gai.':
        // With the value below 1.0e7 the product stays below 1.0e9, which fits a 32-bit integer.
        if (message->GetReal(real) && std::isfinite(real) && std::fabs(real) < 1.0e7) {
            gain = static_cast<int32_t>(real * 100.0);
        }
        return 1;
    case 'mode':
        if (message->GetInt(number)) SetMode(number);
        return 1;
    case 'mod+':
        if (message->GetInt(number)) SetCombinedMode(number);
        return 1;
    default: return CDependent::ReceiveMessage(id, group, message);
    }
}

// ---------------------------------------------------------------- controls

void CWeatherRadar::ModeUp()
{
    switch (mode) {
    case kOff:
        // Leaving off clears the old picture and starts the warm-up afresh.
        Reset();
        mode = kStandby;
        warmUp = 0.0;
        break;
    case kStandby: mode = kTest; break;
    case kTest: mode = kOn; break;
    case kOn: mode = kOnPlain; break;
    default: break;
    }
}

void CWeatherRadar::ModeDown()
{
    switch (mode) {
    case kStandby:
        // DrawRay paints nothing in off or standby, so the old echoes would stay in the buffer if
        // they were not cleared here. The step from test to standby clears for the same reason.
        ClearBuffers();
        mode = kOff;
        break;
    case kTest:
        ClearBuffers();
        mode = kStandby;
        break;
    case kOn:
        // ToggleProfile does nothing in test mode, so the profile view has to be left here.
        profile = 0;
        mode = kTest;
        break;
    case kOnPlain: mode = kOn; break;
    default: break;
    }
}

void CWeatherRadar::RangeUp()
{
    if (!IsOperating() || mode == kTest) return;
    // The steps are 20, 40, 80, 160 and 240, and the ends hold. SetRange also admits values
    // between them; a range of 60, for example, matches no case here or in RangeDown and stays.
    switch (range) {
    case 20: range = 40; break;
    case 40: range = 80; break;
    case 80: range = 160; break;
    case 160: range = 240; break;
    default: break;
    }
}

void CWeatherRadar::RangeDown()
{
    if (!IsOperating() || mode == kTest) return;
    switch (range) {
    case 240: range = 160; break;
    case 160: range = 80; break;
    case 80: range = 40; break;
    case 40: range = 20; break;
    default: break;
    }
}

void CWeatherRadar::TiltUp()
{
    // In the profile view the beam itself sweeps the tilt, so the knob is ignored there.
    if (profile) return;
    // The limit is half the profile half-angle: 15 degrees with the default of 30.
    tilt = std::min(tilt + 1.0, profileHalfAngle / 2.0);
}

void CWeatherRadar::TiltDown()
{
    if (profile) return;
    tilt = std::max(tilt - 1.0, -profileHalfAngle / 2.0);
}

void CWeatherRadar::TrackLeft()
{
    if (!IsOperating() || mode != kOn || profile) return;
    // Held within half the sweep width, 50 degrees by default. Setting the timer to 0 shows the
    // track line for another 15 seconds, even if the limit stopped the move.
    track = std::max(track - 1.0, -sweepWidth / 2.0);
    trackTimer = 0.0;
}

void CWeatherRadar::TrackRight()
{
    if (!IsOperating() || mode != kOn || profile) return;
    track = std::min(track + 1.0, sweepWidth / 2.0);
    trackTimer = 0.0;
}

void CWeatherRadar::ToggleAlert()
{
    if (IsOperating()) alert = !alert;
}

void CWeatherRadar::ToggleMap()
{
    if (IsOperating()) mapFlag = !mapFlag;
}

void CWeatherRadar::ToggleNavMap()
{
    if (IsOperating()) navMap = !navMap;
}

void CWeatherRadar::ToggleProfile()
{
    if (!IsOperating() || (mode != kOn && mode != kOnPlain)) return;
    ClearBuffers();
    // 15 is the first value at which the track line is hidden.
    trackTimer = 15.0;
    profile = !profile;
    // The profile sweep overwrites tilt on each step, so the pilot's setting is kept aside and put
    // back on leaving.
    if (profile) savedTilt = tilt;
    else tilt = savedTilt;
}

void CWeatherRadar::BrightnessUp()
{
    brightness = std::min(brightness + 8, 255);
    if (brightness < 17) brightness = 25;
}

void CWeatherRadar::BrightnessDown()
{
    // The step that reaches 31 still shows it; the next one rests at 25.
    brightness = brightness < 33 ? 25 : brightness - 8;
}

// ---------------------------------------------------------------- sweep

void CWeatherRadar::Update(double dt)
{
    if (!IsActive()) {
        // Power off holds the warm-up at its start and shows nothing.
        warmUp = 0.0;
        trackTimer = 16.0;
        Reset();
        ClearOverlay();
        return;
    }
    // Written as a negated test so that a NaN time step is turned away along with a negative one.
    if (sweepBuffer.empty() || !(dt >= 0.0)) return;
    warmUp += dt;
    trackTimer += dt;
    Sweep(dt);
}

void CWeatherRadar::Sweep(double dt)
{
    // The beam moves half a pixel's share of the sweep per step: 100 degrees over a width of 100
    // gives 0.5 degree.
    const double step = profile ? profileHalfAngle * 2.0 / (2.0 * height) : sweepWidth / (2.0 * width);
    // Degrees to cover in this call. At a rate of 25 and a dt of 0.1 that is 2.5 degrees, or five
    // steps of 0.5.
    const double turn = sweepRate * dt;
    if (step > 0.0 && turn > 0.0) {
        // At most one full sweep a call, however long the step.
        const double limit = (profile ? profileHalfAngle * 4.0 : sweepWidth * 2.0) / step + 1.0;
        for (int32_t n = 0; n * step < turn && n < limit; ++n) {
            AdvanceBeam(step);
            DrawRay();
        }
    }
    // The overlay is rebuilt once per call, after the rays, even when the beam did not move.
    DrawOverlay();
}

void CWeatherRadar::AdvanceBeam(double step)
{
    // The reference makes the profile view sweep tilt itself, while the plan view sweeps azimuth.
    double& angle = profile ? tilt : azimuth;
    const double limit = profile ? profileHalfAngle : sweepWidth / 2.0;
    angle += step * sweepDirection;
    // The beam may pass its limit by one step before it turns: with steps of 0.5 it reaches 50.5,
    // reverses, and the next step brings it back to 50.
    if (std::fabs(angle) > limit) sweepDirection = -sweepDirection;
}

// x and y are written even when the point lies off the display; DrawLabel depends on that.
bool CWeatherRadar::ScreenPoint(double angle, double distance, int32_t& x, int32_t& y) const
{
    const double R = GetDisplayRange();
    const double a = angle * kRadiansPerDegree;
    if (profile) {
        // Profile rays start at the middle of the left edge, and a positive angle points down the
        // screen.
        const double L = distance * width * 0.85 / R;
        x = static_cast<int32_t>(std::cos(a) * L);
        y = static_cast<int32_t>(halfHeight + std::sin(a) * L);
    } else {
        // Plan rays start at the middle of the bottom edge, and full range reaches 85 percent of
        // the height. On a 100 x 100 display a point straight ahead at full range lands at (50,
        // 15).
        const double L = distance * height * 0.85 / R;
        x = static_cast<int32_t>(halfWidth + std::sin(a) * L);
        y = static_cast<int32_t>(height - std::cos(a) * L);
    }
    // The last column and the last row count as outside.
    return x >= 0 && x <= width - 2 && y >= 0 && y <= height - 2;
}

void CWeatherRadar::PlotRangePoint(double angle, double distance, std::vector<uint32_t>& buffer, uint32_t colour)
{
    int32_t x = 0;
    int32_t y = 0;
    // Points off the display are dropped here, so callers can step past an edge freely. The buffer
    // must be one of width x height pixels.
    if (!ScreenPoint(angle, distance, x, y)) return;
    buffer[static_cast<size_t>(y) * width + x] = colour;
}

int32_t CWeatherRadar::LevelOf(double q)
{
    if (q < 0.05) return 0;
    if (q < 0.25) return 1;
    if (q < 0.5) return 2;
    if (q < 0.75) return 3;
    return 4;
}

void CWeatherRadar::DrawRay()
{
    if (mode == kOff || mode == kStandby) return;
    const double R = GetDisplayRange();
    // ScreenPoint draws positive angles downwards in the profile view, so the tilt is negated to
    // put an upward beam in the upper half.
    const double a = profile ? -tilt : azimuth;
    // Full range covers 0.85 of the height or width, so one step moves less than a pixel and
    // leaves no gaps along the ray.
    const double rayStep = (profile && mode != kTest) ? R / width : R / height;
    // A step of zero would never reach the end of the ray, and a NaN fails this test too.
    if (!(rayStep > 0.0)) return;
    if (mode == kTest) {
        if (warmUp < kWeatherShown) return;
        // Four bands of equal width lie between a quarter and five eighths of the range. At a
        // range of 80 they start at 20 and are 7.5 wide, ending at 27.5, 35, 42.5 and 50; from
        // there out the level stays 0.
        const double band = (0.625 * R - R / 4.0) / 4.0;
        for (double d = R / 4.0; d <= R; d += rayStep) {
            int32_t level = 0;
            for (int32_t k = 1; k <= 4 && level == 0; ++k) {
                if (d < R / 4.0 + k * band) level = k;
            }
            PlotRangePoint(a, d, sweepBuffer, levelColours[level]);
        }
        return;
    }
    if (warmUp < kRadarWarmUpFill) {
        // The fill reaches further out as warm-up goes on: at 30 of the 60 seconds and a range of
        // 40 it ends at 10 + 0.5 * 30 = 25.
        const double end = R / 4.0 + (warmUp / kRadarWarmUpFill) * (R - R / 4.0);
        for (double d = R / 4.0; d <= end; d += rayStep) PlotRangePoint(a, d, sweepBuffer, kRadarWarmUpColour);
        return;
    }
    if (warmUp < kWeatherShown) {
        // Each passing ray paints black over the fill, so the display is wiped before weather
        // appears.
        for (double d = R / 4.0; d <= R; d += rayStep) PlotRangePoint(a, d, sweepBuffer, 0);
        return;
    }
    if (owner) DrawSampledBeam(a, R, rayStep);
}

void CWeatherRadar::DrawSampledBeam(double angle, double R, double rayStep)
{
    if (!GetLocalWeather(status)) return;
    // A copy, which the loop below moves outwards along the beam.
    SPosition at = owner->GetPosition();
    const SVector& angles = owner->GetAngles(); // pitch, heading, bank (radians)
    // Only pitch is stabilised; bank and heading go into the attitude unchanged.
    const double pitch = stabilisedRadarPitch(angles.x / kRadiansPerDegree) * kRadiansPerDegree;
    STransform attitude;
    attitude.Build(transformAngleUnits(pitch), transformAngleUnits(angles.z), transformAngleUnits(angles.y), 0, 0, 0, true);
    STransform beam;
    beam.Build(transformAngleUnits(-tilt * kRadiansPerDegree), 0, transformAngleUnits(azimuth * kRadiansPerDegree), 0, 0, 0, true);
    STransform both;
    // The beam's tilt and azimuth are relative to the aircraft, so they are combined with its
    // attitude to give a direction in the world.
    beam.Multiply(both, attitude);
    SVector ahead;
    both.RotateVector(ahead, SVector(0.0, 0.0, (R - R / 16.0) * 60.0));
    const SPosition end = at.OffsetBy(ahead);
    const double steps = 10.0 / height;
    const double dLat = (end.latitude - at.latitude) * steps;
    // The wrapped difference takes the short way round when the beam crosses the 180 degree
    // meridian.
    const double dLon = SLongitude::WrapDifference(end.longitude.value() - at.longitude.value()) * steps;
    const double dAlt = (end.altitude - at.altitude) * steps;

    double energy = kRadarRayEnergy;
    // Sampling starts at a sixteenth of the range, which leaves the area next to the aircraft
    // unpainted.
    double d = R / 16.0;
    for (; d < R; d += rayStep) {
        // energy is passed by reference and carries over from sample to sample, so heavy weather
        // near the aircraft hides what lies behind it.
        const double q = SampleReflectivity(status, at, energy);
        PlotRangePoint(angle, d, sweepBuffer, levelColours[LevelOf(q)]);
        // Latitude is in arc seconds: 324000 is 90 degrees, so the march stops at a pole.
        at.latitude = std::clamp(at.latitude + dLat, -324000.0, 324000.0);
        at.longitude = at.longitude.value() + dLon;
        at.altitude += dAlt;
    }
    // One more black point just past the last sample closes the ray.
    PlotRangePoint(angle, d, sweepBuffer, 0);
}

bool CWeatherRadar::GetLocalWeather(CWeatherStatus& out)
{
    if (!owner || !gWeather) return false;
    if (!weatherData || registeredWith != gWeather) {
        // A new weather holds none of the old one's observations.
        weatherData.reset();
        // The radar keeps ownership and hands the weather a plain pointer. registeredWith
        // remembers which weather that was, so registration happens once for each.
        weatherData = std::make_unique<CObjectWeatherData>();
        gWeather->AddObjectWeatherData(owner->GetPosition(), weatherData.get());
        registeredWith = gWeather;
    }
    weatherData->UpdatePosition(owner->GetPosition());
    // Position and stale mark are both set before the read, so that the status is asked for afresh
    // where the owner now is.
    weatherData->statusStale = 1;
    out = weatherData->GetWeatherStatus(owner->GetPosition());
    return true;
}

double CWeatherRadar::SampleReflectivity(const CWeatherStatus& report, const SPosition& at, double& energy)
{
    double q = 0.0;
    if (energy <= 0.0) return q;
    // Without a globe the ground lies so deep that no sample is taken to be under it.
    const double ground = gGlobe ? gGlobe->GetElevation(at) : -1.0e9;
    if (ground > at.altitude) {
        // About one sample in eight just under the terrain returns 0.1, which LevelOf shows as
        // level 1. Samples below ground spend no energy.
        if (ground - at.altitude < kRadarClutterDepth && NextRandom() < kRadarClutterChance) q = 0.1;
        return q;
    }
    if (isClearForRadar(report)) return q;
    bool inCloud = false;
    const int32_t layers = std::clamp(report.cloudLayerCount, 0, static_cast<int32_t>(MAX_CLOUD_LAYERS));
    for (int32_t i = 0; i < layers; ++i) {
        const double base = report.cloudLayers[i].base;
        // True at any height below the layer's top, including under its base, so precipitation
        // also returns an echo beneath the cloud.
        if (at.altitude < base + 3000.0) inCloud = true;
        // Each layer adds half a sine wave centred 1500 feet above its base: 1 at the centre,
        // about 0.71 at 750 feet from it, and 0 from 1500 feet on. Overlapping layers add up.
        const double m = std::min(std::fabs(base + 1500.0 - at.altitude), 1500.0);
        q += std::sin((1.0 - m / 1500.0) * kPi / 2.0);
    }
    if (inCloud) {
        const int32_t words =
            std::clamp(report.presentWeatherCount, 0, static_cast<int32_t>(kMaxPresentWeatherWords));
        for (int32_t i = 0; i < words; ++i) q += 0.4 * radarPrecipitationShare(report.presentWeather[i]);
    }
    if (q > 0.0) {
        // An arc minute of latitude is taken as 6076 feet, so an arc second is about 0.101
        // thousand feet. All three noise axes then share one unit.
        constexpr double kThousandsOfFeetPerArcSecond = 6076.0 * 60.0 / 3600.0 / 1000.0;
        const double n = ValueNoise(at.longitude.value() * kThousandsOfFeetPerArcSecond, at.altitude / 1000.0,
                                    at.latitude * kThousandsOfFeetPerArcSecond) *
                         (1.0 - noiseFreeze);
        // Noise of -0.5 to 0.5 becomes a factor of 0.1 to 0.6. With the noise frozen the factor is
        // 0.35, so the centre of a single dry layer gives 0.35 and shows as level 2.
        q = ((n + 0.5) * 0.5 + 0.1) * q;
        // At 0.35 a sample, the ray's 35 units last for 100 samples.
        energy -= q;
    }
    return q;
}

double CWeatherRadar::ValueNoise(double x, double y, double z) const
{
    // Infinite or NaN coordinates have no lattice cell and would make the integer hash undefined.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return 0.0;
    const double ix = std::floor(x), iy = std::floor(y), iz = std::floor(z);
    const double sx = noiseEase(x - ix), sy = noiseEase(y - iy), sz = noiseEase(z - iz);
    auto corner = [&](int dx, int dy, int dz) {
        // Each axis gives 0 to 172, so the sum cannot be negative and the modulo is a valid index.
        // A corner shared by two cells hashes alike from both, which keeps the field continuous.
        const int32_t h = noiseLatticeHash(ix + dx) + noiseLatticeHash(iy + dy) + noiseLatticeHash(iz + dz);
        return noiseTable[h % kNoiseTableSize];
    };
    auto lerp = [](double a, double b, double t) { return a + (b - a) * t; };
    const double x00 = lerp(corner(0, 0, 0), corner(1, 0, 0), sx);
    const double x10 = lerp(corner(0, 1, 0), corner(1, 1, 0), sx);
    const double x01 = lerp(corner(0, 0, 1), corner(1, 0, 1), sx);
    const double x11 = lerp(corner(0, 1, 1), corner(1, 1, 1), sx);
    // Blends the eight corners along x, then y, then z, so the result stays within the table's
    // -0.5 to 0.5.
    return lerp(lerp(x00, x10, sy), lerp(x01, x11, sy), sz);
}

// ---------------------------------------------------------------- overlay

void CWeatherRadar::DrawOverlay()
{
    // Cleared before the test for off, so the texts of the previous mode do not linger.
    ClearOverlay();
    if (mode == kOff || overlayBuffer.empty()) return;
    const bool warmedUp = warmUp > kControlsReady;
    // The test texts appear regardless of noText and of the warm-up.
    if (mode == kTest) {
        DrawText(5, height - 35, "TEST", textColour);
        DrawText(5, 7, "STAB OFF", textColour);
    } else if (warmedUp && !noText) {
        DrawText(5, height - 14, navMap ? "NAV" : "   ", textColour);
        DrawText(5, height - 21, alert ? "WXA" : "WX ", textColour);
        if (mapFlag) DrawText(5, height - 28, "MAP", textColour);
        if (mode == kStandby) DrawText(5, height - 7, "SBY", textColour);
        char text[32];
        if (!profile) {
            const char* side = tilt > 0.0 ? "UP" : tilt < 0.0 ? "DN" : "  ";
            // The '~' selects the degree ring glyph, so a tilt of 5 reads UP, 5 and a ring. The
            // cast drops any fraction.
            std::snprintf(text, sizeof text, "%s %2d%c", side, std::abs(static_cast<int32_t>(tilt)), '~');
            DrawText(width - 35, 7, text, textColour);
        }
        if ((mode == kOn && trackTimer < 15.0) || profile) {
            std::snprintf(text, sizeof text, "%c", track < 0.0 ? 'L' : track > 0.0 ? 'R' : ' ');
            DrawText(5, 7, text, textColour);
            std::snprintf(text, sizeof text, "%d", std::abs(static_cast<int32_t>(track)));
            DrawText(15, 7, text, cursorColour);
        }
        if (profile) {
            DrawText(5, 0, "PROFILE", textColour);
            DrawText(0, halfHeight - 6, "@#$", cursorColour);
        }
    }

    const double R = GetDisplayRange();
    if (rings > 0) {
        // Rings run from the outermost inwards. With a range of 40, 4 rings and 20 dots they lie
        // at 40, 30, 20 and 10 and have 20, 15, 10 and 5 intervals, so the inner dots are not
        // crowded.
        double r = R;
        int32_t dots = ringDots;
        const double span = profile ? profileHalfAngle * 2.0 : sweepWidth;
        for (int32_t ring = 0; ring < rings && dots > 0; ++ring) {
            const double spacing = span / dots;
            for (int32_t i = 0; i <= dots; ++i) PlotRangePoint(-span / 2.0 + i * spacing, r, overlayBuffer, textColour);
            if (!noText) {
                char label[16];
                std::snprintf(label, sizeof label, "%-3d", static_cast<int32_t>(r));
                // The label stands one dot spacing beyond the ring's last dot.
                DrawLabel(-span / 2.0 + (dots + 1) * spacing, r, label, textColour);
            }
            dots -= ringDots / rings;
            r -= static_cast<int32_t>(R / rings);
        }
        if (centreDots > 0) {
            // Dots on the centre line run from the innermost ring outwards: 10, 13 and so on to 37
            // for a range of 40.
            const double step = (R - R / rings) / centreDots;
            for (int32_t i = 0; i < centreDots; ++i) PlotRangePoint(0.0, R / rings + i * step, overlayBuffer, textColour);
        }
    }
    if (mode == kOn && trackTimer < 15.0 && !profile && warmedUp && height > 0) {
        for (double d = R / 16.0; d <= R; d += R / height) PlotRangePoint(-track, d, overlayBuffer, cursorColour);
    }
}

void CWeatherRadar::DrawLabel(double angle, double distance, const char* text, uint32_t colour)
{
    int32_t x = 0;
    int32_t y = 0;
    // The result is ignored on purpose: a label whose point lies off the display is pulled back
    // inside by the clamps below.
    ScreenPoint(angle, distance, x, y);
    y -= 3;
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    // The lower limit is applied last, so a display narrower than the label starts it at 0. The
    // length includes padding spaces, so range labels reserve three cells whatever their digits.
    x = std::max(std::min(x, width - kRadarCellWidth * length), 0);
    y = std::max(std::min(y, height - kRadarGlyphRows), 0);
    DrawText(x, y, text, colour);
}

void CWeatherRadar::DrawText(int32_t x, int32_t y, const char* text, uint32_t colour)
{
    std::string shown(text);
    const size_t last = shown.find_last_not_of(' ');
    // Trailing spaces are cut, and a text of spaces alone becomes empty and draws nothing.
    shown.erase(last == std::string::npos ? 0 : last + 1);
    size_t i = 0;
    while (i < shown.size() && shown[i] == ' ') ++i;
    // i keeps counting from the start of the text, so skipped leading spaces and unknown
    // characters still take up their cells.
    for (; i < shown.size(); ++i) {
        const uint8_t* glyph = radarGlyph(shown[i]);
        if (!glyph) continue;
        const int32_t left = x + static_cast<int32_t>(i) * kRadarCellWidth;
        for (int32_t row = 0; row < kRadarGlyphRows; ++row) {
            const int32_t py = y + row;
            if (py < 0 || py >= height) continue;
            for (int32_t column = 0; column < kRadarCellWidth; ++column) {
                const int32_t px = left + column;
                if (px < 0 || px >= width) continue;
                const bool ink = (glyph[row] >> (kRadarCellWidth - 1 - column)) & 1;
                // Pixels without ink get 0 and not kTransparent, so each character stands on a
                // black cell instead of mixing with the echoes behind it.
                overlayBuffer[static_cast<size_t>(py) * width + px] = ink ? colour : 0u;
            }
        }
    }
}

// ---------------------------------------------------------------- picture

void CWeatherRadar::Blit(int32_t x, int32_t y) const
{
    if (sweepBuffer.empty() || overlayBuffer.empty()) return;
    int32_t b = brightness;
    // The brightness rises along a quarter sine: at 7.5 seconds a setting of 255 gives 180.
    if (warmUp < kRadarFadeIn) b = static_cast<int32_t>(brightness * std::sin(warmUp / kRadarFadeIn * kPi / 2.0));
    bool blinkOff = false;
    if (mode != kTest && alert && gSituation) {
        CVRKTime now;
        gSituation->GetTimeOfDay(now);
        // Odd seconds of the simulated clock are the dark ones, so the blink follows that clock
        // and not the frame rate.
        blinkOff = (now.sec & 1) != 0;
    }
    copyPictureToFrame(x, y, width, height, [&](int32_t sx, int32_t sy) {
        const size_t at = static_cast<size_t>(sy) * width + sx;
        uint32_t pixel = overlayBuffer[at];
        // The sweep shows through wherever the overlay has nothing.
        if (pixel == kTransparent) pixel = sweepBuffer[at];
        // The strongest returns blink once a second.
        if (blinkOff && pixel == levelColours[4]) pixel = levelColours[0];
        return dimmedColour(pixel, b);
    });
    if (navMap && !profile && mode == kOn && owner) DrawMapOverlay(x, y);
}

void CWeatherRadar::DrawMapOverlay(int32_t x, int32_t y) const
{
    if (!hasFrameBuffer() || width <= 0 || height <= 0) return;
    if (!map) {
        // Built on first use and kept. ResetSettings drops it, so a new display size starts with a
        // new surface.
        map = std::make_unique<CNavaidVectorSurface>();
        map->Initialize();
        map->SetMonochromeColor(255, 255, 255);
        map->SetNormalFont(gSmallFont);
        map->SetHighlightFont(gSmallFont);
    }
    map->flags = kMapFlags;
    map->SetRadius(static_cast<float>(height));
    map->SetCenter(owner->GetPosition());
    map->SetRange(static_cast<float>(GetDisplayRange()));
    map->SetCenterAtBottom();
    double heading = std::fmod(owner->GetAngles().y, 2.0 * kPi);
    // fmod keeps the sign of its argument, so a negative heading is brought up into 0 to 2 pi.
    if (heading < 0.0) heading += 2.0 * kPi;
    map->SetRotation(static_cast<float>(heading));
    const int32_t left = gFrameBuffer.xMin;
    const int32_t top = gFrameBuffer.yMin;
    // The clip limits are inclusive, hence the + 1. The surface starts at the clip corner, so that
    // corner is taken off x and y in the draw call below.
    const CDrawSurface window(left, top, gFrameBuffer.xMax - left + 1, gFrameBuffer.yMax - top + 1);
    // The map's labels may reach past the engine's clip window.
    CBitFont* font = gSmallFont;
    if (font) font->clip = 1;
    CDrawSurface::setFont(font);
    map->DrawInRect(x - left, y - top, width, height, &window);
    if (font) font->clip = 0;
}
