// The levels of detail of a world object: entries, the switches by size and
// by distance, forwarding to the current model, texture counts, copies and
// the stream items.
#include "models/manager/model_manager.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "foundation/errors/vrk_exception.h"
#include "foundation/math/vector.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/string_list.h"
#include "foundation/text/vrk_str.h"
#include "models/shared/model.h"
#include "platform/assertion.h"

namespace {

// A relative change below this keeps the current level of detail.
constexpr float kHysteresis = 0.15f;
// Larger than any on-screen size difference.
constexpr int32_t kPixelBound = 10000000;
// The tag that SelectDefault looks for first and under which AddLevelOfDetail files its models.
constexpr const char* kDefaultTag = "comp";
// Stored for an entry that is created with a null tag.
constexpr const char* kNoTag = "NONE";

// Tags are four characters, zero-filled, plus a terminator. A longer text is cut, so "comp2"
// becomes "comp", and a shorter one is padded, so the four-byte compare in sameTag is well
// defined. Null gives all zeros.
void copyTag(char out[5], const char* tag)
{
    std::memset(out, 0, 5);
    if (tag) std::memcpy(out, tag, strnlen(tag, 4));
}

// Reads four bytes on both sides whatever their content, so neither text may be shorter than that.
bool sameTag(const char* a, const char* b) { return std::memcmp(a, b, 4) == 0; }

// Copies the characters as they are and adds the terminator that the Add methods need.
void tagText(const STag& tag, char out[5])
{
    std::memcpy(out, tag.getText(), 4);
    out[4] = '\0';
}

// |value - last| / last in single precision; infinite or NaN when last is 0.
float relativeChange(float value, float last) { return std::fabs(value - last) / last; }

}  // namespace

// ---------------------------------------------------------------- entries

CModelManagerInfo::CModelManagerInfo(const char* entryName, CModel* entryModel, const char* entryTag)
    : model(entryModel)
{
    // A name longer than the field is cut, leaving its last byte alone.
    if (entryName) std::memcpy(name, entryName, strnlen(entryName, sizeof(name) - 1));
    copyTag(tag, entryTag ? entryTag : kNoTag);
}

CModelManagerInfo::~CModelManagerInfo()
{
    // The entry takes over the reference passed to its constructor, which adds none of its own,
    // and gives it back here.
    if (model) model->Release();
}

void CModelManagerInfo::AddFiles(StringList* files)
{
    // Adds the model file itself, under its folder, and then whatever the model names. The string
    // is allocated for the list, so whoever empties the list has to delete it.
    files->add(new VRKStr(VRKStr("models\\").concat(name)));
    if (model) model->AddArtFiles(files);
}

// The art list therefore contains the model file's name too.
void CModelManagerInfo::AddArtFiles(StringList* files) { AddFiles(files); }

void CModelManagerInfo::AddOtherFiles(StringList*) { }

CModelManagerInfo* CModelManagerInfo::Clone() const
{
    CModelManagerInfo* copy = nullptr;
    try {
        // Built without a model at first, because the constructor would take over a reference that
        // has not been added yet.
        copy = new CModelManagerInfo(name, nullptr, tag);
    } catch (const std::bad_alloc&) {
        raiseModelError("No memory for new CModelManagerInfo", gMsgOutOfMemory, __LINE__);
    }
    // Copies all five bytes, including any behind a zero, where the constructor's copy stops.
    std::memcpy(copy->tag, tag, sizeof(tag));
    copy->pixelSize = pixelSize;
    copy->nearDistance = nearDistance;
    copy->farDistance = farDistance;
    // The copy shares the model and holds a reference of its own, so the two entries can be
    // deleted in either order.
    copy->model = model ? model->AddRef() : nullptr;
    return copy;
}

// ---------------------------------------------------------------- the manager

CModelManager::CModelManager() : mEntries(new CModelManagerInfoList) { }

CModelManager::~CModelManager()
{
    // Deletes the entries, which release their models; the list object itself is freed separately.
    RemoveAll();
    delete mEntries;
}

// The caller owns the new manager.
CModelManagerInterface* createModelManager() { return new CModelManager; }

