/*
 * Edits the damage regions of one articulated part, which are boxes holding scrape points, through
 * typed commands, keys and mouse clicks. All three inputs work on a shared selection of current
 * region and current point, each with an index beside it, and what they do not handle goes on to
 * CCad. Mouse work follows a pick state: idle clicks select a mesh vertex, while the two other
 * states grow a new region or place a new point. The part is moved to the origin and detached from
 * its parent while the editor lives, so it must outlive the editor, whose destructor puts both
 * back.
 */
#include "models/artic/damage_region_editor.h"

#include <cstdio>
#include <memory>

#include "foundation/errors/vrk_exception.h"
#include "foundation/math/transform.h"
#include "foundation/streams/tagged_stream.h"
#include "models/artic/artic_model.h"
#include "models/artic/artic_model_editor.h"
#include "models/parts/artic_part.h"
#include "render/draw2d/console_font.h"
#include "render/draw2d/draw2d.h"
#include "render/images/color_tables.h"
#include "render/pipeline/engine_vertex.h"
#include "render/pipeline/graphics_util.h"
#include "render/pipeline/pipeline.h"
#include "render/video/frame_buffer.h"
#include "shell/controls/key_state.h"
#include "sim/damage_region.h"

namespace {

constexpr const char* kDamageRegionSource = "core/SCRAPE";
constexpr int32_t kModeCount = 4;
constexpr int32_t kVertexColour = 1;

// Scan codes of the editor's own keys (the rest are the console's).
constexpr int kKeyF = 0x21;
constexpr int kKeyG = 0x22;

// Indexed by editMode, so the order has to match the mode values that MoveByMode switches on, and
// the count has to match kModeCount.
constexpr const char* kModeNames[kModeCount] = {
    "edit box size", "edit box location", "edit scrape point location", "select vertex"};

[[noreturn]] void fail(const char* message, int line)
{
    raiseException(message, gMsgInternalError, kDamageRegionSource, line);
}

// The offending word replaces the <<1>> marker in the message. The line comes from the caller's
// __LINE__, so the error names the place that failed and not this helper.
[[noreturn]] void failAtToken(const char* message, const VRKStr& word, int line)
{
    VRKStr text(message);
    text.substitute(word);
    fail(text.getText(), line);
}

bool leftShift() { return gKeyState[cad_keys::kLeftShift] != 0; }

int32_t toFixed(double feet) { return truncToInt32(feet * 256.0); }

// Compares addresses only and never reads through the point, but it does read the region, so it
// has to run before that region is deleted. A null on either side counts as not held.
bool regionHolds(const CDamageRegion* region, const CScrapePoint* point)
{
    if (!region || !point) return false;
    for (int i = 0; i < region->GetScrapePointCount(); ++i)
        if (region->GetScrapePoint(i) == point) return true;
    return false;
}

// The index one step on from `index` round `count` entries (count > 0).
int32_t stepRound(int32_t index, int32_t count, int32_t direction)
{
    index += direction;
    if (index >= count) return direction > 0 ? 0 : count - 1;
    if (index < 0) return count - 1;
    return index;
}

}  // namespace

// Both checks come before the part is touched. A throwing constructor gets no destructor call, so
// a failure after the move would leave the part displaced and without its parent.
CDamageRegionEditor::CDamageRegionEditor(CArticModel* editedPart) : part(editedPart)
{
    if (part->GetDamageRegionCount() > 0) {
        currentRegion = part->GetDamageRegion(0);
        if (!currentRegion) fail("Error creating damage editor: damage region info wrong", __LINE__);
    }
    if (currentRegion && currentRegion->GetScrapePointCount() > 0) {
        currentPoint = currentRegion->GetScrapePoint(0);
        if (!currentPoint) fail("Error creating damage editor: scrape point info wrong", __LINE__);
    }
    part->GetPosition(savedPosition[0], savedPosition[1], savedPosition[2]);
    part->SetPosition(0, 0, 0);
    savedParent = part->GetParent();
    part->SetParent(nullptr);
    prompt = "damageRegion> ";
}

