// The Models and Goto menus of the editor started headless on the sample
// world: placing, carrying, copying, renaming and deleting scenery objects,
// the name prompt, the go-to commands and the stored start position. The
// user's answers come from scripted dialogs and the message-box recorder.
#include "editor/app/editor_screen.h"
#include "editor/dialogs/edit_scenery_dlg.h"
#include "editor/dialogs/goto_dialogs.h"
#include "editor/dialogs/object_dialogs.h"
#include "editor/dialogs/terrain_dialogs.h"
#include "foundation/archives/keg_file.h"
#include "foundation/objects/type_registry.h"
#include "foundation/text/vrk_str.h"
#include "platform/keyboard_scancodes.h"
#include "platform/video_window.h"
#include "render/video/frame_bridge.h"
#include "scenery/objects/model_object.h"
#include "scenery/objects/model_services.h"
#include "scenery/objects/scenery_manager.h"
#include "scenery/objects/world_globals.h"
#include "shell/controls/key_state.h"
#include "shell/toolkit/standard_form.h"
#include "foundation/streams/memory_stream.h"
#include "sim/airplane/aircraft_systems.h"
#include "sim/sample_airport.h"
#include "sim/vehicle/vehicle.h"
#include "sim/vehicle/vehicle_equipment.h"
#include "support/restored_value.h"
#include "systems/container/check_set_manager.h"
#include "systems/container/systems.h"
#include "systems/fuel/fuel_manager.h"
#include "systems/fuel/fuel_subsystem.h"
#include "systems/network/systems_install.h"
#include "support/editor_app_fixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <deque>
#include <iostream>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>


namespace {

using toolkit::IDCANCEL;
using toolkit::IDOK;

// The tests share one route: Place or a click makes an object the one to move (gMoveObject),
// commands are issued by number, and OnIdle passes carry the object along with the camera object.
// Results are read from the object, from the recorded boxes or from the scenery file on disk.
class ObjectCommandsTest : public test_support::EditAppTest {
protected:
    // The form hook and the key table are globals that outlive the application. A hook left behind
    // could refer to a finished test's local variables, and a Shift key left down would change
    // what a ground click does in the next test.
    void TearDown() override
    {
        toolkit::gModalFormIdle = nullptr;
        gKeyState[kScanLeftShift] = 0;
        EditAppTest::TearDown();
    }
    // An answer to the name prompt: the name typed, then OK.
    static std::function<void(toolkit::CStandardForm&)> Name(const std::string& name)
    {
        // The name is captured by value, since the answer runs later, when the prompt opens. The
        // caption check catches an answer that reaches the wrong dialog.
        return [name](toolkit::CStandardForm& form) {
            EXPECT_EQ(form.caption(), "Modify Scenery Object Name");
            form.type(CModifySceneryObjectName::IDC_NAME, name);
            form.click(IDOK);
        };
    }
    static std::function<void(toolkit::CStandardForm&)> Cancel()
    {
        return [](toolkit::CStandardForm& form) { form.click(IDCANCEL); };
    }
    static std::vector<std::string> Boxes()
    {
        std::vector<std::string> texts;
        for (const auto& box : platform::headlessMessageBoxes().shown()) texts.push_back(box.text);
        return texts;
    }
    static std::string NameOf(CWorldObject* object)
    {
        // Gives an empty text for anything that is not a model object, so a wrong object shows up
        // as a failed comparison and not as a crash.
        const CModelObject* model = asModelObject(object);
        return model ? model->GetName().getText() : "";
    }
    static std::string ModelFileOf(CWorldObject* object)
    {
        const CModelObject* model = asModelObject(object);
        // An object without a model file also gives an empty text; the custom model test relies on
        // this for a plain beacon and windsock.
        if (!model || !model->GetModelManager()) return "";
        VRKStr name;
        model->GetModelManager()->GetCurrentModelFileName(name);
        return name.getText();
    }
    // A shared model keeps the name it was first loaded under, in whatever
    // case: the file name is compared in capitals.
    static std::string ModelFileUpper(CWorldObject* object) { return kegUpper(ModelFileOf(object).c_str()); }
    // The text of the scenery file of the half tile that holds the position.
    static std::string SceneryFileAt(const SPosition& place)
    {
        // The file is found from the position, so the object's present place decides which half
        // tile is read. It is read from disk at each call, and a file that does not exist gives an
        // empty text.
        const VRKStr name = CSceneryManager::AreaFileName(CGlobe::GetHalfTileX(place), CGlobe::GetHalfTileZ(place));
        std::ifstream file(platform::resolvePath(name.getText()), std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    // Places a sample model under the name as the object to move.
    CWorldObject* Place(const std::string& name)
    {
        // The command leaves its result in gMoveObject, which is handed back here; it is null when
        // the object could not be made.
        mApp->PlaceStaticModel("models\\sample.bin", name);
        return gMoveObject;
    }

};

TEST_F(ObjectCommandsTest, ThePlacedModelFollowsTheCameraAndAReplacedOneIsNotLeftDark)
{
    Start();
    mApp->OnIdle(0);
    CWorldObject* first = Place("First");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(NameOf(first), "First");
    EXPECT_EQ(ModelFileUpper(first), "SAMPLE.BIN");
    EXPECT_TRUE(first->TestGestalt(kGestaltScenery));
    // Placed where the camera object stands, then blinking from pass to pass.
    EXPECT_NEAR(first->GetPosition().DistanceTo(gCameraObject->GetPosition()), 0.0, 1.0);
    mApp->OnIdle(0);
    mApp->OnIdle(0);
    // Two passes bring the blinking object to its dark phase. This is asserted because the check
    // after the replacement would prove nothing if the first object were visible already.
    ASSERT_FALSE(first->TestGestalt(kGestaltVisible));
    CWorldObject* second = Place("Second");
    EXPECT_NE(second, first);
    // The object replaced was dropped: shown, not dark for good.
    EXPECT_TRUE(first->TestGestalt(kGestaltVisible));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ObjectCommandsTest, AModelThatCannotBeMadeIsReportedWithItsPath)
{
    Start();
    const CreationCallback saved = getTypeCreator('wobj', 'mobj');
    // With no creator registered for model objects the factory has nothing to call. The saved
    // creator is put back before the checks, because the registry is shared by the whole process.
    setTypeCreator('wobj', 'mobj', nullptr);
    mApp->PlaceStaticModel("models\\sample.bin", "None");
    setTypeCreator('wobj', 'mobj', saved);
    EXPECT_EQ(gMoveObject, nullptr);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Unable to open scenery object file: models\\sample.bin"});
}

TEST_F(ObjectCommandsTest, TheNamePromptRefusesEmptyAndTakenNamesUntilANewOneOrCancel)
{
    Start();
    Place("Hangar");
    // Dropping leaves the object in the world, so its name is taken although nothing is being
    // carried.
    dropObjectToMove();
    // One answer for each time the prompt opens: the empty name and the taken name each bring a
    // box and a new prompt, and the third name ends it.
    Answer({Name(""), Name("Hangar"), Name("HANGAR")});
    std::string name = "start";
    EXPECT_TRUE(mApp->AskObjectName(name));
    // A name differing only in case is new.
    EXPECT_EQ(name, "HANGAR");
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"ERROR: You must specify a name.",
                                                  "ERROR: Object name already exists, enter a different name."}));
    EXPECT_EQ(platform::headlessMessageBoxes().shown()[0].caption, "Error");

