// The articulated model manager: parts driven by name in every level of
// detail, reads from the sim model, and the part callbacks carried over when
// the level of detail changes.
#include "models/artic/artic_model_manager.h"

#include <algorithm>

#include <cstring>
#include <string>

#include "foundation/errors/vrk_exception.h"
#include "foundation/math/transform.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/text/vrk_str.h"
#include "models/artic/artic_model.h"
#include "models/parts/part_polygon.h"
#include "platform/assertion.h"
#include "sim/body/bounding_surface_manager.h"
#include "sim/damage_region.h"

namespace {

// 32768 / pi truncated: what the tree's angle units are taken as.
constexpr double kRadiansToAngle = 10430.0;
// Half a turn is 32768 units. This is not the exact inverse of the factor above: pi radians become
// 32766 units, which read back as about 3.1414. Reading an angle and setting it again can
// therefore move it slightly toward zero.
constexpr double kAngleToRadians = 3.14159265358979323846 / 32768.0;

// The last lookup: the model asked, the name asked and the node found.
struct SPartLookup {
    // Both pointers are held without ownership and the model is recognised by its address. After
    // nodes are deleted or renamed, the cache must be emptied with ClearPartLookupCache before the
    // next lookup, or a stale node could be returned.
    CModel* model = nullptr;
    std::string name;
    CArticModel* node = nullptr;
};
SPartLookup gPartLookup;

// The first character sits in the highest byte: the tag 'comp' is 0x636f6d70 and gives 'c' from
// the shift by 24 and 'p' from the shift by 0. WriteTags packs the characters in the same order.
void tagChars(STag tag, char out[5])
{
    const uint32_t code = tag.getCode();
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((code >> (24 - 8 * i)) & 0xff);
    out[4] = '\0';
}

}  // namespace

// One radian gives 10430 and minus one gives -10430. An angle smaller than 1/10430 radian becomes
// 0, so a turn that small has no effect.
int32_t radiansToAngle(double radians) { return truncToInt32(radians * kRadiansToAngle); }

void ClearPartLookupCache() { gPartLookup = SPartLookup(); }

CModelManagerInterface* createArticModelManager() { return new CArticModelManager; }

// The cache is shared by all managers, so making one, also through Clone, drops the last lookup.
// That costs no more than a new search.
CArticModelManager::CArticModelManager() { ClearPartLookupCache(); }

CArticModelManager::~CArticModelManager() = default;

CArticModel* CArticModelManager::FindPartCached(CModel* model, const char* partName)
{
    // This check lets callers pass the model of an entry as it is, even null, and makes the cast
    // below valid.
    if (!model || !partName || !model->IsArticulated()) return nullptr;
    if (gPartLookup.node && gPartLookup.model == model && gPartLookup.name == partName) return gPartLookup.node;
    CArticModel* node = static_cast<CArticModel*>(model)->FindPart(partName);
    // A miss is not stored. It leaves the earlier hit in place, and the same missing name is
    // searched for again at the next call.
    if (node) {
        gPartLookup.model = model;
        gPartLookup.name = partName;
        gPartLookup.node = node;
    }
    return node;
}

// Entries without a model, with a model that is not articulated or without the named part are
// passed over silently, so a misspelt name does nothing and raises no error.
template <typename Action>
void CArticModelManager::ForEachPart(const char* partName, Action action) const
{
    CModelManagerInfoIter walk(&GetEntries());
    while (CModelManagerInfo* entry = walk.next())
        if (CArticModel* node = FindPartCached(entry->model, partName)) action(*node);
}

CArticModel* CArticModelManager::SimPart(const char* partName) const { return FindPartCached(mSimModel, partName); }

// Null stands both for no sim model and for one that is not articulated. The damage region
// functions then report nothing.
CArticModel* CArticModelManager::SimTree() const
{
    return mSimModel && mSimModel->IsArticulated() ? static_cast<CArticModel*>(mSimModel) : nullptr;
}

// ---------------------------------------------------------------- entries