CDamageRegionEditor::~CDamageRegionEditor()
{
    // A point still waiting for its click is in no region's list, so only the editor can free it.
    DropPendingPoint();
    part->SetPosition(savedPosition[0], savedPosition[1], savedPosition[2]);
    part->SetParent(savedParent);
}

int CDamageRegionEditor::ReadTag(STag tag, CStream& stream)
{
    // The value under this tag is skipped and reported as handled; other tags are left to CCad.
    if (tag != 'dame') return CCad::ReadTag(tag, stream);
    stream.SkipValue();
    return kTagHandled;
}

// ---------------------------------------------------------------- commands

void CDamageRegionEditor::ExecuteCommand(const VRKStr& line)
{
    // Words are cut from a copy, because CCad must receive the whole line when the first word is
    // not one of the editor's.
    VRKStr rest(line);
    const VRKStr word = rest.splitFirstWord();
    if (word == "new") {
        const VRKStr what = rest.splitFirstWord();
        if (what == "region") {
            int32_t minimum[3] = {0, 0, 0};
            int32_t maximum[3] = {0, 0, 0};
            // A part drawn without a mesh of its own has no box to start
            // from: its region starts as the all-zero box, as a click-grown
            // one does.
            if (CArticPart* mesh = part->GetPart()) {
                mesh->GetIntBounds(minimum, maximum);
                const STransform local = part->GetLocalTransform();
                local.TransformFixedPoint(minimum[0], minimum[1], minimum[2]);
                local.TransformFixedPoint(maximum[0], maximum[1], maximum[2]);
                // A turn in the local transform can swap the corners. Under a half turn, an axis
                // running from -10 to 20 comes out as 10 and -20, and ordering makes it -20 to 10
                // again.
                BoxOrder(minimum, maximum);
            }
            auto region = std::make_unique<CDamageRegion>();
            region->name = "noname";
            region->SetBox(minimum, maximum);
            // The plain pointer is taken before release, as the part takes over the region on the
            // next line. The index that follows counts on new regions being added at the end of
            // the list.
            currentRegion = region.get();
            part->AddDamageRegion(region.release());
            regionIndex = part->GetDamageRegionCount() - 1;
        } else if (what == "scrape") {
            if (!currentRegion) fail("Need an active damage region", __LINE__);
            auto point = std::make_unique<CScrapePoint>(currentRegion, 0, 0, 0);
            // The point stays in its unique_ptr until the region has accepted it, so it is freed
            // if adding throws.
            currentRegion->AddScrapePoint(point.get());
            currentPoint = point.release();
        } else {
            failAtToken("new: syntax error at token <<1>>", what, __LINE__);
        }
    } else if (word == "set") {
        const VRKStr what = rest.splitFirstWord();
        if (what == "increment") {
            const VRKStr value = rest.splitFirstWord();
            if (value.getLength() == 0) fail("Usage: set increment <value in feet>", __LINE__);
            // The step is kept in 1/256 foot: 0.5 becomes 128. Values below 1/256 foot become 0,
            // after which the movement keys have no effect.
            step = truncToInt32(static_cast<double>(static_cast<float>(value.toDouble())) * 256.0);
        } else if (what == "hp") {
            if (!currentRegion) fail("No current damage region", __LINE__);
            currentRegion->hitPoints = rest.splitFirstWord().toInt();
        } else if (what == "name") {
            if (!currentRegion) fail("No current damage region", __LINE__);
            currentRegion->name = rest.splitFirstWord();
        } else {
            failAtToken("set: syntax error at token <<1>>", what, __LINE__);
        }
    } else if (word == "next" || word == "prev") {
        const bool next = word == "next";
        const VRKStr what = rest.splitFirstWord();
        if (what == "region") {
            if (next) NextRegion();
            else PrevRegion();
        } else if (what == "mode") {
            if (next) NextMode();
            else PrevMode();
        } else if (what == "scrape") {
            if (!currentRegion) fail("Need active damage region", __LINE__);
            if (next) NextScrape();
            else PrevScrape();
        } else {
            failAtToken(next ? "next: syntax error at token <<1>>" : "prev: syntax error at token <<1>>", what,
                        __LINE__);
        }
    } else if (word == "remove") {
        const VRKStr what = rest.splitFirstWord();
        if (what == "region") {
            if (!currentRegion) fail("Need an active damage region", __LINE__);
            RemoveRegion();
        } else if (what == "scrape") {
            if (!currentRegion) fail("Need an active damage region", __LINE__);
            RemoveScrape();
        } else {
            failAtToken("remove: syntax error at token <<1>>", what, __LINE__);
        }
    } else if (word == "force") {
        // The word is read so that it does not reach the console; no force
        // has a meaning yet.
        rest.splitFirstWord();
    } else if (word == "collision") {
        if (!currentRegion) fail("Need active damage region", __LINE__);
        ToggleCollision();
    } else if (word == "click") {
        const VRKStr what = rest.splitFirstWord();
        if (what == "region") StartGrowingRegion();
        else if (what == "collision") StartPlacingPoint();
    } else {
        CCad::ExecuteCommand(line);
    }
}

