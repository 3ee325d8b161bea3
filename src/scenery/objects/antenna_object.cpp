/*
 * Draws a mast from a model and adds warning lights at places worked out from the model's own
 * vertices. DrawModel draws the model, passes its current display list to LightPlaces, and gives
 * the resulting points to DrawFlashes. That method advances the timer and sends billboards to the
 * hook, or to drawBillboard when no hook is set. The timer, period and on/off state belong to each
 * object, and the period must stay above zero because the fade divides by it.
 */
#include "scenery/objects/antenna_object.h"

#include <algorithm>
#include <climits>
#include <new>

#include "foundation/errors/vrk_exception.h"
#include "foundation/objects/type_registry.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/crt_random.h"
#include "render/mrgl/mrgl.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/pipeline.h"
#include "render/pipeline/view_transform.h"
#include "scenery/airports/runway_lights.h"
#include "scenery/objects/model_services.h"

void (*gAntennaBillboardHook)(const SIntVector& at, const char* texture, int32_t level) = nullptr;

namespace {

constexpr int32_t kFullLevel = 40960;
// A blinking light shows during the first quarter second of each half-period.
constexpr int32_t kBlinkTime = 16384;
// A billboard overwrites four vertex slots from here, 9980 to 9983.
constexpr int kBillboardSlot = 9980;
constexpr uint32_t kBillboardFlags = 227;

double randomFraction() { return static_cast<double>(platform::crtRand()) / platform::kRandMax; }

CStreamableObject* createAntennaObject()
{
    auto* made = new (std::nothrow) CAntennaObject;
    if (!made) VRK_RAISE("No memory for new antenna object", gMsgOutOfMemory);
    return made;
}

// A 24 ft square facing the viewer, texels 8 to 248 of the texture.
void drawBillboard(const SIntVector& at, const char* texture, int32_t level)
{
    selectRunwayTexture(texture);
    setTranslucency(level);
    // Using the view's pitch and heading turns the square towards the eye. The matrix must be
    // popped again, or later drawing would inherit it.
    pushMatrix(gViewPitch, 0, gViewHeading, at.x, at.y, at.z);
    static constexpr int32_t kCorner[4][2] = {{-3072, -3072}, {3072, -3072}, {3072, 3072}, {-3072, 3072}};
    static constexpr int32_t kTexel[4][2] = {{8, 248}, {248, 248}, {248, 8}, {8, 8}};
    // Six header words, then three per corner: vertex slot and two texel coordinates with 16
    // fraction bits. The lower corners take texel row 248, the upper ones row 8.
    int32_t facet[6 + 12] = {MRGL_FACET_TMAP, 4, 0, 0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        setVertex(kBillboardSlot + k, {kCorner[k][0], kCorner[k][1], 0});
        facet[6 + 3 * k] = kBillboardSlot + k;
        facet[7 + 3 * k] = kTexel[k][0] << 16;
        facet[8 + 3 * k] = kTexel[k][1] << 16;
    }
    drawTexturedFacetWithFlags(facet, kBillboardFlags, 0);
    popMatrix();
}

}  // namespace

void registerAntennaObjectType() { setTypeCreator('wobj', 'atna', &createAntennaObject); }

CAntennaObject::CAntennaObject()
{
    mType = STag('atna');
    // Gives a half-period of about 1.31 to 2.31 s. The timer is drawn afterwards because its range
    // depends on this value.
    flashSpeed = 86016 + static_cast<int32_t>(randomFraction() * 65536.0);
    flashTimer = static_cast<int32_t>(randomFraction() * flashSpeed);
}

int CAntennaObject::ReadTag(STag tag, CStream& stream)
{
    if (tag == 'fspd') {
        int32_t value = 0;
        stream.ReadInt(value);
        // The fade divides by it.
        if (value > 0) flashSpeed = value;
        return kTagHandled;
    }
    // This value and the two below are stored unchecked, as their users have fallbacks: a colour
    // other than 1 is red, a type other than 0 or 1 is steady, and a number other than 3 or 5
    // means one light.
    if (tag == 'fclr') {
        stream.ReadInt(flashColor);
        return kTagHandled;
    }
    if (tag == 'ftyp') {
        stream.ReadInt(flashType);
        return kTagHandled;
    }
    if (tag == 'fnum') {
        stream.ReadInt(flashNumber);
        return kTagHandled;
    }
    return CModelObject::ReadTag(tag, stream);
}

// The period is written even if it was never edited, because it is random per object. The timer is
// not saved, so a loaded mast keeps its period but starts at a new point in it.
void CAntennaObject::WriteTags(CStream& stream)
{
    CModelObject::WriteTags(stream);
    stream.WriteTag('fspd', "---- flash speed ----");
    stream.WriteInt(flashSpeed);
    stream.WriteTag('fclr', "---- flash color ----");
    stream.WriteInt(flashColor);
    stream.WriteTag('ftyp', "---- flash type ----");
    stream.WriteInt(flashType);
    stream.WriteTag('fnum', "---- flash number ----");
    stream.WriteInt(flashNumber);
}

CWorldObject* CAntennaObject::Clone() const
{
    auto* copy = static_cast<CAntennaObject*>(createAntennaObject());
    // Assigns just the model part; the flash fields follow by hand. As the timer is copied too,
    // the clone flashes in step with its source.
    static_cast<CModelObject&>(*copy) = *this;
    copy->flashTimer = flashTimer;
    copy->flashSpeed = flashSpeed;
    copy->flashOn = flashOn;
    copy->flashColor = flashColor;
    copy->flashType = flashType;
    copy->flashNumber = flashNumber;
    return copy;
}

