/*
 * Draws a pole and one of four sock shapes, turned and chosen by the wind at the object's
 * position. Initialize loads the models and gets the weather data, Animate turns the wind into a
 * direction and a range, and DrawModel uses the last pair stored. Without weather data both values
 * stay as they are.
 */
#include "sim/objects/windsock.h"

#include <cmath>
#include <string_view>

#include "foundation/errors/vrk_exception.h"
#include "foundation/text/string_list.h"
#include "render/pipeline/engine_vertex.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/view_transform.h"
#include "scenery/objects/model_services.h"
#include "sim/body/object_weather_base.h"
#include "sim/objects/airport_beacon.h"

const char* const CWindsock::kModelTags[kModelCount] = {"pole", "sck1", "sck2", "sck3", "sck4"};
const char* const CWindsock::kModelFiles[kModelCount] = {
    "wind00h.bin", "wind01h.bin", "wind02h.bin", "wind03h.bin", "wind04h.bin"};

namespace {

// The sock hangs 12 ft up the pole (1/256 ft).
constexpr int32_t kSockHeight = 3072;
// Wind speed steps between the four sock shapes, in the weather's units.
constexpr double kRangeStep = 5.0;

CModelManagerInterface* loadSockModel(const char* fileName)
{
    if (!gModelPartFactory.createModelManager) return nullptr;
    CModelManagerInterface* manager = gModelPartFactory.createModelManager();
    if (!manager) return nullptr;
    try {
        manager->AddLevelOfDetail(fileName, 0, 0);
    } catch (const VRK_BasicException&) {
        // A missing model leaves that shape out; the rest still draws.
        delete manager;
        return nullptr;
    }
    if (manager->HoldsModel()) return manager;
    delete manager;
    return nullptr;
}

} // namespace

CWindsock::CWindsock()
{
    mType = 'wdsk';
    SetGestalt(kAirportObjectGestalt);
}

CWindsock::~CWindsock()
{
    deleteAirportObjectWeather(mWeather);
    for (CModelManagerInterface*& model : mModels) {
        delete model;
        model = nullptr;
    }
}

CWorldObject* CWindsock::Clone() const
{
    auto* copy = new CWindsock;
    // Only the base part is assigned, so the copy's mWeather stays null until its own Initialize.
    // Sharing that pointer or the models would have two destructors delete the same object.
    static_cast<CModelObject&>(*copy) = *this;
    copy->mDirection = mDirection;
    copy->mRange = mRange;
    for (int i = 0; i < kModelCount; ++i) copy->mModels[i] = mModels[i] ? mModels[i]->Clone() : nullptr;
    return copy;
}

void CWindsock::Initialize()
{
    CModelObject::Initialize();
    // Filled slots are kept, so a repeated call does not leak the models already held.
    for (int i = 0; i < kModelCount; ++i)
        if (!mModels[i]) mModels[i] = loadSockModel(kModelFiles[i]);
    if (!mWeather) mWeather = createAirportObjectWeather(mPosition);
}

void CWindsock::AddFiles(StringList& files)
{
    for (const char* file : kModelFiles) addModelFile(file, files);
    CModelObject::AddFiles(files);
}

void CWindsock::Animate()
{
    if (!mWeather) return;
    SPolarVector wind;
    wind.Set(mWeather->GetWind(mPosition));
    // Radians become 1/65536 turns: 1.5708 gives about 16384, a quarter turn. A non-finite heading
    // has no integer value, so it becomes 0.
    mDirection = std::isfinite(wind.heading) ? static_cast<int32_t>(wind.heading * 32768.0 / 3.14159) : 0;
    const double steps = std::isfinite(wind.range) ? wind.range / kRangeStep : 0.0;
    // A wind of 12 gives 2.4 steps and range 2; from 15 up it is 3. Capping before the cast avoids
    // overflow and keeps the range within what SockTag accepts.
    mRange = steps >= 3.0 ? 3 : steps > 0.0 ? static_cast<int32_t>(steps) : 0;
}

const char* CWindsock::SockTag(int32_t range)
{
    switch (range) {
    case 0:
        return "sck4";
    case 1:
        return "sck3";
    case 2:
        return "sck2";
    case 3:
        return "sck1";
    default:
        VRK_RAISE("Illegal range", gMsgInternalError);
    }
}

CModelManagerInterface* CWindsock::ModelByTag(const char* tag) const
{
    for (int i = 0; i < kModelCount; ++i)
        if (std::string_view(kModelTags[i]) == tag) return mModels[i];
    return nullptr;
}

void CWindsock::DrawModel()
{
    setVertex(0, {0, 0, 0});
    if (gEngineVertices[0].z > kWindsockFarDepth) return;
    if (CModelManagerInterface* pole = ModelByTag("pole")) pole->Draw();
    const int32_t ambient = getAmbientLight();
    setAmbientLight(65535);
    CModelManagerInterface* sock = ModelByTag(SockTag(mRange));
    // A direction of 0x4000 leaves the sock model unturned. The pushes and pops stand outside the
    // test for a sock, so they balance when its model is missing.
    pushMatrix(0, 0, mDirection - 0x4000, 0, 0, 0);
    pushMatrix(0, 0, 0, 0, kSockHeight, 0);
    if (sock) sock->Draw();
    popMatrix();
    popMatrix();
    setAmbientLight(ambient);
}