// Changing region restarts the scrape selection at its first point. This also happens for a region
// without points, so GetScrapePoint has to cope with an index past the end.
void CDamageRegionEditor::NextRegion()
{
    const int32_t count = part->GetDamageRegionCount();
    if (count == 0) return;
    regionIndex = stepRound(regionIndex, count, 1);
    currentRegion = part->GetDamageRegion(regionIndex);
    scrapeIndex = 0;
    currentPoint = currentRegion->GetScrapePoint(0);
}

void CDamageRegionEditor::PrevRegion()
{
    const int32_t count = part->GetDamageRegionCount();
    if (count == 0) return;
    regionIndex = stepRound(regionIndex, count, -1);
    currentRegion = part->GetDamageRegion(regionIndex);
}

// Needs a current region; the command, the key handler and RemoveScrape's caller check for one
// beforehand. An empty list leaves the selection as it was.
void CDamageRegionEditor::NextScrape()
{
    const int32_t count = currentRegion->GetScrapePointCount();
    if (count == 0) return;
    scrapeIndex = stepRound(scrapeIndex, count, 1);
    currentPoint = currentRegion->GetScrapePoint(scrapeIndex);
}

void CDamageRegionEditor::PrevScrape()
{
    const int32_t count = currentRegion->GetScrapePointCount();
    if (count == 0) return;
    scrapeIndex = stepRound(scrapeIndex, count, -1);
    currentPoint = currentRegion->GetScrapePoint(scrapeIndex);
}

void CDamageRegionEditor::NextMode() { editMode = editMode >= kModeCount - 1 ? 0 : editMode + 1; }

void CDamageRegionEditor::PrevMode() { editMode = editMode <= 0 ? kModeCount - 1 : editMode - 1; }

// Expects a current region, which the command checks.
void CDamageRegionEditor::RemoveRegion()
{
    CDamageRegion* removed = currentRegion;
    if (removed == growingRegion) growingRegion = nullptr;
    // Nothing may keep pointing into the region once it is deleted: with no
    // region left there is no current region or point at all.
    currentRegion = nullptr;
    // This has to be asked while the region still exists, since the answer comes from its list of
    // points.
    if (regionHolds(removed, currentPoint)) currentPoint = nullptr;
    part->RemoveDamageRegion(removed);
    if (part->GetDamageRegionCount() == 0) {
        regionIndex = 0;
        scrapeIndex = 0;
        currentPoint = nullptr;
        return;
    }
    // Selects a region from those that remain and resets the scrape selection, so both pointers
    // are valid again.
    NextRegion();
}