void CModelManager::DropTextureCache()
{
    // A null cache means that GetTextureCount has to collect the names again. Whatever changes the
    // entries must call this, or the old count would be returned. The strings are deleted before
    // the list that holds them.
    if (!mTextureCache) return;
    deleteAll(*mTextureCache);
    delete mTextureCache;
    mTextureCache = nullptr;
}

void CModelManager::Append(CModelManagerInfo* entry)
{
    // The manager owns the entry from here on.
    mEntries->add(entry);
    // The first entry makes its model current, so that something can be drawn before any
    // selection. The current tag is not touched and OnModelChanged is not called.
    if (mEntries->count() == 1) mCurrentModel = entry->model;
    // A model added late receives the lighting setting made before it arrived.
    if (entry->model) entry->model->SetNightLighting(mNightLighting);
    DropTextureCache();
}

void CModelManager::AddEntry(const char* name, CModel* model, const char* tag, int32_t pixelSize)
{
    // The caller's model reference passes to the entry, so the caller must not release it.
    auto* entry = new CModelManagerInfo(name, model, tag);
    entry->pixelSize = pixelSize;
    Append(entry);
}

void CModelManager::AddRangeEntry(const char* name, CModel* model, const char* tag, float nearDistance,
    float farDistance)
{
    auto* entry = new CModelManagerInfo(name, model, tag);
    entry->nearDistance = nearDistance;
    entry->farDistance = farDistance;
    Append(entry);
}

void CModelManager::AddModelOfClass(const char* fileName, const char* tag, uint32_t classTag, int32_t pixelSize)
{
    // A missing or empty name adds nothing and raises no error.
    if (!fileName || fileName[0] == '\0') return;
    // No entry is made when no model comes back, so these loading methods do not put null models
    // into the list.
    if (CModel* model = CreateModel(fileName, classTag)) AddEntry(fileName, model, tag, pixelSize);
}

void CModelManager::AddModel(const char* fileName, const char* tag, int32_t pixelSize)
{
    if (CModel* model = CreateModelFromFile(fileName)) AddEntry(fileName, model, tag, pixelSize);
}

void CModelManager::AddRangeModel(const char* fileName, const char* tag, float nearDistance, float farDistance)
{
    if (CModel* model = CreateModelFromFile(fileName)) AddRangeEntry(fileName, model, tag, nearDistance, farDistance);
}

void CModelManager::RemoveEntry(const char* tag)
{
    // Several entries can share a tag, as levels of detail do; one call removes just the first of
    // them.
    CModelManagerInfo* entry = FindEntry(tag);
    if (!entry) return;
    // The current model goes with its entry: it must not be drawn afterwards.
    if (entry->model == mCurrentModel) {
        bool heldElsewhere = false;
        CModelManagerInfoIter walk(mEntries);
        // mCurrentModel is a plain pointer without a reference of its own. It stays valid only if
        // another entry still holds the same model; otherwise it is cleared, and no replacement is
        // chosen.
        while (CModelManagerInfo* other = walk.next())
            if (other != entry && other->model == mCurrentModel) heldElsewhere = true;
        if (!heldElsewhere) mCurrentModel = nullptr;
    }
    // Taken out of the list before it is deleted, so the list never holds a dangling pointer.
    mEntries->remove(entry);
    delete entry;
    DropTextureCache();
}

void CModelManager::RemoveAll()
{
    // The released models must not be drawn afterwards.
    mCurrentModel = nullptr;
    // Only the entries are deleted. The list object stays, so operator= can fill it again.
    deleteAll(*mEntries);
    DropTextureCache();
}

CModelManagerInfo* CModelManager::FindEntry(const char* tag) const
{
    char wanted[5];
    // Normalised in the same way as the stored tags. The first match in list order wins, and null
    // searches for four zero bytes rather than for the "NONE" given to untagged entries.
    copyTag(wanted, tag);
    CModelManagerInfoIter walk(mEntries);
    while (CModelManagerInfo* entry = walk.next())
        if (sameTag(entry->tag, wanted)) return entry;
    return nullptr;
}

CModel* CModelManager::GetModel(const char* tag) const
{
    CModelManagerInfo* entry = FindEntry(tag);
    // The pointer is lent without an added reference and is good only while an entry holds the
    // model.
    return entry ? entry->model : nullptr;
}