void CAntennaObject::Initialize()
{
    CModelObject::Initialize();
    if (mModelManager) mModelManager->SetModelOption(0);
}

// Returns how many places were filled, or 0 when there is no list, no vertex list before the
// return command, or no vertices.
int32_t CAntennaObject::LightPlaces(const int32_t* list, SIntVector places[5]) const
{
    if (!list) return 0;
    const int32_t* r = list;
    while (r[0] != MRGL_VLIST) {
        if (r[0] == MRGL_RETURN) return 0;
        // MRGLSize is in bytes, while the list is walked in 32-bit words.
        r += MRGLSize(r) / 4;
    }
    const int32_t n = r[2];
    const int32_t* points = r + 3;
    if (n <= 0) return 0;
    SIntVector low {INT32_MAX, INT32_MAX, INT32_MAX}, high {INT32_MIN, INT32_MIN, INT32_MIN};
    for (int32_t i = 0; i < n; ++i) {
        const int32_t* p = points + 3 * i;
        low = {std::min(low.x, p[0]), std::min(low.y, p[1]), std::min(low.z, p[2])};
        high = {std::max(high.x, p[0]), std::max(high.y, p[1]), std::max(high.z, p[2])};
    }
    // Looks for a top vertex standing on a corner of the bounding box. If there is one, the top is
    // as wide as the model and the whole box can be used.
    bool cornerIsVertex = false;
    for (int32_t i = 0; i < n && !cornerIsVertex; ++i) {
        const int32_t* p = points + 3 * i;
        cornerIsVertex = p[1] == high.y && (p[0] == low.x || p[0] == high.x) && (p[2] == low.z || p[2] == high.z);
    }
    if (!cornerIsVertex) {
        // A spire: the top's own footprint, not the whole model's.
        SIntVector topLow {INT32_MAX, 0, INT32_MAX}, topHigh {INT32_MIN, 0, INT32_MIN};
        // At least one vertex has the top height, so the limits are always filled. For a base of
        // ±1000 and an apex at (0, 5000, 0), the footprint shrinks to the apex and the light sits
        // on it.
        for (int32_t i = 0; i < n; ++i) {
            const int32_t* p = points + 3 * i;
            if (p[1] != high.y) continue;
            topLow = {std::min(topLow.x, p[0]), 0, std::min(topLow.z, p[2])};
            topHigh = {std::max(topHigh.x, p[0]), 0, std::max(topHigh.z, p[2])};
        }
        low.x = topLow.x;
        low.z = topLow.z;
        high.x = topHigh.x;
        high.z = topHigh.z;
    }
    const int32_t count = flashNumber == 3 || flashNumber == 5 ? flashNumber : 1;
    // Lights run down from the top and stop one step above the bottom. For heights 0 to 5000,
    // three lights get step 1666 and stand at 5000, 3334 and 1668. The 64-bit sums keep extreme
    // coordinates from overflowing.
    const int64_t step = (static_cast<int64_t>(high.y) - low.y) / count;
    for (int32_t i = 0; i < count; ++i) {
        places[i].x = static_cast<int32_t>((static_cast<int64_t>(low.x) + high.x) / 2);
        places[i].y = static_cast<int32_t>(high.y - step * i);
        // A single light sits in the middle of the top; several stand one unit outside the low-z
        // face so they do not lie in its plane.
        places[i].z = count == 1 ? static_cast<int32_t>((static_cast<int64_t>(low.z) + high.z) / 2) : low.z - 1;
    }
    return count;
}

void CAntennaObject::DrawFlashes(const SIntVector* places, int32_t count)
{
    flashTimer += std::max(gRenderFrameTime, 0);
    // Also catches a timer left beyond a shorter period read from a file, which keeps the ramp
    // below the full level.
    if (flashTimer >= flashSpeed) {
        flashTimer = 0;
        flashOn = !flashOn;
    }
    const int32_t ramp = static_cast<int32_t>(static_cast<double>(flashTimer) / flashSpeed * kFullLevel);
    // Rises in one half-period and falls in the next. At a quarter of the period the level is
    // 10240 when on and 30720 when off.
    const int32_t fading = flashOn ? ramp : kFullLevel - ramp;
    const auto draw = gAntennaBillboardHook ? gAntennaBillboardHook : &drawBillboard;
    setBlendMode(1);
    setTranslucency(kFullLevel);
    for (int32_t i = 0; i < count; ++i) {
        // Of five lights, the first, third and fifth are steady red whatever the colour and type;
        // only the two between them follow the settings.
        if (count == 5 && i % 2 == 0) {
            draw(places[i], "REDANTN.RAW", kFullLevel);
            continue;
        }
        if (flashType == 1 && flashTimer > kBlinkTime) continue;
        // In the fading type the top light keeps full level and the lower ones fade together.
        const int32_t level = flashType == 0 && i != 0 ? fading : kFullLevel;
        draw(places[i], flashColor == 1 ? "WHTANTN.RAW" : "REDANTN.RAW", level);
    }
    // Puts translucency and blending back for whatever is drawn next.
    setTranslucency(32768);
    setBlendMode(0);
}

void CAntennaObject::DrawModel()
{
    // Without a model there is nothing to place lights on, and the flash timer does not advance.
    if (!mModelManager) return;
    CModelObject::DrawModel();
    SIntVector places[5];
    int32_t* list =
        gModelPartFactory.currentDisplayList ? gModelPartFactory.currentDisplayList(*mModelManager) : nullptr;
    const int32_t count = LightPlaces(list, places);
    if (count > 0) DrawFlashes(places, count);
}