void CDamageRegionEditor::RemoveScrape()
{
    // A point outside the region's list (one still waiting for its click,
    // or one of another region) is left alone.
    if (regionHolds(currentRegion, currentPoint)) {
        // The region only unlinks the point, and the delete here frees it. The unlinking comes
        // first so that the list never holds a dead pointer.
        currentRegion->RemoveScrapePoint(currentPoint);
        delete currentPoint;
        currentPoint = nullptr;
        if (currentRegion->GetScrapePointCount() == 0) scrapeIndex = 0;
    }
    // Runs even if nothing was removed, moving the selection on by one. With no points left it
    // returns at once and currentPoint stays null after a removal.
    NextScrape();
}

// Goes by scrapeIndex, as the status display does, and makes that point the current one, so the
// flag shown is the flag that changes.
void CDamageRegionEditor::ToggleCollision()
{
    if (currentRegion->GetScrapePointCount() == 0) return;
    CScrapePoint* point = currentRegion->GetScrapePoint(scrapeIndex);
    if (!point) return;
    currentPoint = point;
    point->collisionPoint = point->collisionPoint ? 0 : 1;
}

void CDamageRegionEditor::StartGrowingRegion()
{
    if (!part->GetPart()) return;
    // Starting to grow a region abandons a point still waiting to be placed.
    DropPendingPoint();
    auto region = std::make_unique<CDamageRegion>();
    region->name = "noname";
    // regionIndex is deliberately not relied on for the new region: it keeps its old value, and
    // CancelPick uses it to choose the region to go back to.
    growingRegion = currentRegion = region.get();
    part->AddDamageRegion(region.release());
    pickState = kGrowingRegion;
}

void CDamageRegionEditor::StartPlacingPoint()
{
    if (!currentRegion) return;
    DropPendingPoint();
    // The point stays out of the region's list until a click gives it a location. Until then
    // pendingPoint owns it, and DropPendingPoint is the way to discard it.
    pendingPoint = new CScrapePoint(currentRegion, 0, 0, 0);
    pendingPoint->collisionPoint = 1;
    currentPoint = pendingPoint;
    pickState = kPlacingPoint;
}

void CDamageRegionEditor::DropPendingPoint()
{
    if (!pendingPoint) return;
    // The selection is moved off the point before the delete, falling back to the listed point at
    // scrapeIndex, or to null without a region.
    if (currentPoint == pendingPoint) currentPoint = currentRegion ? currentRegion->GetScrapePoint(scrapeIndex) : nullptr;
    delete pendingPoint;
    pendingPoint = nullptr;
}

// Undoes the pick in progress. A region being grown is taken out of the part again, whereas a
// right click in Interact ends the growing and keeps it.
void CDamageRegionEditor::CancelPick()
{
    if (pickState == kGrowingRegion) {
        CDamageRegion* grown = growingRegion;
        growingRegion = nullptr;
        // Cleared before the region goes, because its points cannot be looked up afterwards.
        if (grown && regionHolds(grown, currentPoint)) currentPoint = nullptr;
        if (grown) part->RemoveDamageRegion(grown);
        currentRegion = part->GetDamageRegion(regionIndex);
    } else if (pickState == kPlacingPoint) {
        DropPendingPoint();
    }
    pickState = kIdle;
}

// ---------------------------------------------------------------- keys