void CModelManager::GetCurrentTag(char tag[5]) const { std::memcpy(tag, mCurrentTag, 5); }

const char* CModelManager::GetCurrentModelName() const
{
    // One buffer serves all managers: the next call overwrites the text, so a caller that keeps it
    // must copy it.
    static char buffer[CModel::kNameSize];
    std::strcpy(buffer, mCurrentModel ? mCurrentModel->GetNameText() : "none");
    return buffer;
}

int CModelManager::SetCurrentModel(CModel* model)
{
    // Neither takes a reference nor changes mCurrentTag, so selection by size or distance goes on
    // among the entries of the old tag.
    CModel* old = mCurrentModel;
    mCurrentModel = model;
    OnModelChanged(old, model);
    return 0;
}

// Does nothing here. SelectTag, SelectDefault and SetCurrentModel call it after the switch, while
// SelectByPixels and Append change the model without it.
void CModelManager::OnModelChanged(CModel*, CModel*) { }

void CModelManager::SetNightLighting(int flag)
{
    // Remembered for entries that Append adds later. A model shared with another manager's entries
    // changes there as well.
    mNightLighting = flag;
    CModelManagerInfoIter walk(mEntries);
    while (CModelManagerInfo* entry = walk.next())
        if (entry->model) entry->model->SetNightLighting(flag);
}

// ---------------------------------------------------------------- selection

int CModelManager::SelectTag(const char* tag)
{
    CModelManagerInfo* entry = FindEntry(tag);
    // Returns 1 and leaves the selection as it was when the tag is unknown or its entry has no
    // model; 0 means selected.
    if (!entry || !entry->model) return 1;
    CModel* old = mCurrentModel;
    mCurrentModel = entry->model;
    // The tag also limits later choices: SelectByPixels and SelectByDistance consider only entries
    // that carry it.
    std::memcpy(mCurrentTag, entry->tag, sizeof(mCurrentTag));
    OnModelChanged(old, mCurrentModel);
    return 0;
}

void CModelManager::SelectDefault()
{
    CModel* old = mCurrentModel;
    CModelManagerInfo* entry = FindEntry(kDefaultTag);
    // Without a "comp" entry the first one serves. An empty list keeps the current model and tag,
    // yet OnModelChanged is still called, with the same model twice.
    if (!entry) entry = mEntries->first();
    if (entry) {
        mCurrentModel = entry->model;
        std::memcpy(mCurrentTag, entry->tag, sizeof(mCurrentTag));
    }
    OnModelChanged(old, mCurrentModel);
}

int CModelManager::SelectByPixels(int32_t pixelSize)
{
    // A negative size stands for no measure. The return value is 1 on every path of this method.
    if (pixelSize < 0) {
        SelectDefault();
        return 1;
    }
    const float change = relativeChange(static_cast<float>(pixelSize), static_cast<float>(mLastPixelSize));
    // Written as a negated test so that NaN, from 0 against a last size of 0, also keeps the
    // level. A negative last size forces a choice. With 100 as the last size, 110 changes by 0.10
    // and keeps the model, while 120 changes by 0.20 and chooses again.
    if (!(change >= kHysteresis) && mLastPixelSize >= 0) return 1;
    CModel* chosen = nullptr;
    int64_t best = kPixelBound;
    CModelManagerInfoIter walk(mEntries);
    while (CModelManagerInfo* entry = walk.next()) {
        if (!sameTag(entry->tag, mCurrentTag)) continue;
        // The nearest size wins, and a tie goes to the earlier entry: for 110, entries of 50 and
        // 200 differ by 60 and 90, so 50 is taken. The subtraction is done in 64 bits because two
        // 32-bit sizes can differ by more than 32 bits hold.
        const int64_t difference = std::llabs(int64_t{pixelSize} - entry->pixelSize);
        if (difference < best) {
            best = difference;
            chosen = entry->model;
        }
    }
    // No entry of the current tag gave a model, so the present one stays.
    if (!chosen) chosen = mCurrentModel;
    if (chosen == nullptr) platform::assertionFailed("m != NULL", "core/modelmgr", __LINE__);
    mCurrentModel = chosen;
    // Stored only when a choice was made, so slow drift adds up: after 100, a step to 110 is
    // ignored, but 116 is again measured against 100 and passes the threshold.
    mLastPixelSize = pixelSize;
    return 1;
}

