// Models shared by file name: the list of live models, the choice of class
// from a file name and the lookup that hands out a loaded model again.
#include "models/shared/model.h"

#include <cstring>
#include <memory>

#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/math/vector.h"
#include "foundation/objects/type_registry.h"
#include "foundation/text/string_list.h"
#include "foundation/text/vrk_str.h"
#include "globe/ground_util.h"
#include "models/shared/model_hooks.h"
#include "platform/assertion.h"
#include "render/files/art_files.h"

// Null while no model exists: the first constructor makes the list and the last destructor deletes
// it.
CModelList* gModelList = nullptr;
SModelHooks gModelHooks;

namespace {

constexpr const char* kSourceName = "core/modelmgr";
// Models alive, listed or not: the list lives while any model does, and a
// model that was never named (a part of an articulated tree) is not listed.
int gLiveModels = 0;

void check(bool holds, const char* expression, int line)
{
    if (!holds) platform::assertionFailed(expression, kSourceName, line);
}

// Puts the name in place of <<1>> in the message. The caller passes its own line so that the
// report points there.
[[noreturn]] void raiseWithName(const char* message, const char* name, const char* userMessage, int line)
{
    VRKStr text(message);
    text.substitute(name);
    raiseModelError(text.getText(), userMessage, line);
}

// The engine's factory while a situation runs; before that (tools, tests) a
// factory of our own with the same rows.
CInstance& modelFactory()
{
    if (gInstance) return *gInstance;
    static CZavInstance standalone;
    return standalone;
}

}  // namespace

void raiseModelError(const char* message, const char* userMessage, int line)
{
    raiseException(message, userMessage, kSourceName, line);
}

// Converts the segment to 1/256 units, so 1.5 becomes 384, and tests it against the bounding box.
// Both converted ends are filled in even when the box is missed.
bool segmentReachesModelBox(const CModel& model, const SVector& start, const SVector& end, int32_t a[3], int32_t b[3])
{
    a[0] = TruncateToInt32(start.x * 256.0);
    a[1] = TruncateToInt32(start.y * 256.0);
    a[2] = TruncateToInt32(start.z * 256.0);
    b[0] = TruncateToInt32(end.x * 256.0);
    b[1] = TruncateToInt32(end.y * 256.0);
    b[2] = TruncateToInt32(end.z * 256.0);
    int32_t minimum[3];
    int32_t maximum[3];
    model.GetBoundingBox(minimum, maximum);
    // The whole segment, 16.16.
    return segmentHitsBox(a, b, minimum, maximum, 65536) != 0;
}

// Takes the ends in 1/256 units and divides them back for the model's own test. The limit goes in
// as the starting fraction and is checked again afterwards, so a hit exactly at the limit counts
// and one beyond it does not. On a miss the output arguments keep their values.
bool hitTestModelUnits(CModel& model, const SVector& start, const SVector& end, int32_t limit, int32_t point[3],
    int32_t normal[3], int32_t& fraction)
{
    SModelHit hit;
    hit.fraction = limit;
    const SVector a(start.x / 256.0, start.y / 256.0, start.z / 256.0);
    const SVector b(end.x / 256.0, end.y / 256.0, end.z / 256.0);
    if (!model.HitTestDetail(a, b, hit) || !hit.hit || hit.fraction > limit) return false;
    for (int axis = 0; axis < 3; ++axis) {
        point[axis] = hit.point[axis];
        normal[axis] = hit.normal[axis];
    }
    fraction = hit.fraction;
    return true;
}

// Counts the model but does not list it; that waits until SetName.
CModel::CModel()
{
    if (!gModelList) gModelList = new CModelList;
    ++gLiveModels;
}

CModel::~CModel()
{
    check(gModelList != nullptr, "modelList != NULL", __LINE__);
    gModelList->remove(this);
    if (--gLiveModels == 0) {
        delete gModelList;
        gModelList = nullptr;
    }
}

// An unshared model is deleted at once, whatever its count. A shared one with count 2 drops to 1
// and lives on, and the next call deletes it. The object must have come from new, and the caller
// may not use the pointer afterwards.
void CModel::Release()
{
    if (!IsShared()) {
        delete this;
        return;
    }
    if (--mReferenceCount <= 0) delete this;
}

void CModel::DrawEnvironmentMap() { }

// The reference count is left alone, because it belongs to the holders of each object and not to
// its contents.
CModel& CModel::operator=(const CModel& other)
{
    if (this == &other) return *this;
    std::memcpy(mName, other.mName, sizeof(mName));
    mEnvironmentMapped = other.mEnvironmentMapped;
    mNightLighting = other.mNightLighting;
    // Passing its own buffer copies nothing; the call is there to put the model in the list.
    SetName(mName);
    return *this;
}