void CDamageRegionEditor::ProcessInput()
{
    // The idle test comes first so that Esc is taken only when there is a pick to cancel;
    // otherwise it is left for CCad, which handles its input last.
    if (pickState != kIdle && takeCadKey(cad_keys::kEsc)) CancelPick();
    const bool shift = leftShift();
    if (takeCadKey(cad_keys::kM)) {
        if (shift) PrevMode();
        else NextMode();
    }
    if (takeCadKey(cad_keys::kD)) {
        if (shift) PrevRegion();
        else NextRegion();
    }
    if (takeCadKey(cad_keys::kS) && currentRegion) {
        if (shift) PrevScrape();
        else NextScrape();
    }
    // Each axis gets at most one step per call. If both keys of a pair are down, the later line
    // wins, so H beats F and T beats B.
    int32_t dx = 0, dy = 0, dz = 0;
    if (takeCadKey(kKeyF)) dx = -step;
    if (takeCadKey(cad_keys::kH)) dx = step;
    if (takeCadKey(kKeyG)) dy = shift ? step : -step;
    if (takeCadKey(cad_keys::kB)) dz = -step;
    if (takeCadKey(cad_keys::kT)) dz = step;
    if (takeCadKey(cad_keys::kA) && selectedVertex && currentRegion)
        currentRegion->GrowToInclude(toFixed(selectedVertex->x), toFixed(selectedVertex->y), toFixed(selectedVertex->z));
    MoveByMode(dx, dy, dz);
    CCad::ProcessInput();
}

// Called on every pass through ProcessInput, mostly with zero steps, which change nothing. In the
// vertex mode the keys move nothing either.
void CDamageRegionEditor::MoveByMode(int32_t dx, int32_t dy, int32_t dz)
{
    if (!currentRegion) return;
    switch (editMode) {
    case kBoxSize:
        // Both corners move half the step, so the box keeps its centre.
        currentRegion->MoveMin(-dx / 2, -dy / 2, -dz / 2);
        currentRegion->MoveMax(dx / 2, dy / 2, dz / 2);
        break;
    case kBoxLocation:
        currentRegion->MoveMin(dx, dy, dz);
        currentRegion->MoveMax(dx, dy, dz);
        break;
    case kPointLocation:
        if (currentPoint) {
            currentPoint->location[0] += dx;
            currentPoint->location[1] += dy;
            currentPoint->location[2] += dz;
        }
        break;
    default: break;
    }
}

// ---------------------------------------------------------------- mouse

void CDamageRegionEditor::Interact()
{
    if (pickState == kIdle) {
        if (!IsLeftButtonPressed()) return;
        // The press is cleared so that one click acts once, even if it hits nothing.
        ClearLeftButton();
        if (CArticPart* mesh = part->GetPart()) {
            const int vertex = mesh->PickVertex(gCadMouse.x, gCadMouse.y);
            // This points into the mesh's own vertices, so it holds only as long as the mesh keeps
            // them in place. A click that misses clears the selection.
            selectedVertex = vertex >= 0 ? &mesh->Vertex(vertex) : nullptr;
        }
        return;
    }
    // Tested on every call during a pick, not just on clicks, so that Draw can mark the point
    // under the mouse.
    pickHit = part->PickScreenPoint(gCadMouse.x, gCadMouse.y, pickedPoint, 1) ? 1 : 0;
    if (IsLeftButtonPressed()) {
        ClearLeftButton();
        if (pickHit && currentRegion) PickOnModel();
    }
    if (pickState == kGrowingRegion && IsRightButtonPressed()) {
        ClearRightButton();
        pickState = kIdle;
        // The finished region already belongs to the part, so forgetting the pointer keeps the
        // region and puts it beyond the reach of CancelPick.
        growingRegion = nullptr;
    }
}

void CDamageRegionEditor::PickOnModel()
{
    SVector local;
    // The hit goes through the same local transform as the mesh bounds in "new region", so clicked
    // points and starting boxes share one frame.
    part->GetLocalTransform().TransformPoint(local, pickedPoint);
    if (pickState == kGrowingRegion) {
        currentRegion->GrowToInclude(toFixed(local.x), toFixed(local.y), toFixed(local.z));
        // The pick state is left as it is, so further clicks keep enlarging the box until a right
        // click or Esc.
        return;
    }
    if (!pendingPoint) {
        pickState = kIdle;
        return;
    }
    CScrapePoint* point = pendingPoint;
    // Ownership passes to the region below. Were this pointer kept, DropPendingPoint would later
    // delete a point that the region still lists.
    pendingPoint = nullptr;
    point->feet = local;
    point->location[0] = toFixed(local.x);
    point->location[1] = toFixed(local.y);
    point->location[2] = toFixed(local.z);
    // Set again because the current region may have been switched by key or command since the
    // point was created.
    point->region = currentRegion;
    currentRegion->AddScrapePoint(point);
    pickState = kIdle;
}