int CModelManager::SelectByDistance(float distance)
{
    const float change = relativeChange(distance, mLastSwitchDistance);
    if (!(change >= kHysteresis)) return 0;
    CModelManagerInfo* taken = nullptr;
    CModelManagerInfoIter walk(mEntries);
    while (CModelManagerInfo* entry = walk.next()) {
        if (!sameTag(entry->tag, mCurrentTag)) continue;
        // Half-open ranges, so a shared limit belongs to one level: with 0 to 100 and 100 to 300,
        // a distance of 100 takes the second. Where ranges overlap, the first in the list wins.
        if (entry->nearDistance <= distance && distance < entry->farDistance) {
            taken = entry;
            break;
        }
    }
    if (!taken || !taken->model) return 0;
    // Already drawn, so neither the switch distance nor OnModelChanged is touched.
    if (taken->model == mCurrentModel) return 1;
    // Remembers the nearer limit of the range, not the distance itself. For 130 in a range of 100
    // to 300 it stores 100, so later changes are measured from the boundary just crossed; an exact
    // middle stores the far limit.
    mLastSwitchDistance = std::fabs(distance - taken->nearDistance) < std::fabs(distance - taken->farDistance)
        ? taken->nearDistance
        : taken->farDistance;
    SetCurrentModel(taken->model);
    return 1;
}

void CModelManager::SelectLevelOfDetail(int32_t mode, double measure)
{
    // The mode comes from the caller, not from mSwapMode. It decides what measure is: a pixel
    // size, cut to an integer, or a distance.
    if (mode == kSwapByPixels) {
        SelectByPixels(static_cast<int32_t>(measure));
    } else if (mode == kSwapByDistance) {
        if (SelectByDistance(static_cast<float>(measure)) == 0) SelectDefault();
    } else {
        SelectDefault();
    }
}

// ---------------------------------------------------------------- forwarding

CModel& CModelManager::Current(const char* message, const char* userMessage, int line) const
{
    // The dereference below relies on raiseModelError not returning. Callers pass their own
    // __LINE__, so the error names the place of the call and not this helper.
    if (!mCurrentModel) raiseModelError(message, userMessage, line);
    return *mCurrentModel;
}

void CModelManager::Draw() { Current("no current model to draw", gMsgUnexpectedError, __LINE__).Draw(); }

void CModelManager::DrawShadow(const SVector& lightA, const SVector& lightB)
{
    Current("no current model to draw", gMsgUnexpectedError, __LINE__).DrawShadow(lightA, lightB);
}

void CModelManager::DrawBoundingBox()
{
    Current("no current model to draw bounding box", gMsgUnexpectedError, __LINE__).DrawBoundingBox();
}

void CModelManager::GetBoundingBox(int32_t minimum[3], int32_t maximum[3]) const
{
    Current("Can't calculate bounding box for NULL model", gMsgUnexpectedError, __LINE__)
        .GetBoundingBox(minimum, maximum);
}

int32_t CModelManager::GetRadius() const
{
    return Current("Can't calculate radius for NULL model", gMsgUnexpectedError, __LINE__).GetRadius();
}

int32_t CModelManager::GetSize(int32_t& dx, int32_t& dy, int32_t& dz) const
{
    return Current("Can't calculate size for NULL model", gMsgUnexpectedError, __LINE__).GetSize(dx, dy, dz);
}

void CModelManager::SetEnvironmentMapped(int flag)
{
    // Reaches the current model only and is not remembered, unlike night lighting, so a level
    // selected later does not receive it. Without a model it does nothing, whereas the query below
    // raises an error.
    if (mCurrentModel) mCurrentModel->SetEnvironmentMapped(flag);
}

int CModelManager::IsEnvironmentMapped() const
{
    return Current("No current model", gMsgInternalError, __LINE__).IsEnvironmentMapped();
}

int CModelManager::HitTest(const SVector& start, const SVector& end)
{
    return Current("no current model to draw", gMsgUnexpectedError, __LINE__).HitTest(start, end);
}