void CArticModelManager::AddEntry(const char* name, CModel* model, const char* tag, int32_t pixelSize)
{
    // The base class must add the entry first, since the lookup below finds the sim model by
    // selecting its tag among the entries.
    CModelManager::AddEntry(name, model, tag, pixelSize);
    if (!tag || std::strncmp(tag, mSimTag, 4) != 0) return;
    // The sim model is reached by selecting its tag for a moment. The tag in use before is saved
    // and selected again, so adding an entry does not change the current level of detail.
    char saved[5];
    GetCurrentTag(saved);
    SelectTag(mSimTag);
    mSimModel = GetCurrentModel();
    SelectTag(saved);
}

int32_t CArticModelManager::GetSize(int32_t& dx, int32_t& dy, int32_t& dz) const
{
    return CModelManager::GetSize(dx, dy, dz);
}

void CArticModelManager::OnModelChanged(CModel* oldModel, CModel* newModel)
{
    // Callbacks move from one tree to another, so there is nothing to do when the model stays the
    // same or either side is missing.
    if (oldModel == newModel || !oldModel || !newModel) return;
    if (!oldModel->IsArticulated() || !newModel->IsArticulated()) return;
    static_cast<CArticModel*>(oldModel)->MovePartCallbacks(*static_cast<CArticModel*>(newModel));
}

CArticModelManager& CArticModelManager::Assign(const CArticModelManager& other)
{
    CModelManager::operator=(other);
    std::memcpy(mSimTag, other.mSimTag, sizeof mSimTag);
    // The other manager's pointer refers to its own entry, so it is not copied. The sim model is
    // found again by tag among this manager's entries, and stays null if none has the tag.
    mSimModel = nullptr;
    CModelManagerInfoIter walk(&GetEntries());
    while (CModelManagerInfo* entry = walk.next()) {
        if (std::strncmp(entry->tag, mSimTag, 4) != 0) continue;
        if (!entry->model) platform::assertionFailed("info->model", "core/articmm", __LINE__);
        mSimModel = entry->model;
        break;
    }
    return *this;
}

CModelManager* CArticModelManager::Clone() const
{
    // The caller owns the copy.
    auto* copy = new CArticModelManager;
    copy->Assign(*this);
    return copy;
}

int CArticModelManager::ReadTag(STag tag, CStream& stream)
{
    if (tag != 'simu') return CModelManager::ReadTag(tag, stream);
    STag value;
    stream.ReadTagValue(value);
    // AddEntry compares against this tag, so entries read before it would be matched with the
    // default "comp".
    tagChars(value, mSimTag);
    return kTagHandled;
}

void CArticModelManager::WriteTags(CStream& stream)
{
    // The sim tag first, so that the entries read after it meet the file's tag.
    stream.WriteTag('simu', "---- sim model ----");
    uint32_t code = 0;
    // The cast to an unsigned byte keeps a character above 127 from spreading its sign over the
    // bytes already packed. For "comp" the code grows from 0x63 to 0x636f, 0x636f6d and
    // 0x636f6d70.
    for (int i = 0; i < 4; ++i) code = (code << 8) | static_cast<uint8_t>(mSimTag[i]);
    stream.WriteTagValue(STag(code));
    CModelManager::WriteTags(stream);
}

// ---------------------------------------------------------------- parts by name

void CArticModelManager::SetPartPosition(const char* partName, const SVector& feet)
{
    SetPartPositionInt(partName, feetToUnits(feet.x), feetToUnits(feet.y), feetToUnits(feet.z));
}

void CArticModelManager::SetPartPositionInt(const char* partName, int32_t x, int32_t y, int32_t z)
{
    ForEachPart(partName, [&](CArticModel& node) { node.SetPosition(x, y, z); });
}

void CArticModelManager::SetPartRotation(const char* partName, const SVector& radians)
{
    // The vector holds heading in y and bank in z, while the integer form takes pitch, bank,
    // heading, so z is passed before y. Radians (0, 1, 2) give pitch 0, bank 20860 and heading
    // 10430.
    SetPartRotationInt(partName, radiansToAngle(radians.x), radiansToAngle(radians.z), radiansToAngle(radians.y));
}

void CArticModelManager::SetPartRotationInt(const char* partName, int32_t pitch, int32_t bank, int32_t heading)
{
    ForEachPart(partName, [&](CArticModel& node) { node.SetRotation(pitch, bank, heading); });
}

void CArticModelManager::RotatePart(const char* partName, const SVector& radians)
{
    // Each step is truncated on its own and the lost fraction is not carried over. A step of 0.001
    // radian is 10 units, so a thousand steps turn the part by 10000 units, against 10430 for one
    // step of a whole radian.
    RotatePartInt(partName, radiansToAngle(radians.x), radiansToAngle(radians.z), radiansToAngle(radians.y));
}

