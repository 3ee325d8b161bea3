// Models drawn from MRGL display lists.
#include "models/shared/mrgl_model.h"

#include <cstring>
#include <new>

#include "foundation/errors/vrk_exception.h"
#include "foundation/math/vector.h"
#include "foundation/text/string_list.h"
#include "foundation/text/vrk_str.h"
#include "globe/ground_util.h"
#include "models/shared/model_hooks.h"
#include "platform/path.h"
#include "render/pipeline/graphics_util.h"
#include "render/pipeline/pipeline.h"
#include "scenery/objects/world_globals.h"

namespace {

// Lighting weights, 16.16: an environment-mapped model shines more.
constexpr int32_t kNormalWeight = 0x10000;
// 0x12000 / 0x10000 is 1.125, one eighth above the normal weight.
constexpr int32_t kMappedDiffuse = 0x12000;
constexpr int32_t kOpaque = 65535;
// The whole segment, 16.16.
constexpr int32_t kWholeSegment = 65536;
// Bytes of a texture record before its name: the kind and a run-time word.
constexpr int kTextureNameOffset = 8;
// A name may fill all 16 bytes with no closing zero, so reads of it must be bounded by this
// length.
constexpr int kTextureNameBytes = 16;

}  // namespace

CMRGLModel::~CMRGLModel() { freeModel(mList); }

CStreamableObject* CMRGLModel::Create()
{
    // The creator reports failed memory as the models' own error. raiseModelError does not return,
    // so the function cannot run off its end without a value.
    try {
        return new CMRGLModel;
    } catch (const std::bad_alloc&) {
        raiseModelError("No memory to instantiate CMRGLModel", gMsgOutOfMemory, __LINE__);
    }
}

void CMRGLModel::Load(const char* fileName)
{
    // A name from data that would leave the models folder is no file there.
    if (!platform::isConfinedName(fileName))
        VRK_RAISE_F(gMsgUnexpectedError, "Unable to get file size: %s", fileName);
    // The new list is loaded and measured before the old one is freed. If either step throws,
    // mList still points to the old list and the new one is not leaked. The name is not set here.
    int32_t* list = loadModel(fileName);
    try {
        getModelBounds(mBounds, list);
    } catch (...) {
        freeModel(list);
        throw;
    }
    freeModel(mList);
    mList = list;
}

void CMRGLModel::Draw()
{
    // The lighting weights belong to the renderer, not to this model, so the raised diffuse weight
    // is put back after drawing and does not carry over to the next model.
    if (mEnvironmentMapped) setLightingWeights(kMappedDiffuse, kNormalWeight);
    // The hook's result is stored in mNightLighting. Once it returns 0, later calls of Draw take
    // the plain path, until SetNightLighting turns the flag on again.
    if (mNightLighting && !isDayLighting()) {
        if (gModelHooks.drawNightLitModel)
            mNightLighting = gModelHooks.drawNightLitModel(mList);
        else
            drawMrgl(mList);
        // The night drawing may end with a translucent pass, so opaque drawing and blend mode 0
        // are restored for whatever is drawn next.
        setTranslucency(kOpaque);
        setBlendMode(0);
    } else {
        drawMrgl(mList);
    }
    if (mEnvironmentMapped) setLightingWeights(kNormalWeight, kNormalWeight);
}

void CMRGLModel::DrawEnvironmentMap()
{
    if (mEnvironmentMapped && gModelHooks.environmentMapModel) gModelHooks.environmentMapModel(mList);
}

void CMRGLModel::DrawShadow(const SVector& lightA, const SVector& lightB)
{
    if (gModelHooks.drawModelShadow) gModelHooks.drawModelShadow(mList, lightA, lightB);
}

void CMRGLModel::DrawBoundingBox()
{
    drawBox3D({mBounds.minX, mBounds.minY, mBounds.minZ}, {mBounds.maxX, mBounds.maxY, mBounds.maxZ}, -1);
}

void CMRGLModel::GetBoundingBox(int32_t minimum[3], int32_t maximum[3]) const
{
    minimum[0] = mBounds.minX;
    minimum[1] = mBounds.minY;
    minimum[2] = mBounds.minZ;
    maximum[0] = mBounds.maxX;
    maximum[1] = mBounds.maxY;
    maximum[2] = mBounds.maxZ;
}

int32_t CMRGLModel::GetRadius() const { return mBounds.radius; }

int32_t CMRGLModel::GetSize(int32_t& dx, int32_t& dy, int32_t& dz) const
{
    dx = mBounds.maxX - mBounds.minX;
    dy = mBounds.maxY - mBounds.minY;
    dz = mBounds.maxZ - mBounds.minZ;
    return dz;
}

CModel* CMRGLModel::AddRef()
{
    ++mReferenceCount;
    return this;
}

void CMRGLModel::CollectTextures(StringList* files)
{
    if (!mList) return;
    // MRGLSize counts bytes while record steps in int32 words, so the size is cut to whole words
    // and divided by 4: 24 bytes advance 6 words. MRGL_RETURN is the only stop, so the list must
    // end with it.
    for (const int32_t* record = mList; record[0] != MRGL_RETURN; record += (MRGLSize(record) & ~3) / 4) {
        if (record[0] != MRGL_TEXTURE) continue;
        const char* name = reinterpret_cast<const char*>(record) + kTextureNameOffset;
        const VRKStr text(std::string(name, strnlen(name, kTextureNameBytes)).c_str());
        // An index of 0 means the name is not in the list yet; this is what keeps repeated
        // textures to one entry.
        if (files->indexOf(text) == 0) files->add(new VRKStr(text));
    }
}

int CMRGLModel::HitTest(const SVector& start, const SVector& end)
{
    // The fraction goes in as the limit, here the full segment. Only yes or no is wanted, so the
    // first hit found is enough.
    SModelHit hit;
    hit.fraction = kWholeSegment;
    hit.firstHitOnly = 1;
    return HitTestDetail(start, end, hit);
}

int CMRGLModel::HitTestDetail(const SVector& start, const SVector& end, SModelHit& hit)
{
    int32_t a[3];
    int32_t b[3];
    // This call also fills a and b with the ends in 1/256 ft (2.5 ft becomes 640), so it cannot be
    // dropped as a mere shortcut. When the box is missed, hit stays as the caller filled it.
    if (!segmentReachesModelBox(*this, start, end, a, b)) return 0;
    return segmentModelIntersection(mList, a, b, hit);
}

void CMRGLModel::Assign(const CMRGLModel& other)
{
    // Without this test a self-assignment would free the very list it is about to copy.
    if (this == &other) return;
    CModel::operator=(other);
    freeModel(mList);
    // Cleared at once, because the load or copy below may throw and the destructor would then free
    // the old list a second time.
    mList = nullptr;
    // A key-frame list holds handles of its loaded frames that a copy would
    // share; it is loaded again instead.
    if (other.mList) mList = other.mList[0] == MRGL_KEYFRAME ? loadModel(other.mName) : copyMrgl(other.mList);
    mBounds = other.mBounds;
    // The copy starts with one holder of its own, however many share the source.
    mReferenceCount = 1;
    SetName(other.mName);
}