int CModelManager::HitTestDetail(const SVector& start, const SVector& end, SModelHit& hit)
{
    return Current("no current model to draw", gMsgUnexpectedError, __LINE__).HitTestDetail(start, end, hit);
}

bool CModelManager::IntersectSegment(const SVector& start, const SVector& end, int32_t limit, SVector& hitPoint,
    SVector& hitNormal, int32_t& fraction)
{
    CModel& model = Current("no current model to draw", gMsgUnexpectedError, __LINE__);
    int32_t point[3];
    int32_t normal[3];
    // On a miss hitPoint and hitNormal keep their old values, while fraction is handed straight to
    // the test.
    if (!hitTestModelUnits(model, start, end, limit, point, normal, fraction)) return false;
    hitPoint = SVector(point[0], point[1], point[2]);
    hitNormal = SVector(normal[0], normal[1], normal[2]);
    return true;
}

void CModelManager::GetCurrentModelFileName(VRKStr& out) const
{
    if (mCurrentModel)
        mCurrentModel->GetName(out);
    else
        out = "";
}

void CModelManager::AddLevelOfDetail(const char* fileName, int32_t switchValue, int32_t)
{
    // The switch value is stored as a pixel size, and the last argument is ignored.
    AddModel(fileName, kDefaultTag, switchValue);
}

// The reference point is the origin, whichever model is current.
void CModelManager::GetReferencePoint(int32_t point[3]) const { point[0] = point[1] = point[2] = 0; }

// ---------------------------------------------------------------- files and textures

void CModelManager::AddFiles(StringList& files)
{
    CModelManagerInfoIter walk(mEntries);
    while (CModelManagerInfo* entry = walk.next()) entry->AddFiles(&files);
}

void CModelManager::AddArtFiles(StringList& files)
{
    CModelManagerInfoIter walk(mEntries);
    while (CModelManagerInfo* entry = walk.next()) entry->AddArtFiles(&files);
}

void CModelManager::AddOtherFiles(StringList& files)
{
    CModelManagerInfoIter walk(mEntries);
    while (CModelManagerInfo* entry = walk.next()) entry->AddOtherFiles(&files);
}

int CModelManager::GetTextureCount()
{
    if (!mTextureCache) {
        // Built in a local list and handed over when complete, so an error on the way leaves no
        // partial cache behind.
        auto cache = std::make_unique<StringList>();
        CModelManagerInfoIter walk(mEntries);
        while (CModelManagerInfo* entry = walk.next()) {
            if (!entry->model) {
                // The smart pointer would free only the list, so its strings have to go before the
                // error is raised.
                deleteAll(*cache);
                raiseModelError("null model in model manager", gMsgUnexpectedError, __LINE__);
            }
            StringList names;
            entry->model->CollectTextures(&names);
            StringIter each(names);
            // indexOf gives 0 for a name that is not in the list, so a texture shared by several
            // levels counts once: a, b and b, c make 3.
            while (VRKStr* name = each.next())
                if (cache->indexOf(*name) == 0) cache->add(new VRKStr(*name));
            // CollectTextures fills a list of strings that belong to this loop; the cache holds
            // copies of its own.
            deleteAll(names);
        }
        mTextureCache = cache.release();
    }
    return mTextureCache->count();
}

// ---------------------------------------------------------------- copies

CModelManager& CModelManager::operator=(const CModelManager& other)
{
    // Without this test RemoveAll would destroy the very entries that are to be copied.
    if (this == &other) return *this;
    RemoveAll();
    mCurrentModel = nullptr;
    // The setting first: the copies' models are shared with the other's
    // entries and must keep the setting they have there.
    mNightLighting = other.mNightLighting;
    CModelManagerInfoIter walk(other.mEntries);
    while (CModelManagerInfo* entry = walk.next()) {
        // Copies the entry but shares the model, so assigning loads no files.
        CModelManagerInfo* copy = entry->Clone();
        // The current model is recognised by its pointer, and the tag comes from the matching
        // entry. If several entries hold that model, the last one gives the tag.
        if (entry->model == other.mCurrentModel) {
            mCurrentModel = copy->model;
            std::memcpy(mCurrentTag, copy->tag, sizeof(mCurrentTag));
        }
        mEntries->add(copy);
        // A provisional choice, replaced if a later entry matches. It remains when the other's
        // current model belongs to none of its entries.
        if (mEntries->count() == 1 && !mCurrentModel) mCurrentModel = copy->model;
        if (copy->model) copy->model->SetNightLighting(mNightLighting);
    }
    DropTextureCache();
    // The last measures go along, so the copy keeps its level under the same hysteresis instead of
    // choosing anew.
    mLastPixelSize = other.mLastPixelSize;
    mLastSwitchDistance = other.mLastSwitchDistance;
    mSwapMode = other.mSwapMode;
    return *this;
}