void CModel::AddArtFiles(StringList* files)
{
    // A model without a name has no file of its own, but its textures are still added.
    if (mName[0] != '\0') files->add(new VRKStr(VRKStr("models\\").concat(mName)));
    StringList textures;
    CollectTextures(&textures);
    StringIter walk(textures);
    while (VRKStr* texture = walk.next()) addArtFiles(texture->getText(), *files);
}

void CModel::AddFiles(StringList* files) { AddArtFiles(files); }

void CModel::AddOtherFiles(StringList*) { }

void CModel::GetName(VRKStr& out) const { out = mName; }

// Naming a model is what makes it findable, so this also lists it, once however often it is
// renamed.
void CModel::SetName(const char* name)
{
    check(name != nullptr, "name != NULL", __LINE__);
    // The name may be this object's own buffer, and strncpy must not copy a buffer onto itself.
    if (name != mName) {
        std::strncpy(mName, name, kNameSize - 1);
        // strncpy writes no terminator when the name fills the space, so it is set here.
        mName[kNameSize - 1] = '\0';
    }
    if (!gModelList) gModelList = new CModelList;
    if (gModelList->find(this) == 0) gModelList->add(this);
}

CModel* CreateModelFromFile(const char* fileName)
{
    if (!fileName || fileName[0] == '\0') return nullptr;
    // Searches for the first dot, so "a.b.bin" has the extension ".b.bin" and is refused as
    // unknown.
    const char* extension = std::strchr(fileName, '.');
    if (!extension) raiseWithName("model filename (<<1>>) needs an extension", fileName, gMsgUnexpectedError, __LINE__);
    uint32_t classTag = 0;
    if (VRKStr(extension).compare(".bin", false) == 0)
        classTag = 'mrgl';
    else if (VRKStr(extension).compare(".arm", false) == 0)
        classTag = 'artc';
    else if (VRKStr(extension).compare(".bsp", false) == 0)
        classTag = 'bspm';
    else
        raiseWithName("unknown model extension (<<1>>)", extension, gMsgUnexpectedError, __LINE__);
    return CreateModel(fileName, classTag);
}

// Either loads a new model or hands out a live one with its count raised by one. A second request
// for the same shared file gives count 2, so each caller owes one Release.
CModel* CreateModel(const char* fileName, uint32_t classTag)
{
    check(fileName != nullptr, "name != NULL", __LINE__);
    check(fileName[0] != '\0', "name[0] != '\\0'", __LINE__);
    // Names are stored in 16 bytes; a cut name would share or save the wrong file.
    if (std::strlen(fileName) > CModel::kNameSize - 1)
        raiseWithName("model filename (<<1>>) is longer than 15 characters", fileName, gMsgUnexpectedError, __LINE__);
    // The smart pointer owns the object until the cast has succeeded, so a wrong type is freed
    // when the raise leaves the function.
    std::unique_ptr<CStreamableObject> object(modelFactory().CreateInstance(STag('modl'), STag(classTag)));
    auto* model = dynamic_cast<CModel*>(object.get());
    if (!model) raiseModelError("Model type not in class dictionary", gMsgInternalError, __LINE__);
    object.release();
    // Only the object can tell whether its class is shared, so one is made first and thrown away
    // if the file is already loaded.
    if (model->IsShared()) {
        if (CModel* shared = FindSharedModel(fileName)) {
            delete model;
            shared->SetReferenceCount(shared->GetReferenceCount() + 1);
            return shared;
        }
    }
    model->SetReferenceCount(1);
    try {
        model->Load(fileName);
    } catch (...) {
        // Never listed: the name is set only after a load that succeeded.
        delete model;
        throw;
    }
    // From here on FindSharedModel can hand the model to others.
    model->SetName(fileName);
    return model;
}

// Returns the first match without touching its count; a caller that keeps the pointer must raise
// the count itself, as CreateModel does.
CModel* FindSharedModel(const char* name)
{
    if (!gModelList || !name) return nullptr;
    CModelIter walk(gModelList);
    while (CModel* model = walk.next()) {
        // An unshared model (articulated) belongs to its one holder.
        if (!model->IsShared()) continue;
        if (VRKStr(model->GetNameText()).compare(name, false) == 0) return model;
    }
    return nullptr;
}

// Reaches listed models only, so a part that was never named is not visited itself. Without a list
// or a hook it does nothing.
void ClearAllPartCallbacks()
{
    if (!gModelList || !gModelHooks.removePartCallbacks) return;
    CModelIter walk(gModelList);
    while (CModel* model = walk.next()) {
        if (model->IsArticulated()) gModelHooks.removePartCallbacks(*model);
    }
}
