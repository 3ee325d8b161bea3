// The vehicle light editor: its commands, keys, mouse steps, drawing, status
// lines and light files.
#include "models/artic/vehicle_light_editor.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "foundation/archives/keg_file_stream.h"
#include "foundation/archives/keg_manager.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/math/transform.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/text/lexer.h"
#include "models/artic/artic_model.h"
#include "models/artic/matrix_depth_guard.h"
#include "platform/assertion.h"
#include "platform/path.h"
#include "platform/replace_file.h"
#include "render/draw2d/console_font.h"
#include "render/draw2d/draw2d.h"
#include "render/pipeline/matrix_stack.h"
#include "render/pipeline/view_transform.h"
#include "render/video/frame_buffer.h"
#include "scenery/objects/model_object.h"
#include "shell/controls/key_state.h"
#include "sim/vehicle/vehicle.h"

namespace {

// The blink of the current light: half a second lit, half dark (1/65536 s).
constexpr int32_t kBlinkHalf = 0x8000;
// Picks farther than this from the mouse (pixels) are no pick.
constexpr double kPickReach = 1000000.0;
// A whole light set is at most 51 lights of a few hundred bytes each.
constexpr int32_t kSaveBufferSize = 1 << 18;
// Where the pick projects its points: out of the way of the drawing's vertices.
constexpr int kPickVertex = 9990;

// Scan codes of the editor's keys.
constexpr int kKeyD = 0x20;
constexpr int kVehicleLightEditorKeyF = 0x21;
constexpr int kVehicleLightEditorKeyG = 0x22;
constexpr int kVehicleLightEditorKeyH = 0x23;
constexpr int kKeyT = 0x14;
constexpr int kVehicleLightEditorKeyB = 0x30;

// The name takes the place of <<1>> in the message; userMessage is passed on unchanged.
[[noreturn]] void failNamed(const char* message, const char* name, const char* userMessage)
{
    VRKStr text(message);
    text.substitute(name);
    raiseException(text.getText(), userMessage, ZAV_SOURCE_FILE, __LINE__);
}

[[noreturn]] void cannotOpen(const char* name)
{
    failNamed("Could not open file world\\<<1>>", name, gMsgInternalError);
}

// The part's frame pushed on the matrix stack for as long as the scope lives.
class CPartScope {
public:
    // The guard member is built before this body runs, so it notes the depth without the push and
    // pops back to it at the end of the scope, also when pushMatrix raises. The inverse of the
    // model-to-part transform is the part's placement in the model, so points given in the part's
    // frame are projected correctly while the scope lives.
    explicit CPartScope(const CArticModel& part)
    {
        int32_t a[3], p[3];
        part.GetModelToPartTransform().GetInverseAngles(a[0], a[1], a[2], p[0], p[1], p[2]);
        pushMatrix(a[0], a[1], a[2], p[0], p[1], p[2]);
    }

private:
    CMatrixDepthGuard mGuard;
};

// Compares from the last dot, with the dot included and case respected: "a.b.svh" matches ".svh",
// "a.SVH" does not.
bool hasExtension(const char* name, const char* extension)
{
    const char* dot = std::strrchr(name, '.');
    return dot && std::strcmp(dot, extension) == 0;
}

} // namespace

CVehicleLightEditor::CVehicleLightEditor(CArticModel* editedModel)
    : CArticModelEditor(editedModel), edited(editedModel)
{
    prompt = "lights> ";
    ClearLights();
}

CVehicleLightEditor::~CVehicleLightEditor() { ClearLights(); }

// current is a plain pointer to a light owned by the list or by pending, so it must be nulled
// whenever these are emptied. The click state goes back to idle because nothing is left to place
// or move.
void CVehicleLightEditor::ClearLights()
{
    lights.clear();
    pending.reset();
    current = nullptr;
    clickState = kIdle;
    blinkTimer = 0;
}

// ---------------------------------------------------------------- commands