    Answer({Cancel()});
    EXPECT_FALSE(mApp->AskObjectName(name));
    // Cancel empties the caller's text, which still held HANGAR from the call before.
    EXPECT_EQ(name, "");

    // Longer text is cut to 255 characters.
    Answer({Name(std::string(300, 'x'))});
    ASSERT_TRUE(mApp->AskObjectName(name));
    EXPECT_EQ(name, std::string(255, 'x'));
}

TEST_F(ObjectCommandsTest, TheFileCommandTakesOnlyALowerCaseBinAndTheNameAfterEitherSeparator)
{
    Start();
    // The choices made in the file dialog, in order. The first two are refused with a box and the
    // dialog opens again; the third has forward slashes and a capital M in its folder, and is
    // taken.
    std::deque<std::string> chosen = {"", "models\\HANGAR.BIN", "/home/user/sample/Models/Hangar.bin"};
    gFileDialogHook = [&](bool save, const std::string& folder) -> std::optional<std::string> {
        EXPECT_FALSE(save);
        EXPECT_EQ(folder, "models\\");
        // No value stands for a cancelled dialog. It would end the asking if the third choice were
        // refused too, and so keep the test from running on forever.
        if (chosen.empty()) return std::nullopt;
        std::string next = chosen.front();
        chosen.pop_front();
        return next;
    };
    Answer({Name("Shed")});
    mApp->OnCommand(40024);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Empty filename.", "Invalid scenery object extension: .BIN"}));
    ASSERT_NE(gMoveObject, nullptr);
    EXPECT_EQ(NameOf(gMoveObject), "Shed");
    // What is left of the chosen path is the part after its last separator, here Hangar.bin,
    // compared in capitals.
    EXPECT_EQ(ModelFileUpper(gMoveObject), "HANGAR.BIN");
}

TEST_F(ObjectCommandsTest, PlaceDropAndRenameLeaveTheNewNameInTheHalfTilesSceneryFile)
{
    Start();
    mApp->OnIdle(0);
    CWorldObject* object = Place("Before");
    mApp->OnIdle(0);
    // Ctrl+D; the scenery list is filled again with the dropped position.
    CEditorSceneryWindow* const sceneryWindow = gEditSceneryDlg;
    // The scenery list is replaced by a counting fake for the drop alone and put back before
    // anything else uses it. One drop must fill the list once.
    gEditSceneryDlg = &mSceneryFake;
    mApp->OnCommand(40074);
    gEditSceneryDlg = sceneryWindow;
    EXPECT_EQ(mSceneryFake.fills, 1);
    EXPECT_EQ(gMoveObject, nullptr);
    // The object may have been in its dark phase when dropped, so the drop has to show it again.
    EXPECT_TRUE(object->TestGestalt(kGestaltVisible));
    // Rename works on the object to move: picked again as a click would.
    gSituationHooks.selectClickedObject(object);
    Answer({Name("After")});
    mApp->OnCommand(40075);
    EXPECT_EQ(NameOf(object), "After");
    const std::string file = SceneryFileAt(object->GetPosition());
    EXPECT_NE(file.find("After"), std::string::npos) << file;
    // The old name must be gone as well: the file is written anew with the present names, not
    // added to.
    EXPECT_EQ(file.find("Before"), std::string::npos);
}