CModelManager* CModelManager::Clone() const
{
    // Goes through operator=, so the copy shares the models by reference; the caller owns it.
    auto* copy = new CModelManager;
    *copy = *this;
    return copy;
}

// ---------------------------------------------------------------- stream items

int CModelManager::ReadTag(STag tag, CStream& stream)
{
    STag entryTag;
    char tagChars[5];
    VRKStr name;
    switch (tag.getCode()) {
    case 'modl':
        // The values must be read in the order in which WriteTags puts them: entry tag, name, then
        // the numbers. An item whose model cannot be created still counts as handled and simply
        // adds no entry.
        stream.ReadTagValue(entryTag);
        stream.ReadString(name);
        tagText(entryTag, tagChars);
        AddModel(name.getText(), tagChars, 0);
        return kTagHandled;
    case 'mod2': {
        int32_t pixelSize = 0;
        stream.ReadTagValue(entryTag);
        stream.ReadString(name);
        stream.ReadInt(pixelSize);
        tagText(entryTag, tagChars);
        AddModel(name.getText(), tagChars, pixelSize);
        // The first item that implies a way of switching decides it; later items of the other kind
        // do not change it.
        if (mSwapMode == kSwapNone) mSwapMode = kSwapByPixels;
        return kTagHandled;
    }
    case 'mod3': {
        int32_t pixelSize = 0;
        STag classTag;
        stream.ReadTagValue(entryTag);
        stream.ReadString(name);
        stream.ReadInt(pixelSize);
        stream.ReadTagValue(classTag);
        tagText(entryTag, tagChars);
        // The class code from the stream chooses what CreateModel builds. This item leaves
        // mSwapMode as it is.
        AddModelOfClass(name.getText(), tagChars, classTag.getCode(), pixelSize);
        return kTagHandled;
    }
    case 'mdst': {
        float nearDistance = 0.0f;
        float farDistance = 0.0f;
        stream.ReadTagValue(entryTag);
        stream.ReadString(name);
        stream.ReadFloat(nearDistance);
        stream.ReadFloat(farDistance);
        tagText(entryTag, tagChars);
        AddRangeModel(name.getText(), tagChars, nearDistance, farDistance);
        if (mSwapMode == kSwapNone) mSwapMode = kSwapByDistance;
        return kTagHandled;
    }
    default:
        // Tags not known here go to the base class.
        return CStreamableObject::ReadTag(tag, stream);
    }
}

void CModelManager::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    CModelManagerInfoIter walk(mEntries);
    while (CModelManagerInfo* entry = walk.next()) {
        // One form is used for all entries, chosen by mSwapMode and not by the item an entry was
        // read from.
        switch (mSwapMode) {
        case kSwapByPixels:
            stream.WriteTag('mod2', "---- model entry 2.  Swaps based on pixels----");
            break;
        case kSwapByDistance:
            stream.WriteTag('mdst', "---- model entry 4.  Swaps based on distance----");
            break;
        default:
            stream.WriteTag('modl', "---- model entry ----");
            break;
        }
        stream.WriteTagValue(STag::fromChars(entry->tag));
        stream.WriteString(VRKStr(entry->name));
        // These numbers must match the tag written above, since ReadTag expects one integer after
        // 'mod2', two floats after 'mdst' and nothing after 'modl'.
        if (mSwapMode == kSwapByPixels) {
            stream.WriteInt(entry->pixelSize);
        } else if (mSwapMode == kSwapByDistance) {
            stream.WriteFloat(entry->nearDistance);
            stream.WriteFloat(entry->farDistance);
        }
    }
}