void CVehicleLightEditor::ExecuteCommand(const VRKStr& line)
{
    VRKStr first;
    CLexer(line).GetWord(first, 0);
    // A line starting with one of these words is handled here; any other goes to the base editor.
    // A new command needs its word in this list as well as a branch in Command.
    static const char* const kOwn[] = {"place", "move", "copy", "remove", "delete", "load", "save"};
    for (const char* word : kOwn) {
        if (!(first == word)) continue;
        RunGuardedCommand([&] { Command(line); });
        return;
    }
    CArticModelEditor::ExecuteCommand(line);
}

// Commands that need a light do nothing without a current one, and "place" with an unknown kind is
// ignored. Placing and moving merely set the click state; Interact does the rest on later calls.
void CVehicleLightEditor::Command(const VRKStr& line)
{
    CLexer words(line);
    VRKStr first, second;
    words.GetWord(first, 0);
    words.GetWord(second, 1);
    if (first == "place") {
        if (second == "light") {
            auto light = std::make_unique<CRunningLight>();
            light->firstTexture.setName("redlite.raw");
            Place(std::move(light));
        } else if (second == "spot") {
            Place(std::make_unique<CSpotLight>());
        } else if (second == "strobe") {
            Place(std::make_unique<CStrobeLight>());
        }
    } else if (first == "move") {
        if (current) clickState = kMoving;
    } else if (first == "copy") {
        if (!current) return;
        // The copy lies exactly on its original and becomes current, so that a following move
        // takes the copy. The list holds owning pointers, so its growth does not move the lights
        // themselves.
        lights.emplace_back(current->Clone(nullptr));
        current = lights.back().get();
    } else if (first == "remove" || first == "delete") {
        RemoveCurrent();
    } else if (first == "load") {
        LoadLights(second.getText());
    } else if (first == "save") {
        SaveLights(second.getText());
    }
}

// The new light stays in pending until Interact finds a click on the model; until then it is not
// in the list and is neither drawn by Draw, counted nor saved. A second place command before that
// click frees the first light.
void CVehicleLightEditor::Place(std::unique_ptr<CVehicleLight> light)
{
    light->phase = 1;
    light->on = 1;
    pending = std::move(light);
    current = pending.get();
    clickState = kPlacing;
}

void CVehicleLightEditor::RemoveCurrent()
{
    if (!current) return;
    // A light still waiting for its click is not in the list, so it is dropped from pending
    // instead.
    if (current == pending.get()) {
        pending.reset();
    } else {
        for (auto at = lights.begin(); at != lights.end(); ++at) {
            if (at->get() != current) continue;
            lights.erase(at);
            break;
        }
    }
    current = nullptr;
    // A move in progress has nothing left to move.
    clickState = kIdle;
}

// ---------------------------------------------------------------- keys

void CVehicleLightEditor::Nudge(int axis, float step)
{
    // The caller makes sure that there is a current light. Locations are in 1/256 ft and the sum
    // is cut towards zero: 100 with a step of -2.5 gives 97.
    current->location[axis] = static_cast<int32_t>(static_cast<float>(current->location[axis]) + step);
}

void CVehicleLightEditor::ProcessInput()
{
    if (current) {
        // The else chain acts on one key per call. It also keeps the nudges from running after a
        // removal, when current is null.
        if (takeCadKey(kKeyD)) RemoveCurrent();
        else if (takeCadKey(kVehicleLightEditorKeyH)) Nudge(0, kKeyStep);
        else if (takeCadKey(kVehicleLightEditorKeyF)) Nudge(0, -kKeyStep);
        else if (takeCadKey(kVehicleLightEditorKeyG)) Nudge(1, gKeyState[cad_keys::kLeftShift] ? kKeyStep : -kKeyStep);
        else if (takeCadKey(cad_keys::kT)) Nudge(2, kKeyStep);
        else if (takeCadKey(kVehicleLightEditorKeyB)) Nudge(2, -kKeyStep);
    }
    CArticModelEditor::ProcessInput();
}

// ---------------------------------------------------------------- mouse

bool CVehicleLightEditor::PickModelPoint(SVector& hit)
{
    return edited && edited->PickScreenPoint(gCadMouse.x, gCadMouse.y, hit, 1) != 0;
}

CArticModel* CVehicleLightEditor::PartUnderMouse() { return PickPart(); }