TEST_F(ObjectCommandsTest, CopyGoesToTheCameraAndDeleteLeavesNothingBehind)
{
    Start();
    mApp->OnIdle(0);
    CWorldObject* original = Place("Tank");
    // Carried 300 ft north, then the copy is made.
    gMoveObjectOffset = SVector(0.0, 0.0, 300.0);
    mApp->OnIdle(0);
    // Noted before the copy is made, to show later that the original stays behind while the copy
    // takes its place as the carried object.
    const SPosition left = original->GetPosition();
    Answer({Name("Tank 2")});
    mApp->OnCommand(40076);
    CWorldObject* copy = gMoveObject;
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, original);
    EXPECT_EQ(NameOf(copy), "Tank 2");
    EXPECT_TRUE(copy->TestGestalt(kGestaltScenery));
    // The copy starts with file index 0.
    EXPECT_EQ(copy->GetSceneryFileIndex(), 0);
    EXPECT_TRUE(original->TestGestalt(kGestaltVisible));
    mApp->OnIdle(0);
    // The copy stands at the camera object itself, so the 300 ft offset of the original was not
    // carried over to it.
    EXPECT_NEAR(copy->GetPosition().DistanceTo(gCameraObject->GetPosition()), 0.0, 1.0);
    EXPECT_NEAR(original->GetPosition().DistanceTo(left), 0.0, 0.01);

    // Counted with the copy in the world, so deleting it must bring the number down by exactly one
    // and leave the original.
    const int before = gSituation->GetWorldObjects().count();
    mApp->OnCommand(40077);
    EXPECT_EQ(gMoveObject, nullptr);
    EXPECT_EQ(gSituation->GetWorldObjects().count(), before - 1);
    // A result of 0 means the object is not in the list. The pointer serves for comparison alone
    // here and must not be followed any more.
    EXPECT_EQ(gSituation->GetWorldObjects().find(copy), 0);
}

// An aircraft's equipment read from its items: one fuel group with a full
// tank, and a battery and a quantity gauge of that group.
void readAircraftItems(CVehicle& vehicle)
{
    // Feeds one item to the vehicle as if it came from a file. The text is taken by value because
    // the stream works on its buffer, which has to stay in place until ReadTag returns.
    auto read = [&vehicle](uint32_t tag, std::string text) {
        CMemoryStream stream(text.data(), static_cast<int32_t>(text.size()), 'sveh', false, kTextStream);
        vehicle.ReadTag(tag, stream);
    };
    read('fman', "<bgno>\n<engn>\n<bgno>\n<ctof>\n<pmp1>\n<bgno>\n<pres>\n5\n<st8t>\n<endo>\n"
                 "<cell>\n<bgno>\n<fqty>\n26.5\n<valv>\n<fcap>\n26.5\n<endo>\n<endo>\n<endo>\n");
    read('elec', "elec\n<bgno>\n<subs>\nbatt\n<bgno>\n<unId>\nBAT1\n<endo>\n"
                 "<subs>\nfgag\n<bgno>\n<unId>\nFQ01\n<eNum>\n1\n<endo>\n<endo>\n");
}

