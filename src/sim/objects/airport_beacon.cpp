/*
 * Turns an airport beacon's light part and paints its lenses as flashes that depend on distance
 * and angle. Initialize loads the model and PrepareParts ties the light part to DrawLenses;
 * Animate then advances the angle, and the part's callback checks IsShowing, picks the textures of
 * the sequence and sends each through gBeaconLensHook, normally to drawLens. The weather data held
 * by the beacon decides whether the lenses show by day. The creators for beacons and windsocks and
 * the weather helpers for airport objects are here too.
 */
#include "sim/objects/airport_beacon.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "foundation/errors/vrk_exception.h"
#include "foundation/objects/type_registry.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/string_list.h"
#include "globe/globe.h"
#include "platform/assertion.h"
#include "render/mrgl/mrgl.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/view_transform.h"
#include "render/video/frame_bridge.h"
#include "scenery/airports/airport.h"
#include "scenery/airports/runway_lights.h"
#include "scenery/navigation/nav_data_manager.h"
#include "scenery/objects/model_services.h"
#include "scenery/objects/world_globals.h"
#include "sim/body/object_weather_base.h"
#include "sim/body/simulation_hooks.h"
#include "sim/objects/windsock.h"

namespace {

const VRKStr kLightPart("light");
constexpr char kBeaconModel[] = "beach.arm";

// Where a lens sits on the light part: pitched up a little (910/65536 of a
// turn), 3 ft up and 5 ft forward (1/256 ft).
constexpr int32_t kLensPitch = 910;
constexpr int32_t kLensUp = 768;
constexpr int32_t kLensForward = 1280;
constexpr int kLensSlot = 9970;
constexpr uint32_t kLensFlags = 227;
// Without a globe the visibility is ten miles.
constexpr double kDefaultVisibilityFeet = 52800.0;

CStreamableObject* createBeacon()
{
    auto* made = new (std::nothrow) CAirportBeacon;
    if (!made) VRK_RAISE("No memory for airport beacon.", gMsgInternalError);
    return made;
}

CStreamableObject* createWindsock()
{
    auto* made = new (std::nothrow) CWindsock;
    if (!made) VRK_RAISE("No memory for wind sock.", gMsgInternalError);
    return made;
}

void lensPartCallback(void* object, void*) { static_cast<CAirportBeacon*>(object)->DrawLenses(); }

double visibilityFeet()
{
    return CGlobe::sFullFogDistance > 0 ? CGlobe::sFullFogDistance / 256.0 : kDefaultVisibilityFeet;
}

// One lens: a square across the lens axis, facing the eye when the lens
// does, lit by how straight it looks at the eye.
void drawLens(const char* texture, int32_t turn)
{
    // The turn goes on first, so that the tilt and the 5 ft offset swing round the vertical axis
    // with it. Both matrices must come off at the end, or the next lens would be turned on top of
    // this one.
    pushMatrix(0, 0, turn, 0, 0, 0);
    pushMatrix(kLensPitch, 0, 0, 0, kLensUp, kLensForward);
    setBlendMode(1);
    const SIntVector origin = transformToView({0, 0, 0});
    const SIntVector tip = transformToView({0, 0, 65536});
    const double ax = tip.x - origin.x, ay = tip.y - origin.y, az = tip.z - origin.z;
    const double length = std::sqrt(ax * ax + ay * ay + az * az);
    // The axis points at the eye when it runs against the line of sight.
    const double toward = length > 0.0 ? -(ax * origin.x + ay * origin.y + az * origin.z) /
            (length * std::max(1.0, std::sqrt(double(origin.x) * origin.x + double(origin.y) * origin.y +
                                        double(origin.z) * origin.z)))
                                       : 0.0;
    // An axis of (0, 0, -65536) at an origin of (0, 0, 5000) runs straight back at the eye, so
    // toward is 1. The floor of 1.0 under the distance avoids a division by zero for a lens at the
    // eye itself.
    const SLensFlash flash = lensFlash(origin.z, toward, visibilityFeet());
    const SProjection projection = currentProjection();
    if (flash.size > 0 && projection.halfWidth > 0) {
        // The half-width grows with the depth to hold the projected size in pixels. The product
        // needs 64 bits: size 3 at a depth of 256000 already gives about 50 billion. The cap is
        // applied before narrowing to 32 bits.
        const int64_t half = static_cast<int64_t>(flash.size) * origin.z * 65536 / projection.halfWidth;
        const int32_t w = static_cast<int32_t>(std::min<int64_t>(half, 1 << 24));
        static constexpr int32_t kTexel[4][2] = {{8, 248}, {248, 248}, {248, 8}, {8, 8}};
        const int32_t corner[4][2] = {{-w, -w}, {w, -w}, {w, w}, {-w, w}};
        // Six header words, then three for each corner: its vertex slot and two texel coordinates
        // in 16.16.
        int32_t facet[6 + 12] = {MRGL_FACET_TMAP, 4, 0, 0, 0, 0};
        for (int k = 0; k < 4; ++k) {
            setVertex(kLensSlot + k, {corner[k][0], corner[k][1], 0});
            facet[6 + 3 * k] = kLensSlot + k;
            facet[7 + 3 * k] = kTexel[k][0] << 16;
            facet[8 + 3 * k] = kTexel[k][1] << 16;
        }
        selectRunwayTexture(texture);
        setTranslucency(flash.brightness);
        drawTexturedFacetWithFlags(facet, kLensFlags, 0);
        setTranslucency(32768);
    }
    setBlendMode(0);
    popMatrix();
    popMatrix();
}

} // namespace