// Ties the light to the part under the mouse and stores the point in that part's frame. With no
// part there the light stays unchanged and the result is false.
bool CVehicleLightEditor::PutAt(CVehicleLight& light, const SVector& hit)
{
    CArticModel* part = PartUnderMouse();
    if (!part) return false;
    SVector local;
    part->GetModelToPartTransform().TransformPoint(local, hit);
    light.SetPartName(part->GetPartName());
    const double feet[3] = {local.x, local.y, local.z};
    // Feet to 1/256 ft, cut towards zero: 1.5 ft becomes 384.
    for (int k = 0; k < 3; ++k) light.location[k] = static_cast<int32_t>(feet[k] * 256.0);
    return true;
}

void CVehicleLightEditor::Interact()
{
    // Keeps the light in its lit phase while it is being placed or moved, so that the blink cannot
    // leave it dark for its half second.
    if (clickState != kIdle && current) current->phase = 1;
    const bool click = IsLeftButtonPressed() != 0;
    // The click is used up here, so that one press does not select, place and finish a move on
    // successive calls.
    if (click) ClearLeftButton();
    if (clickState == kIdle) {
        // A click replaces the selection, and clears it when PickLight finds no light.
        if (click) current = PickLight(gCadMouse.x, gCadMouse.y);
        if (current) current->Update();
        return;
    }
    SVector hit;
    const bool picked = PickModelPoint(hit);
    if (picked) DrawHitCross(hit);
    if (clickState == kPlacing) {
        // Placing goes on until a click lands on the model; a click beside it is swallowed.
        if (!click || !picked || !pending) return;
        if (!PutAt(*pending, hit)) {
            // A point of the model always lies on one of its parts.
            VRK_CHECK(0);
            return;
        }
        // Moving the unique_ptr leaves the light at its address, so current still points at it and
        // the placed light stays selected.
        lights.push_back(std::move(pending));
        clickState = kIdle;
        return;
    }
    // A moved light follows the mouse at each call while the mouse is over the model. A click ends
    // the move even off the model, and the light then stays where it was last put.
    if (picked && current) PutAt(*current, hit);
    if (click) clickState = kIdle;
}

// Projects each light in its part's frame and returns the one nearest to the given pixel, or null.
// Lights whose part is not found, and those clipped or not in front of the eye, are passed over.
CVehicleLight* CVehicleLightEditor::PickLight(int32_t x, int32_t y)
{
    if (!edited) return nullptr;
    CVehicleLight* nearest = nullptr;
    double best = kPickReach;
    for (const auto& light : lights) {
        CArticModel* part = edited->FindPart(light->GetPartName());
        if (!part) continue;
        CPartScope scope(*part);
        setVertex(kPickVertex, {light->location[0], light->location[1], light->location[2]});
        const EngineVertex& at = gEngineVertices[kPickVertex];
        if (vertexClipped(at) || at.z <= 0) continue;
        // The screen coordinates carry 16 fraction bits: 0x640000 shifted right by 16 is pixel
        // 100.
        const double dx = (at.sx >> 16) - x, dy = (at.sy >> 16) - y;
        const double distance = dx * dx + dy * dy;
        // distance is squared while best is not, hence the square here and the root below. A light
        // 3 and 4 pixels off gives 25 and sets best to 5; a later one at 4 and 4 gives 32 and
        // loses. On a tie the earlier light stays.
        if (distance < best * best) {
            best = std::sqrt(distance);
            nearest = light.get();
        }
    }
    return nearest;
}

// ---------------------------------------------------------------- drawing

void CVehicleLightEditor::Draw()
{
    CArticModelEditor::Draw();
    if (!edited) return;
    for (const auto& light : lights) {
        CArticModel* part = edited->FindPart(light->GetPartName());
        // A light whose part is not in the tree is not drawn but stays in the list, and is still
        // counted and saved.
        if (!part) continue;
        CPartScope scope(*part);
        if (light.get() != current) {
            light->Draw();
            continue;
        }
        // The timer advances only for the current light. With frames of 16384 it reaches 32768
        // after two, which is not yet above the limit, so the third frame switches the phase and
        // starts again from 0.
        blinkTimer += frameTime;
        if (blinkTimer > kBlinkHalf) {
            light->phase = light->phase == 1 ? 0 : 1;
            blinkTimer = 0;
        }
        if (light->phase == 1) light->Draw();
    }
}