// ---------------------------------------------------------------- drawing

void CDamageRegionEditor::Draw()
{
    part->Draw();
    part->DrawDamageRegions(regionIndex);
    if (pickHit) drawModelPointCross(pickedPoint);
    if (selectedVertex) {
        // Uses entry 0 of the shared engine vertices as scratch space, overwriting what was there.
        setVertexFromVector(0, selectedVertex->x, selectedVertex->y, selectedVertex->z);
        const EngineVertex& at = gEngineVertices[0];
        if (!vertexClipped(at)) {
            // The multiplication copies the colour index into all four bytes, so 1 becomes
            // 0x01010101.
            gColor = static_cast<uint32_t>(kVertexColour) * 0x01010101u;
            // Screen positions carry 16 fraction bits: 0x00648000, which is 100.5, gives pixel
            // 100. The vertex is drawn as a block of two by two pixels, each tested against the
            // inclusive window edges, so a block on the border is cut and not dropped.
            const int32_t x = at.sx >> 16, y = at.sy >> 16;
            const FrameBufferDesc& screen = gFrameBuffer;
            for (const int32_t px : {x, x + 1})
                for (const int32_t py : {y, y + 1})
                    if (px >= screen.xMin && px <= screen.xMax && py >= screen.yMin && py <= screen.yMax)
                        putPixel(px, py);
        }
    }
    if (showAxes) drawAxes3D();
}

void CDamageRegionEditor::DrawStatus()
{
    CCad::DrawStatus();
    const FrameBufferDesc& window = gFrameBuffer;
    const int32_t w = kConsoleCharWidth;
    const int32_t l = kConsoleGlyphRows;
    const int32_t bottom = window.yMax;
    // Longer text, such as a long region name, is cut to 95 characters plus the terminator.
    char text[96];
    const char* name = part->GetPartName()[0] ? part->GetPartName() : "No name";
    drawText(name, (window.xMin + window.xMax) / 2 - getEngineTextWidth(name) / 2, window.yMin);
    std::snprintf(text, sizeof text, "damage regions: %d", part->GetDamageRegionCount());
    drawText(text, w, bottom - 5 * l);

    switch (pickState) {
    case kIdle:
        // Checked before the mode is used as an index into kModeNames.
        if (editMode < 0 || editMode >= kModeCount) fail("Illegal edit mode", __LINE__);
        drawText(kModeNames[editMode], w, bottom - 2 * l);
        break;
    case kGrowingRegion:
        drawText("Left click a point to add to the region", w, bottom - 4 * l);
        drawText("Right click to end", w, bottom - 3 * l);
        break;
    case kPlacingPoint: drawText("Left click on the model to add a new collision point", w, bottom - 4 * l); break;
    default: break;
    }

    if (!currentRegion) return;
    std::snprintf(text, sizeof text, "Name: %s", currentRegion->name.getText());
    drawText(text, 20 * w, bottom - 6 * l);
    std::snprintf(text, sizeof text, "Hit Points: %d", currentRegion->hitPoints);
    drawText(text, 20 * w, bottom - 5 * l);
    std::snprintf(text, sizeof text, "Scrape pnts: %d", currentRegion->GetScrapePointCount());
    drawText(text, 20 * w, bottom - 4 * l);
    // Looks the point up by scrapeIndex and not through currentPoint, so a point still waiting for
    // its click is not shown. The line is left out if the region has no point at that index.
    if (const CScrapePoint* point = currentRegion->GetScrapePoint(scrapeIndex)) {
        std::snprintf(text, sizeof text, "collision pnt?: %d", point->collisionPoint);
        drawText(text, 20 * w, bottom - 3 * l);
    }
}