TEST_F(ObjectCommandsTest, ACopiedAircraftRunsOnItsOwnEquipmentOnceTheOriginalIsDeleted)
{
    // These three keep the hook tables as they were and put them back at the end of the test. They
    // have to come before installSystems, which fills the tables for the whole process.
    test_support::RestoredValue<SVehicleEquipmentHooks> equipment(gVehicleEquipmentHooks);
    test_support::RestoredValue<SAircraftSystemsHooks> aircraft(gAircraftSystemsHooks);
    test_support::RestoredValue<SCheckSetHooks> checklists(gCheckSetHooks);
    installSystems();
    Start();
    mApp->OnIdle(0);
    auto* original = new CVehicle;
    readAircraftItems(*original);
    ASSERT_NE(original->GetFuelManager(), nullptr);
    ASSERT_NE(original->GetSystems(), nullptr);
    original->SetName("Plane");
    original->SetPosition(gCameraObject->GetPosition());
    // The vehicle was built by hand, so its fuel and systems are initialized here through the
    // hooks before it enters the world and is copied.
    gVehicleEquipmentHooks.fuel.initialize(*original->GetFuelManager());
    gVehicleEquipmentHooks.systems.initialize(*original->GetSystems());
    gSituation->AddWorldObject(original);
    // The copy command works on the object to move, so the original is put there directly in place
    // of a click.
    gMoveObject = original;

    Answer({Name("Plane 2")});
    mApp->OnCommand(40076);
    auto* copy = dynamic_cast<CVehicle*>(gMoveObject);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, static_cast<CWorldObject*>(original));
    dropObjectToMove();
    // The copy is the object to move after the command above. It is dropped and the original
    // picked again, or the delete command would remove the copy.
    gMoveObject = original;
    mApp->OnCommand(40077);
    ASSERT_EQ(gSituation->GetWorldObjects().find(original), 0);

    // The copy's frames read only what is the copy's (the sanitizer stops on
    // a read of the deleted original's).
    auto* systems = dynamic_cast<CSystems*>(copy->GetSystems());
    ASSERT_NE(systems, nullptr);
    // Enough passes for the gauge to work through its links. A link still pointing into the
    // deleted original would be a read of freed memory.
    for (int frame = 0; frame < 100; ++frame) systems->UpdateSystems();
    // The gauge is the second subsystem read, after the battery. The cast gives null if another
    // kind stands there.
    auto* gauge = dynamic_cast<CFuelGage*>(systems->GetSubsystem(2));
    ASSERT_NE(gauge, nullptr);
    auto* fuel = dynamic_cast<CFuelManager*>(copy->GetFuelManager());
    ASSERT_NE(fuel, nullptr);
    // The links a copied gauge has to get anew: the fuel manager, the fuel group in it and the
    // owning vehicle. Each must belong to the copy.
    EXPECT_EQ(gauge->GetFuelManager(), fuel);
    EXPECT_EQ(gauge->GetEngineFuel(), fuel->GetEngineFuel(1));
    EXPECT_EQ(gauge->GetOwner(), copy);
    EXPECT_GT(gauge->GetQuantity(), 0.0);
    // The gauge must show the copy's own tank, not a value that merely happens to be above zero.
    EXPECT_NEAR(gauge->GetQuantity(), fuel->GetEngineFuel(1)->GetQuantity(), 1e-9);
}

TEST_F(ObjectCommandsTest, AClickedObjectIsCarriedWhereItStandsAndAGroundClickNeedsShift)
{
    Start();
    mApp->OnIdle(0);
    CWorldObject* object = Place("Clicked");
    dropObjectToMove();
    // 200 ft along x from the camera object, set after the drop so that no idle pass pulls the
    // object back.
    SPosition away = gCameraObject->GetPosition().OffsetBy(SVector(200.0, 0.0, 0.0));
    object->SetPosition(away);
    // The hooks the situation's press handling calls are the program's.
    ASSERT_NE(gSituationHooks.selectClickedObject, nullptr);
    gSituationHooks.selectClickedObject(object);
    EXPECT_EQ(gMoveObject, object);
    EXPECT_EQ(gMoveObjectDrag, 1);
    // Picking an object up takes its present distance from the camera object as the offset. With
    // an offset of zero the next idle pass would make it jump 200 ft to the camera.
    EXPECT_NEAR(gMoveObjectOffset.x, 200.0, 0.5);
    mApp->OnIdle(0);
    EXPECT_NEAR(object->GetPosition().VectorFrom(gCameraObject->GetPosition()).x, 200.0, 0.5);

    // Negative z, so 150 ft south of the camera object. The same target is used with and without
    // Shift, which leaves the key as the one difference.
    const SPosition target = gCameraObject->GetPosition().OffsetBy(SVector(0.0, 0.0, -150.0));
    gKeyState[kScanLeftShift] = 1;
    gSituationHooks.moveSelectedObjectTo(target);
    // With Shift held the target becomes the new offset and the object goes on being carried.
    EXPECT_NEAR(gMoveObjectOffset.z, -150.0, 0.5);
    EXPECT_EQ(gMoveObject, object);
    gKeyState[kScanLeftShift] = 0;
    gSituationHooks.moveSelectedObjectTo(target);
    // Without Shift the same click ends the carrying, and the object is shown whatever its
    // blinking phase was.
    EXPECT_EQ(gMoveObject, nullptr);
    EXPECT_TRUE(object->TestGestalt(kGestaltVisible));
}

// A press and release of the left button at a point of the editor's window,
// as the window system sends them.
void postClickAt(int x, int y, uintptr_t keys)
{
    // Both messages carry the same point. The press names the left button among the keys held,
    // while the release does not, since the button is up by then.
    const intptr_t at = platform::packPoint(x, y);
    platform::postMessage(platform::WM_LBUTTONDOWN, keys | platform::MK_LBUTTON, at);
    platform::postMessage(platform::WM_LBUTTONUP, keys, at);
}

// The left Shift key going down or up, as the window system sends it.
void postShift(bool down)
{
    // The modifier state is set along with the message, so code that asks SDL for the modifiers
    // and code that follows key messages see the same Shift key.
    SDL_SetModState(down ? KMOD_LSHIFT : KMOD_NONE);
    const platform::SScanCode scan{static_cast<uint8_t>(kScanLeftShift), false};
    // 0x10 is the virtual key code of Shift; the scan code in the message is what tells the left
    // key from the right one.
    platform::postMessage(down ? platform::WM_KEYDOWN : platform::WM_KEYUP, 0x10,
                          platform::keyMessageParam(scan, false, false, !down));
}