void (*gBeaconLensHook)(const char* texture, int32_t turn) = &drawLens;

void registerAirportObjectTypes()
{
    setTypeCreator('wobj', 'becn', &createBeacon);
    setTypeCreator('wobj', 'wdsk', &createWindsock);
}

CObjectWeatherBase* createAirportObjectWeather(const SPosition& position)
{
    return gSimulationHooks.createWeatherData ? gSimulationHooks.createWeatherData(position) : nullptr;
}

void deleteAirportObjectWeather(CObjectWeatherBase*& weather)
{
    // The hook takes the data out of the weather before it is deleted. Clearing the caller's
    // pointer makes a second call do nothing.
    if (!weather) return;
    if (gSimulationHooks.removeWeatherData) gSimulationHooks.removeWeatherData(weather);
    delete weather;
    weather = nullptr;
}

// Brightness is the squared cosine, dimmed linearly with distance to a floor of one fifth, reached
// at 80 percent of the visibility. At 2000 ft (depth 512000), with toward 0.5 and a visibility of
// 52800 ft, the factor is about 0.962, the brightness about 15760 and the size 3.
SLensFlash lensFlash(int32_t depth, double toward, double visibilityFeet)
{
    SLensFlash flash;
    // The negated test also turns away a cosine that is not a number.
    if (!(toward > 0.0) || depth <= 0) return flash;
    const double factor = std::max(0.2, 1.0 - depth / (visibilityFeet * 256.0));
    flash.brightness = static_cast<int32_t>(std::min(1.0, toward * toward) * factor * 65535.0);
    // Sizes in pixels by distance: 1000, 3000, 5280 and 52800 ft.
    if (depth < 256000)
        flash.size = 4;
    else if (depth < 768000)
        flash.size = 3;
    else if (depth < 1351680)
        flash.size = 2;
    else if (depth < 13516800)
        flash.size = 1;
    return flash;
}

// Entries past the returned count are left untouched, so a caller may read only that many.
int lensTextures(int32_t sequence, const char* textures[3])
{
    static constexpr const char* kWhite = "whtlite.raw";
    static constexpr const char* kGreen = "grnlite.raw";
    static constexpr const char* kYellow = "ylwlite.raw";
    switch (sequence) {
    case 2:
        textures[0] = kWhite, textures[1] = kGreen;
        return 2;
    case 3:
        textures[0] = kWhite, textures[1] = kYellow;
        return 2;
    case 4:
        textures[0] = kWhite, textures[1] = kGreen, textures[2] = kYellow;
        return 3;
    case 6:
        textures[0] = textures[1] = kYellow;
        return 2;
    case 7:
        textures[0] = textures[1] = kGreen;
        return 2;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------- beacon

CAirportBeacon::CAirportBeacon()
{
    mType = 'becn';
    SetGestalt(kAirportObjectGestalt);
}

CAirportBeacon::~CAirportBeacon() { deleteAirportObjectWeather(mWeather); }

int CAirportBeacon::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'lens':
        stream.ReadInt(mLensSequence);
        return kTagHandled;
    case 'turn':
        stream.ReadInt(mTurnRate);
        return kTagHandled;
    default:
        return CModelObject::ReadTag(tag, stream);
    }
}