void CVehicleLightEditor::DrawStatus()
{
    CArticModelEditor::DrawStatus();
    char text[96];
    switch (clickState) {
    case kPlacing:
        drawText("Left click the location for the light", kConsoleCharWidth, gFrameBuffer.yMax - 4 * kConsoleGlyphRows);
        break;
    case kMoving:
        drawText("Left click its new location", kConsoleCharWidth, gFrameBuffer.yMax - 4 * kConsoleGlyphRows);
        break;
    default:
        std::snprintf(text, sizeof text, "lights: %d", static_cast<int>(lights.size()));
        drawText(text, kConsoleCharWidth, 4 * kConsoleGlyphRows);
        if (current) {
            // Shown in feet within the part's frame: a stored 384 reads 1.50.
            std::snprintf(text, sizeof text, "Light (%3.2f,%3.2f,%3.2f)", current->location[0] / 256.0,
                current->location[1] / 256.0, current->location[2] / 256.0);
            drawText(text, 30 * kConsoleCharWidth, gFrameBuffer.yMax - 4 * kConsoleGlyphRows);
        }
        break;
    }
}

// ---------------------------------------------------------------- files

void CVehicleLightEditor::LoadLights(const char* fileName)
{
    // The name and the file are checked before anything is cleared, so that
    // a load that cannot happen keeps the lights being edited.
    if (!std::strchr(fileName, '.')) raiseException("Filename must have extension.", gMsgInternalError, ZAV_SOURCE_FILE, __LINE__);
    if (!isSafeDataFileName(fileName)) cannotOpen(fileName);
    std::unique_ptr<CKegFileStream> stream(
        new (std::nothrow) CKegFileStream("world", fileName, "rt", kVehicleStream, true, kTextStream));
    if (!stream) raiseException("No memory for new file stream", gMsgOutOfMemory, ZAV_SOURCE_FILE, __LINE__);
    if (!stream->IsOpen()) cannotOpen(fileName);
    // From here on the old set is gone, including a light still waiting to be placed.
    ClearLights();
    manager.Clear();
    // In an .svh file the light manager's record is first sought by its tag; other files are read
    // from their beginning.
    if (hasExtension(fileName, ".svh")) stream->FindTag('ltmn');
    manager.ReadObject(*stream, true);
    stream.reset();
    // The editor works on clones, so edits do not touch the manager's lights. Empty slots are
    // skipped, and slot order becomes list order.
    for (int slot = 0; slot < CVehicleLightManager::kSlotCount; ++slot)
        if (const CVehicleLight* light = manager.LightAt(slot)) lights.emplace_back(light->Clone(nullptr));
}

void CVehicleLightEditor::SaveLights(const char* fileName)
{
    if (!isSafeDataFileName(fileName)) cannotOpen(fileName);
    // The set is gathered first: a set too large for the table fails before
    // the file is touched. Every entry goes under the zero key, so the lights
    // take consecutive slots in list order and keep their own identity tags.
    CVehicleLightManager saved;
    // Clones go into the table, so the edited lights stay with the list. A light still waiting for
    // its click is not part of the set.
    for (const auto& light : lights) saved.Store(STag(), light->Clone(nullptr));
    std::unique_ptr<CMemoryStream> stream(
        new (std::nothrow) CMemoryStream(kSaveBufferSize, kVehicleStream, true, kTextStream));
    // Both are tested, since the stream object can exist without its buffer.
    if (!stream || !stream->GetBuffer())
        raiseException("No memory for new file stream", gMsgOutOfMemory, ZAV_SOURCE_FILE, __LINE__);
    // The whole text is built in memory first, so an error while writing the records comes before
    // any file is created.
    saved.WriteObject(*stream);
    platform::PendingFile file;
    // The steps stop at the first failure, so commit is reached only after the write succeeded.
    // The stream position gives the number of bytes to write, not the full buffer size.
    const bool written = file.create(platform::resolvePath(kegMakePath("world", fileName))) &&
        file.write(std::string_view(stream->GetBuffer(), static_cast<size_t>(stream->GetPosition()))) &&
        file.commit();
    if (!written) cannotOpen(fileName);
}