void CArticModelManager::RotatePartInt(const char* partName, int32_t dPitch, int32_t dBank, int32_t dHeading)
{
    ForEachPart(partName, [&](CArticModel& node) { node.Rotate(dPitch, dBank, dHeading); });
}

void CArticModelManager::SetPartWorldPose(const char* partName, const SVector& feet, const SVector& radians)
{
    // The values are converted once, before the walk, so that every level of detail gets the same
    // integers.
    const int32_t x = feetToUnits(feet.x);
    const int32_t y = feetToUnits(feet.y);
    const int32_t z = feetToUnits(feet.z);
    const int32_t pitch = radiansToAngle(radians.x);
    const int32_t bank = radiansToAngle(radians.z);
    const int32_t heading = radiansToAngle(radians.y);
    ForEachPart(partName, [&](CArticModel& node) { node.SetWorldPose(x, y, z, pitch, bank, heading); });
}

void CArticModelManager::HidePart(const char* partName)
{
    // The part is hidden in each level that has it, so it does not reappear when another level is
    // shown.
    ForEachPart(partName, [](CArticModel& node) { node.SetHidden(1); });
}

void CArticModelManager::ShowPart(const char* partName)
{
    ForEachPart(partName, [](CArticModel& node) { node.SetHidden(0); });
}

int CArticModelManager::AddPartCallback(const char* partName, int (*draw)(void*), void* data,
    int (*shadow)(void*, const SVector&, const SVector&))
{
    int taken = 0;
    CModelManagerInfoIter walk(&GetEntries());
    while (CModelManagerInfo* entry = walk.next()) {
        // The callback is given to the tree, which takes the part's name itself, so the lookup
        // serves just to pass over trees without the part. This is why ForEachPart, which hands
        // out the node, is not used.
        if (!entry->model || !entry->model->IsArticulated() || !FindPartCached(entry->model, partName)) continue;
        taken += static_cast<CArticModel*>(entry->model)->AddPartCallback(partName, draw, data, shadow);
    }
    return taken;
}

int CArticModelManager::AddPartCallback(const VRKStr& partName, PartDrawCallback draw, void* object, void* data)
{
    // A record is the same when all three pointers agree. Registering it again reuses the stored
    // record, so the list does not grow and the trees are given the same pointer.
    auto same = [&](const SObjectCallback& record) {
        return record.draw == draw && record.object == object && record.data == data;
    };
    auto record = std::find_if(mObjectCallbacks.begin(), mObjectCallbacks.end(), same);
    // The trees receive the address of this record. A list keeps its elements in place as it
    // grows, whereas a vector could move them and leave the trees with dead pointers. For the same
    // reason a record must not be erased while a tree still holds it.
    if (record == mObjectCallbacks.end()) record = mObjectCallbacks.insert(mObjectCallbacks.end(), {draw, object, data});
    // The trees call with a single pointer and expect an int, so this function unpacks the record
    // and makes the two-argument call. It must capture nothing, or the unary plus below could not
    // turn it into a plain function pointer.
    auto call = [](void* pointer) {
        auto* callback = static_cast<SObjectCallback*>(pointer);
        callback->draw(callback->object, callback->data);
        return 0;
    };
    return AddPartCallback(partName.getText(), +call, &*record, nullptr);
}

void CArticModelManager::SetPartAngles(const VRKStr& partName, int32_t pitch, int32_t heading, int32_t bank)
{
    // Heading and bank change places between the two signatures. The angles are already in the
    // tree's units, so nothing is converted.
    SetPartRotationInt(partName.getText(), pitch, bank, heading);
}

// ---------------------------------------------------------------- reads from the sim model

void CArticModelManager::GetPartPositionInt(const char* partName, int32_t& x, int32_t& y, int32_t& z)
{
    // Zeros are also what a part at the origin gives, so the result alone does not tell a missing
    // part from one placed there.
    x = y = z = 0;
    if (CArticModel* node = SimPart(partName)) node->GetPosition(x, y, z);
}