void CAirportBeacon::WriteTags(CStream& stream)
{
    CModelObject::WriteTags(stream);
    const uint32_t kind = stream.GetStreamTag().getCode();
    if (kind != kSituationStream && kind != 'edtr') return;
    stream.WriteTag('lens', "--- lens color sequence --");
    stream.WriteInt(mLensSequence);
    // Reading a file without this tag leaves the default rate, so the default need not be written.
    if (mTurnRate != kDefaultTurnRate) {
        stream.WriteTag('turn', "--- turn rate (65536 / secs_per_rev) --");
        stream.WriteInt(mTurnRate);
    }
}

CWorldObject* CAirportBeacon::Clone() const
{
    auto* copy = static_cast<CAirportBeacon*>(createBeacon());
    // Only the model part is assigned whole. The weather data is left out on purpose, since each
    // beacon deletes its own; the copy gets some in Initialize.
    static_cast<CModelObject&>(*copy) = *this;
    copy->mLensSequence = mLensSequence;
    copy->mTurnRate = mTurnRate;
    copy->mAngle = mAngle;
    // The copy's model is a copy too: its light part gets the copy's lenses.
    if (mLightAttached) copy->PrepareParts();
    return copy;
}

void CAirportBeacon::PrepareParts()
{
    if (!mModelManager) return;
    // The callback is registered with this beacon's address, so every beacon has to register with
    // its own model.
    const int parts = mModelManager->AddPartCallback(kLightPart, &lensPartCallback, this, nullptr);
    // A loaded model without the part is a broken model file.
    if (parts == 0) platform::assertionFailed("light != NULL", __FILE__, __LINE__);
    mLightAttached = parts > 0;
}

void CAirportBeacon::Animate()
{
    // The turn rate is 1/65536 of a turn per second, the frame time 16.16 s.
    const int64_t step = (static_cast<int64_t>(mTurnRate) * std::max(gRenderFrameTime, 0)) >> 16;
    mAngle = static_cast<uint16_t>(mAngle + step);
    if (mModelManager && mLightAttached) mModelManager->SetPartAngles(kLightPart, 0, mAngle, 0);
}

void CAirportBeacon::Initialize()
{
    if (!mModelManager && gModelPartFactory.createArticModelManager) {
        CModelManagerInterface* manager = gModelPartFactory.createArticModelManager();
        // A data folder without the model keeps a beacon that turns and
        // draws nothing: its scenery still loads.
        try {
            if (manager) manager->AddLevelOfDetail(kBeaconModel, 0, 0);
        } catch (const VRK_BasicException&) {
            delete manager;
            manager = nullptr;
        }
        if (manager && !manager->HoldsModel()) {
            delete manager;
            manager = nullptr;
        }
        // The manager is kept only once it holds a model. PrepareParts comes after the assignment
        // because it works on mModelManager.
        mModelManager = manager;
        if (mModelManager) PrepareParts();
    }
    if (!mWeather) mWeather = createAirportObjectWeather(mPosition);
    CModelObject::Initialize();
}

void CAirportBeacon::AddFiles(StringList& files)
{
    files.add(new VRKStr("models\\beach.arm"));
    CModelObject::AddFiles(files);
}

bool CAirportBeacon::IsShowing() const
{
    if (!isDayLighting()) return true;
    // Without weather data the lenses stay dark by day.
    return mWeather && mWeather->IsOvercastAbove(mPosition);
}

void CAirportBeacon::DrawLenses()
{
    if (!IsShowing()) return;
    setVertex(0, {0, 0, 0});
    const char* textures[3] = {};
    const int count = lensTextures(mLensSequence, textures);
    // Two lenses stand at 0 and 32768, three at 0, 21845 and 43690.
    for (int k = 0; k < count; ++k) gBeaconLensHook(textures[k], k * 65536 / count);
}

void CAirportBeacon::SetLensFromAirport()
{
    if (!gNavDataManager) return;
    double distance = -1.0;
    CAirport* airport = gNavDataManager->FindNearestAirport(mPosition, distance, 0);
    if (!airport) return;
    // Type 7 becomes the white and green pair, where sequence 7 itself would give two green
    // lenses. The airport found is the caller's to delete.
    mLensSequence = airport->mBeaconLens == 7 ? 2 : airport->mBeaconLens;
    delete airport;
}