TEST_F(ObjectCommandsTest, AShiftClickOnTheGroundMovesThePlacedObjectThereWhicheverWindowHadTheKeyboard)
{
    Start();
    mApp->OnIdle(0);
    CEditorScreen& screen = mApp->GetScreen();
    auto* list = dynamic_cast<CEditSceneryDlg*>(gEditSceneryDlg);
    ASSERT_NE(list, nullptr);
    // A point of the view well away from the camera object, and the ground
    // under it.
    const int x = frameWidth() / 2 + frameWidth() / 5;
    const int y = frameHeight() / 2 + frameHeight() / 4;
    struct Case {
        const char* name;
        bool shift;
        bool pickedInList;  // the object was double-clicked in the list, which kept the keyboard
        bool moves;
    };
    const Case cases[] = {{"ShiftFromView", true, false, true},
                          {"ShiftFromList", true, true, true},
                          {"PlainFromView", false, false, false},
                          {"PlainFromList", false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mApp->OnIdle(0);
        CWorldObject* object = Place(c.name);
        ASSERT_NE(object, nullptr);
        mApp->OnIdle(0);
        if (c.pickedInList) {
            // The placed object is dropped first, so that it is the double click in the list that
            // picks it up again.
            mApp->OnCommand(40074);
            list->FillList();
            const auto& rows = list->rows(CEditSceneryDlg::IDC_LIST);
            int row = -1;
            // The first column holds the name. Each case uses a name of its own, so the objects
            // left by earlier cases are not mistaken for this one.
            for (size_t i = 0; i < rows.size(); ++i)
                if (rows[i][0] == c.name) row = static_cast<int>(i);
            ASSERT_GE(row, 0);
            // The list lies below the view; a row is 13 pixels below a
            // header of 15.
            const platform::SRect r = list->controlRect(CEditSceneryDlg::IDC_LIST);
            // The control's rectangle is relative to the list's window, which begins where the
            // view ends; adding the view's top and height gives the main window's coordinates.
            const int top = screen.viewTop() + frameHeight();
            // Aims 3 pixels into the row: row 2 begins 15 + 26 = 41 pixels below the top of the
            // list, and the click lands at 44.
            platform::postMessage(platform::WM_LBUTTONDBLCLK, platform::MK_LBUTTON,
                                  platform::packPoint(r.left + 10, top + r.top + 15 + 13 * row + 3));
            mApp->PumpMessage();
            ASSERT_EQ(gMoveObject, object);
            // The condition these cases are about: after the double click the keyboard belongs to
            // the list, not to the main window.
            EXPECT_FALSE(mApp->IsMainWindowActive());
            mApp->OnIdle(0);
        }
        SPosition ground;
        ASSERT_TRUE(gSituation->ScreenToGround(x, y, ground));
        const SPosition before = object->GetPosition();
        // The two outcomes are told apart by a distance of 20, so the clicked point has to be much
        // farther from the object than that.
        ASSERT_GT(ground.DistanceTo(before), 300.0);
        // The key goes down before the click is posted, since the messages are handled in the
        // order they were sent.
        if (c.shift) postShift(true);
        postClickAt(x, screen.viewTop() + y, c.shift ? static_cast<uintptr_t>(platform::MK_SHIFT) : uintptr_t{0});
        // Up to three messages are waiting: the key, the press and the release. Each turn pumps
        // and then runs an idle pass, as the program's loop would.
        for (int pass = 0; pass < 3; ++pass) {
            mApp->PumpMessage();
            mApp->OnIdle(0);
        }
        if (c.shift) {
            postShift(false);
            mApp->PumpMessage();
        }
        // Further passes after the key is up: a moved object must hold its new offset and not slip
        // back to the camera object.
        mApp->OnIdle(0);
        mApp->OnIdle(0);
        if (c.moves) {
            EXPECT_EQ(gMoveObject, object);
            // The object stays there as the camera object stands still.
            EXPECT_LT(object->GetPosition().DistanceTo(ground), 20.0);
        } else {
            // A plain click puts the object down where it stood; the clicked point is not used.
            EXPECT_EQ(gMoveObject, nullptr);
            EXPECT_LT(object->GetPosition().DistanceTo(before), 20.0);
        }
        // Dropped and saved where it stands.
        mApp->OnCommand(40074);
        // Saving comes after the drop. The file is then looked up by the object's present
        // position, which for a moved object may be another half tile than before.
        mApp->OnCommand(40039);
        const std::string file = SceneryFileAt(object->GetPosition());
        EXPECT_NE(file.find(c.name), std::string::npos);
    }
}

TEST_F(ObjectCommandsTest, CustomModelsAreNamedByTheirKindAndAModelFileOnlyMakesABeacon)
{
    Start();
    // An answer to the custom model dialog: the kind and the init file.
    const auto custom = [](int kind, const char* init) {
        return [kind, init](toolkit::CStandardForm& form) {
            EXPECT_EQ(form.caption(), "Add Custom Scenery Model");
            EXPECT_FALSE(form.enabled(CAddSceneryDlg::IDC_INIT_FILE));
            // The field is disabled for the user; the test fills it as a
            // program would.
            form.enable(CAddSceneryDlg::IDC_INIT_FILE, true);
            form.type(CAddSceneryDlg::IDC_INIT_FILE, init);
            form.choose(CAddSceneryDlg::IDC_OBJECT_TYPE, kind);
            form.click(IDOK);
        };
    };
    const CreationCallback beacon = getTypeCreator('wobj', 'becn');
    const CreationCallback windsock = getTypeCreator('wobj', 'wdsk');
    // Covers a program in which either class is not registered. The box must have no file name at
    // its end, as none was given.
    if (!beacon || !windsock) {
        // Without the classes nothing can be made: the factory's failure is told.
        Answer({custom(0, "")});
        mApp->OnCommand(40072);
        EXPECT_EQ(gMoveObject, nullptr);
        EXPECT_EQ(Boxes(), std::vector<std::string>{"Unable to open scenery object file."});
        platform::headlessMessageBoxes().clear();
    }
    // Model objects stand in for the two kinds here.
    setTypeCreator('wobj', 'becn', getTypeCreator('wobj', 'mobj'));
    setTypeCreator('wobj', 'wdsk', getTypeCreator('wobj', 'mobj'));
    struct Case {
        int kind;
        const char* init;
        const char* name;     // null: nothing made
        const char* model;    // the model file the object holds
    };
    // Kind 0 takes a model file and kind 1 does not: the same sample.bin makes a beacon in the
    // third row and nothing in the fourth. Without a file either kind is made, with no model.
    const Case cases[] = {{0, "", "Beacon", ""},
                          {1, "", "Windsock", ""},
                          {0, "sample.bin", "Beacon", "SAMPLE.BIN"},
                          {1, "sample.bin", nullptr, ""},
                          {1, "missing", nullptr, ""}};
    for (const Case& c : cases) {
        Answer({custom(c.kind, c.init)});
        mApp->OnCommand(40072);
        if (!c.name) {
            EXPECT_EQ(gMoveObject, nullptr) << c.init;
            continue;
        }
        ASSERT_NE(gMoveObject, nullptr) << c.init;
        EXPECT_EQ(NameOf(gMoveObject), c.name);
        EXPECT_EQ(ModelFileUpper(gMoveObject), c.model);
        EXPECT_TRUE(gMoveObject->TestGestalt(kGestaltScenery));
        // Leaves gMoveObject null for the next row; otherwise the rows that expect nothing would
        // find this object there.
        dropObjectToMove();
    }
    setTypeCreator('wobj', 'becn', beacon);
    setTypeCreator('wobj', 'wdsk', windsock);
    // The rows that make nothing do so without a box.
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(ObjectCommandsTest, CentreViewJumpsToTheObjectAndSnapAsksForTheCamerasGlobeTile)
{
    Start();
    mApp->OnIdle(0);
    CWorldObject* object = Place("Centre");
    gMoveObjectOffset = SVector(300.0, 0.0, 0.0);
    mApp->OnIdle(0);
    const SPosition at = object->GetPosition();
    mApp->OnCommand(40078);
    EXPECT_NEAR(gCameraObject->GetPosition().DistanceTo(at), 0.0, 0.01);
    // The offset has to go to zero together with the jump. If the 300 ft stayed, the next idle
    // pass would put the object 300 ft beyond its place.
    EXPECT_DOUBLE_EQ(gMoveObjectOffset.Length(), 0.0);
    mApp->OnIdle(0);
    EXPECT_NEAR(object->GetPosition().DistanceTo(at), 0.0, 1.0);

    // Lifted off the ground, then snapped with the globe tile the dialog
    // offers: the camera's.
    SPosition lifted = object->GetPosition();
    lifted.altitude += 500.0;
    // Dropped before it is lifted, as an idle pass moves a carried object back to its offset.
    dropObjectToMove();
    object->SetPosition(lifted);
    const SPosition camera = gCameraObject->GetPosition();
    // The answer changes nothing in the dialog and presses OK, so the tile snapped is the one the
    // dialog offered by itself.
    Answer({[&](toolkit::CStandardForm& form) {
        auto& dialog = static_cast<CSnapObjectsDialog&>(form);
        EXPECT_EQ(dialog.globeX, CGlobe::GlobeTileX(camera));
        EXPECT_EQ(dialog.globeZ, CGlobe::GlobeTileZ(camera));
        form.click(IDOK);
    }});
    mApp->OnCommand(40053);
    // The object comes down by more than 400 of the 500 ft; the margin leaves room for the height
    // at which it stood before it was lifted.
    EXPECT_LT(object->GetPosition().altitude, lifted.altitude - 400.0);
    EXPECT_NEAR(gCameraObject->GetPosition().DistanceTo(camera), 0.0, 0.01);
}

TEST_F(ObjectCommandsTest, TheLatLonDialogShowsTheCameraRoundedAndGotoLeavesItThere)
{
    Start();
    struct Case {
        double latitude, longitude;
        uint32_t latDegrees, latMinutes, lonDegrees, lonMinutes;
        double latSeconds, lonSeconds;
        int32_t northSouth, eastWest;
    };
    // Each row gives a position in arc seconds and the fields it must show. South and west are 1
    // in the last two columns. The first latitude is -(118800 + 3360 + 30) = -122190, shown as 33,
    // 56 and 30 with South chosen, so the fields themselves have no sign.
    const Case cases[] = {
        // 33 56'30" S, 151 10' E.
        {-(33 * 3600.0 + 56 * 60.0 + 30.0), 151 * 3600.0 + 10 * 60.0, 33, 56, 151, 10, 30.0, 0.0, 1, 0},
        // The date line is East 180.
        {0.0, 648000.0, 0, 0, 180, 0, 0.0, 0.0, 0, 0},
        // 122 22'30" W.
        {135428.04, 1296000.0 - (122 * 3600.0 + 22 * 60.0 + 30.0), 37, 37, 122, 22, 8.04, 30.0, 0, 1},
    };
    for (const Case& c : cases) {
        gCameraObject->SetPosition(SPosition(c.latitude, c.longitude, 0.0, 1));
        Answer({[&](toolkit::CStandardForm& form) {
            auto& dialog = static_cast<CGotoLatLonDialog&>(form);
            EXPECT_EQ(dialog.latDegrees, c.latDegrees);
            EXPECT_EQ(dialog.latMinutes, c.latMinutes);
            // Taking 37 degrees 37 minutes, or 135420, from 135428.04 leaves 8.04 with a small
            // binary error. Such a near-exact comparison therefore calls for seconds that have
            // been rounded.
            EXPECT_DOUBLE_EQ(dialog.latSeconds, c.latSeconds);
            EXPECT_EQ(dialog.lonDegrees, c.lonDegrees);
            EXPECT_EQ(dialog.lonMinutes, c.lonMinutes);
            EXPECT_DOUBLE_EQ(dialog.lonSeconds, c.lonSeconds);
            EXPECT_EQ(dialog.northSouth, c.northSouth);
            EXPECT_EQ(dialog.eastWest, c.eastWest);
            form.click(IDOK);
            // The seconds' range refused nothing.
            EXPECT_TRUE(form.ended());
        }});
        mApp->OnCommand(40030);
        // Pressing OK on the untouched fields must lead back to the same place, so showing the
        // position and reading it again lose nothing here.
        EXPECT_NEAR(gCameraObject->GetPosition().latitude, c.latitude, 1e-6) << c.latitude;
        EXPECT_NEAR(gCameraObject->GetPosition().longitude.value(), c.longitude, 1e-6) << c.longitude;
        EXPECT_TRUE(Boxes().empty());
    }
}

TEST_F(ObjectCommandsTest, AirportsAreFoundByThreeAndFourLetterIdentifiersAndByName)
{
    Start();
    struct Case {
        const char* identifier;
        const char* name;
        bool found;
    };
    // The identifier is matched in any case, with or without the leading K. The name counts when
    // no identifier is given: the row with SM has a good name and still finds nothing. Two empty
    // fields find nothing either.
    const Case cases[] = {{"smp", "", true},          {"KSMP", "", true},   {"kSmP", "", true},
                          {"", "sample field", true}, {"SM", "Sample Field", false},
                          {"", "", false},            {"XYZ", "", false}};
    const SPosition airport = sampleAirportPoint();
    for (const Case& c : cases) {
        platform::headlessMessageBoxes().clear();
        // Starts each row at zero, zero, so a camera object still there shows that Goto did not
        // move it.
        gCameraObject->SetPosition(SPosition(0.0, 0.0, 0.0, 1));
        // Lookup finds what Goto goes to, in whatever case it was typed.
        std::string lookedUp;
        Answer({[&](toolkit::CStandardForm& form) {
            form.type(CGotoAirportIDDlg::IDC_IDENTIFIER, c.identifier);
            form.type(CGotoAirportIDDlg::IDC_NAME, c.name);
            form.click(CGotoAirportIDDlg::IDC_LOOKUP);
            lookedUp = form.text(CGotoAirportIDDlg::IDC_NAME);
            // Lookup writes its result into the name field. The row's own name is typed again, or
            // Goto would work with what Lookup left there.
            form.type(CGotoAirportIDDlg::IDC_NAME, c.name);
            form.click(IDOK);
        }});
        mApp->OnCommand(40031);
        const SPosition at = gCameraObject->GetPosition();
        EXPECT_EQ(lookedUp, c.found ? "SAMPLE FIELD" : "No Airport Found") << c.identifier << c.name;
        if (c.found) {
            EXPECT_NEAR(at.latitude, airport.latitude, 1e-6) << c.identifier << c.name;
            EXPECT_NEAR(at.longitude.value(), airport.longitude.value(), 1e-6);
            EXPECT_TRUE(Boxes().empty());
        } else {
            EXPECT_EQ(at.latitude, 0.0) << c.identifier << c.name;
            // One box, from Goto: a failed Lookup tells its result in the name field alone.
            EXPECT_EQ(Boxes(), std::vector<std::string>{"No Airport Found"});
        }
    }
}

TEST_F(ObjectCommandsTest, TheStartPositionIsWrittenInItsItemOrderAndReadBackOnTheGround)
{
    Start();
    // 123456.5 is 34 degrees 17 minutes 36.5 seconds north. 700000.25 lies past the half circle,
    // so it is written as 1296000 - 700000.25 = 595999.75 west, which is 165 degrees 33 minutes
    // 19.75 seconds.
    const SPosition place(123456.5, 700000.25, 0.0, 1);
    gCameraObject->SetPosition(place);
    mApp->OnIdle(0);
    mApp->OnCommand(40067);
    // Opened as binary so that the line ends are compared as they stand in the file.
    std::ifstream file(platform::resolvePath("system\\editor.sav"), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    const std::string saved = text.str();
    // The gestalt word has the cameras bit (8) of the camera listed below.
    const std::string golden =
        "<bgno> ========== BEGIN OBJECT ==========\n"
        "\t<geop> ---- geo position lat lon elev ----\n"
        "\t34 17'36.5002\"N\n"
        "\t165 33'19.7314\"W\n"
        "\t0.\n"
        "\t<type> ---- object type ----\n"
        "\tedit\n"
        "\t<flag> ---- gestalt flags ----\n"
        "\t-1073737478\n"
        "\t<detl> ---- detail level ----\n"
        "\t1\n"
        "\t<id  > ---- object id (unique) ----\n"
        "\tedit1\n"
        "\t<name> ---- object name (descriptive) ----\n"
        "\tNO-NAME\n"
        "\t<cmgr> ---- camera manager info ----\n"
        "\t<bgno> ========== BEGIN OBJECT ==========\n"
        "\t\t<came> ---- camera entry ----\n"
        "\t\tedit\n"
        "\t\t<bgno> ========== BEGIN OBJECT ==========\n"
        "\t\t<endo> ========== END OBJECT ==========\n"
        "\t<endo> ========== END OBJECT ==========\n"
        "\t<user> ---- default user vehicle ----\n"
        "\t<iang> ---- inertial angular position ----\n"
        "\t0.000000,0.000000,0.000000\n"
        "\t<vmod> ---- view mode ----\n"
        "\tedit\n"
        "\t<bvel> ---- body velocity ----\n"
        "\t0.000000,0.000000,0.000000\n"
        "\t<bang> ---- body angular velocity ----\n"
        "\t0.000000,0.000000,0.000000\n"
        "<endo> ========== END OBJECT ==========\n";
    EXPECT_EQ(saved, golden);

    // A restart stands there, on the ground.
    mApp->ExitInstance();
    mApp.reset();
    Start();
    mApp->OnIdle(0);
    const SPosition at = gCameraObject->GetPosition();
    // The file gives 36.5002 for 36.5 and 19.7314 for 19.75, so the position returns up to about
    // 0.02 arc seconds off.
    EXPECT_NEAR(at.latitude, place.latitude, 0.05);
    EXPECT_NEAR(at.longitude.value(), place.longitude.value(), 0.05);
    // The file holds an elevation of 0, so the expected height comes from the globe at the place
    // read back.
    EXPECT_DOUBLE_EQ(at.altitude, gGlobe->GetElevation(at, false));
}

TEST_F(ObjectCommandsTest, AStartPositionThatCannotBeWrittenKeepsWhatIsThereAndSaysWhy)
{
    Start();
    // A folder where the file should be: it cannot be replaced.
    const std::filesystem::path path = platform::resolvePath("system\\editor.sav");
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    // A file inside keeps the folder from being empty, so it can neither be replaced by a file nor
    // removed as an empty folder.
    std::ofstream(path / "kept") << "kept";
    mApp->OnCommand(40067);
    const std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    // Just the beginning is compared: the reason that follows is the system's own text. The next
    // check makes sure that there is one.
    EXPECT_EQ(boxes[0].rfind("Unable to write system\\editor.sav: ", 0), 0u) << boxes[0];
    EXPECT_GT(boxes[0].size(), std::string("Unable to write system\\editor.sav: ").size());
    EXPECT_TRUE(std::filesystem::exists(path / "kept"));
    // Nothing half written is left beside it.
    int besides = 0;
    // Counts the names that contain editor.sav. The folder itself is the one expected; a temporary
    // file left beside it under a longer name would make two.
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path()))
        besides += entry.path().filename().string().find("editor.sav") != std::string::npos;
    EXPECT_EQ(besides, 1);
    // With the obstacle gone the same command must work again, so the failure has left nothing
    // behind that blocks a later save.
    std::filesystem::remove_all(path);
    mApp->OnCommand(40067);
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
}

}  // namespace