void CArticModelManager::GetPartPosition(const char* partName, SVector& feet)
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    GetPartPositionInt(partName, x, y, z);
    // There are 256 units to a foot, and dividing by a double keeps the fraction: 384 units are
    // 1.5 feet.
    feet = SVector(x / 256.0, y / 256.0, z / 256.0);
}

void CArticModelManager::GetPartRotationInt(const char* partName, int32_t& pitch, int32_t& bank, int32_t& heading)
{
    pitch = bank = heading = 0;
    if (CArticModel* node = SimPart(partName)) node->GetRotation(pitch, bank, heading);
}

void CArticModelManager::GetPartRotation(const char* partName, SVector& radians)
{
    int32_t pitch = 0;
    int32_t bank = 0;
    int32_t heading = 0;
    GetPartRotationInt(partName, pitch, bank, heading);
    // Heading goes to y and bank to z, the reverse of the swap made when setting. A pitch of 16384
    // units is a quarter turn, about 1.5708 radians.
    radians = SVector(pitch * kAngleToRadians, heading * kAngleToRadians, bank * kAngleToRadians);
}

void CArticModelManager::GetPartWorldPose(const char* partName, SVector& position, SVector& orientation)
{
    CArticModel* node = SimPart(partName);
    // The outputs keep their old contents here, so a caller that may ask for a missing part has to
    // fill them beforehand.
    if (!node) return;
    node->GetWorldTransform().GetAnglesAndOffset(position, orientation);
}

// ---------------------------------------------------------------- damage regions

int CArticModelManager::HasDamageRegions()
{
    CArticModel* tree = SimTree();
    return tree ? tree->HasDamageRegions() : 0;
}

void CArticModelManager::ForEachDamageRegion(const std::function<void(CDamageRegion&, const STransform&)>& visitor)
{
    if (CArticModel* tree = SimTree()) tree->ForEachDamageRegion(visitor);
}

void CArticModelManager::CollectScrapePoints(CScrapePointList* list)
{
    if (CArticModel* tree = SimTree()) tree->CollectScrapePoints(list);
}

// ---------------------------------------------------------------- the simulation's interfaces

SVector CArticModelManager::GetPartPosition(const VRKStr& partName)
{
    SVector feet;
    GetPartPosition(partName.getText(), feet);
    return feet;
}

SVector CArticModelManager::GetPartRotation(const VRKStr& partName)
{
    SVector radians;
    GetPartRotation(partName.getText(), radians);
    return radians;
}

void CArticModelManager::SetPartPosition(const VRKStr& partName, const SVector& position)
{
    // Passing the text selects the const char* overload. Handing on partName itself would make
    // this function call itself without end, and the same goes for the other forwarding functions
    // here.
    SetPartPosition(partName.getText(), position);
}

void CArticModelManager::SetPartRotation(const VRKStr& partName, const SVector& angles)
{
    SetPartRotation(partName.getText(), angles);
}

void CArticModelManager::HidePart(const VRKStr& partName) { HidePart(partName.getText()); }

void CArticModelManager::ShowPart(const VRKStr& partName) { ShowPart(partName.getText()); }

bool CArticModelManager::HasBoundingSurfaces() const
{
    CArticModel* tree = SimTree();
    return tree && tree->HasDamageRegions();
}

void CArticModelManager::AddDamageRegionBoxes(CBoundingSurfaceManager& manager)
{
    // The boxes come from the sim model whichever level of detail is current, so a change of level
    // does not change them.
    ForEachDamageRegion([&manager](CDamageRegion& region, const STransform& frame) {
        manager.AddDamageRegionBox(region, frame);
    });
}

void CArticModelManager::ListScrapePoints(CScrapePointList& points) const
{
    // This goes to the tree directly because the member CollectScrapePoints is not const and
    // cannot be called from here.
    if (CArticModel* tree = SimTree()) tree->CollectScrapePoints(&points);
}

bool CArticModelManager::HasPart(const VRKStr& partName) const
{
    CModelManagerInfoIter walk(&GetEntries());
    while (CModelManagerInfo* entry = walk.next())
        if (FindPartCached(entry->model, partName.getText())) return true;
    return false;
}

void CArticModelManager::SetPartState(const VRKStr& partName, bool on)
{
    // On means visible. The change reaches each level that has the part, as with ShowPart and
    // HidePart called by themselves.
    if (on)
        ShowPart(partName.getText());
    else
        HidePart(partName.getText());
}
