// A vehicle's equipment through vehicle files ('sveh') and situation files
// ('levl'): the items, their checks, copies, and what an unset entry leaves.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/memory_stream.h"
#include "sim_stream.h"
#include "support/temp_folder.h"
#include "sim/vehicle/black_box_recorder.h"
#include "sim/loads/variable_load.h"
#include "sim/ports/port.h"
#include "sim/wheels/suspension_manager.h"
#include "vehicle_fakes.h"

namespace {

using vehicle_test::FakeItem;
using vehicle_test::RecordingChecks;
using vehicle_test::RecordingEquipment;

// Every item a vehicle file can bring, each with its own value.
const char kVehicleFile[] =
    "<bgno>\n"
    "<acid>\nN482KT\n<make>\nCub\n<mini>\nmini.pnl\n<maxM>\n75.5\n<engE>\n<gerU>\n"
    "<ckmg>\n<bgno>\n<valu>\n1\n<endo>\n"
    "<sspm>\n<bgno>\n<type>\nTAIL_DRAGGER\n<susp>\n0\n<bgno>\n<endo>\n<susp>\n0\n<bgno>\n<endo>\n<endo>\n"
    "<fman>\n<bgno>\n<valu>\n3\n<endo>\n"
    "<engm>\n<bgno>\n<valu>\n4\n<endo>\n"
    "<elec>\nsys1\n<bgno>\n<valu>\n5\n<endo>\n"
    "<vLdm>\n<bgno>\n<unit>\n<bgno>\n<load>\n170\n<endo>\n<endo>\n"
    "<psys>\n<bgno>\n<port>\n<bgno>\n<type>\nPITOT\n<endo>\n<endo>\n"
    "<germ>\n<bgno>\n<valu>\n8\n<endo>\n"
    "<ltmn>\n<bgno>\n<valu>\n9\n<endo>\n"
    "<rdmn>\n<bgno>\n<valu>\n10\n<endo>\n"
    "<pilt>\n<bgno>\n<valu>\n12\n<endo>\n"
    "<sfxd>\nsfx1\nplane.sfx\n"
    "<uwgt>\npilot.pbm\n10\n20\n<uwgt>\nbag.pbm\n30\n40\n<uful>\ntank.pbm\n5\n6\n"
    "<endo>\n";

// Gtest builds a new fixture object for each test, so both recorders exist before a test body
// starts and outlive the vehicles that are local to it.
class VehicleStreamTest : public ::testing::Test {
protected:
    // The caller owns the vehicle. Text without a kind is read as a vehicle file, and an exception
    // from the read passes through to the test, with the half-read vehicle freed on the way.
    static std::unique_ptr<CVehicle> Read(const std::string& text, STag kind = kVehicleStream)
    {
        auto vehicle = std::make_unique<CVehicle>();
        sim_test::readObject(*vehicle, text, kind);
        return vehicle;
    }
    // The cast is unchecked, so pass only items that are FakeItem objects, never the suspension,
    // loads or ports, which are the vehicle's own classes. A null item gives -1, a number no test
    // file uses as a value, so an absent manager shows as a plain mismatch instead of a crash.
    static int32_t Value(CEquipment* item) { return item ? static_cast<FakeItem*>(item)->value : -1; }

    RecordingEquipment mEquipment;
    RecordingChecks mChecks;
};

// Each manager in the file carries a different number, so one that lands in another's place is
// caught by its value, not just by being there.
TEST_F(VehicleStreamTest, AVehicleFileBringsEveryItem)
{
    auto v = Read(kVehicleFile);
    EXPECT_STREQ(v->GetTailNumber().getText(), "N482KT");
    EXPECT_STREQ(v->GetMake().getText(), "Cub");
    EXPECT_STREQ(v->GetMiniPanel().getText(), "mini.pnl");
    EXPECT_DOUBLE_EQ(v->GetMaximumMass(), 75.5);
    // The tags <engE> and <gerU> have no value line in the file; their presence alone sets these
    // to 1.
    EXPECT_EQ(v->GetEnginesRunning(), 1);
    EXPECT_EQ(v->GetGearUpRequest(), 1);
    const struct {
        CEquipment* item;
        int32_t value;
    } items[] = {{v->GetCockpitManager(), 1}, {v->GetFuelManager(), 3}, {v->GetEngineManager(), 4},
        {v->GetSystems(), 5}, {v->GetGearManager(), 8}, {v->GetLightManager(), 9}, {v->GetRadioManager(), 10},
        {v->GetAIPilotObject(), 12}};
    for (const auto& item : items) EXPECT_EQ(Value(item.item), item.value);
    // The wheels, loads and ports are the vehicle's own classes.
    ASSERT_NE(v->GetSuspensionManager(), nullptr);
    // The file has two <susp> entries, each with a 0 line ahead of its object.
    EXPECT_EQ(v->GetSuspensionManager()->GetCount(), 2);
    EXPECT_EQ(v->GetSuspensionManager()->GetOwner(), v.get());
    ASSERT_NE(v->GetVariableLoads(), nullptr);
    ASSERT_EQ(v->GetVariableLoads()->GetLoadCount(), 1);
    // The only load is fetched as number 1, not 0.
    EXPECT_EQ(v->GetVariableLoads()->GetLoad(1)->load, 170);
    ASSERT_NE(v->GetPorts(), nullptr);
    // The outer GetPorts gives the manager and the inner one its list; both are checked for null
    // before the count is taken.
    ASSERT_NE(v->GetPorts()->GetPorts(), nullptr);
    EXPECT_EQ(v->GetPorts()->GetPorts()->count(), 1);
    // A four-character literal such as 'sys1' has type int in C++, so it is cast to match the
    // unsigned code.
    EXPECT_EQ(static_cast<FakeItem*>(v->GetSystems())->type.getCode(), static_cast<uint32_t>('sys1'));
    EXPECT_EQ(v->GetSoundEffectsType().getCode(), static_cast<uint32_t>('sfx1'));
    EXPECT_STREQ(v->GetSoundEffectsFile().getText(), "plane.sfx");
    // The sound effects are made at the end of the read; their file is not there.
    EXPECT_NE(v->GetSoundEffects(), nullptr);
    // The size is asserted, not just expected, because the next lines index the list. Images keep
    // file order: entry 1 is bag.pbm with 30 and 40, so its y is 40.
    ASSERT_EQ(v->GetWeightImages().size(), 2u);
    EXPECT_STREQ(v->GetWeightImages()[1]->name.getText(), "bag.pbm");
    EXPECT_EQ(v->GetWeightImages()[1]->y, 40);
    ASSERT_EQ(v->GetFuelImages().size(), 1u);
    EXPECT_EQ(v->GetFuelImages()[0]->x, 5);
    EXPECT_TRUE(RecordingChecks::failed().empty());
}

// One vehicle is written three times, and the kind of stream alone decides which items come out.
// The radio manager is in both lists below, so neither of the loops that look for absent tags
// names it.
TEST_F(VehicleStreamTest, WritingWritesTheItemsOfEachKindInTheirOrder)
{
    auto v = Read(kVehicleFile);
    const std::string vehicle = sim_test::writeObject(*v, kVehicleStream);
    const std::string situation = sim_test::writeObject(*v, kSituationStream);
    // This kind is neither a vehicle nor a situation stream; the text is compared at the end with
    // that of a plain simulated object.
    const std::string none = sim_test::writeObject(*v, 'none');
    // Each search starts where the last match was found, so a tag that is present but too early
    // counts as missing. The first miss ends the search, which avoids a string of follow-on
    // failures.
    auto order = [](const std::string& text, std::initializer_list<const char*> tags) {
        size_t at = 0;
        for (const char* tag : tags) {
            const size_t found = text.find(tag, at);
            EXPECT_NE(found, std::string::npos) << tag;
            if (found == std::string::npos) return;
            at = found;
        }
    };
    order(situation, {"<fman> ---- fuel ----", "<engm> ---- engine ----", "<elec> ---- system ----\n", "sys1",
                         "<rdmn> ---- radio manager ----", "<vLdm> ---- Variable Load manager ----",
                         "<psys> ---- Pitot -Static System ----", "<germ> ---- landing gear manager ---\n"});
    order(vehicle, {"<ckmg>", "<sspm> ---- suspension ----", "<rdmn> ---- radio manager ----",
                       "<sfxd> ---- sfx data file ----", "sfx1", "plane.sfx", "<ltmn> ---- vehicle light manager ---",
                       "<maxM> -- max mass --", "<uwgt> -- UI Weight Image --", "bag.pbm",
                       "<uful> -- UI Fuel Image --", "<mini> ---- mini cockpit panel ----"});
    for (const char* tag : {"<ckmg>", "<sspm>", "<ltmn>", "<uwgt>", "<mini>", "<sfxd>"})
        EXPECT_EQ(situation.find(tag), std::string::npos) << tag;
    for (const char* tag : {"<fman>", "<engm>", "<elec>", "<vLdm>", "<psys>", "<germ>"})
        EXPECT_EQ(vehicle.find(tag), std::string::npos) << tag;
    // For a kind it does not know, the vehicle adds nothing to what its base class writes, even
    // with all its equipment loaded.
    CSimulatedObject plain;
    EXPECT_EQ(none, sim_test::writeObject(plain, 'none'));
}

// The comparison is between texts, not fields: write, read back, write again, and the two texts
// must be the same in each mode and kind.
TEST_F(VehicleStreamTest, RoundTripsInBothFormsComeBackEqual)
{
    auto v = Read(kVehicleFile);
    for (int32_t mode : sim_test::kModes) {
        for (uint32_t kind : {kVehicleStream, kSituationStream}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " kind " << STag(kind).getText());
            const std::string first = sim_test::writeObject(*v, kind, mode);
            // A situation file restores into a vehicle that has its equipment.
            auto back = kind == kVehicleStream ? std::make_unique<CVehicle>() : Read(kVehicleFile);
            sim_test::readObject(*back, first, kind, mode);
            EXPECT_EQ(sim_test::writeObject(*back, kind, mode), first);
            // The choice of kind gives the current kind in both passes, so this is a second write
            // of the same form. It must match too, which shows that writing does not change what
            // the vehicle writes next.
            EXPECT_EQ(sim_test::writeObject(*back, kVehicleStream == kind ? kind : kSituationStream, mode), first);
        }
    }
    EXPECT_TRUE(RecordingChecks::failed().empty());
}

// The target starts with fuel 3 and gear 8, so 33 and 88 can only come from the situation text.
// The engine is 4 in both vehicles and must stay so.
TEST_F(VehicleStreamTest, ASituationFileRestoresTheStateOfTheEquipmentThere)
{
    auto v = Read(kVehicleFile);
    auto saved = Read(kVehicleFile);
    static_cast<FakeItem*>(saved->GetFuelManager())->value = 33;
    static_cast<FakeItem*>(saved->GetGearManager())->value = 88;
    sim_test::readObject(*v, sim_test::writeObject(*saved, kSituationStream), kSituationStream);
    EXPECT_EQ(Value(v->GetFuelManager()), 33);
    EXPECT_EQ(Value(v->GetGearManager()), 88);
    EXPECT_EQ(Value(v->GetEngineManager()), 4);
}

TEST_F(VehicleStreamTest, ACloneHasItsOwnEquipmentAndNoRecorderFlightPlanOrPilot)
{
    auto v = Read(kVehicleFile);
    // The gestalt is set before Initialize, and the recorder is then asserted to exist; without
    // that, its absence from the copy would prove nothing.
    v->SetGestalt(kGestaltUserVehicle);
    v->Initialize();
    ASSERT_NE(v->GetBlackBoxRecorder(), nullptr);
    // Clone returns a bare pointer that the test must free, so it goes straight into a unique_ptr.
    // The copy below only borrows it.
    std::unique_ptr<CWorldObject> made(v->Clone());
    auto* copy = dynamic_cast<CVehicle*>(made.get());
    ASSERT_NE(copy, nullptr);
    // The pilot is left out of these pairs because a clone has none, as checked further down.
    const std::pair<CEquipment*, CEquipment*> pairs[] = {{v->GetCockpitManager(), copy->GetCockpitManager()},
        {v->GetFuelManager(), copy->GetFuelManager()}, {v->GetEngineManager(), copy->GetEngineManager()},
        {v->GetSystems(), copy->GetSystems()}, {v->GetGearManager(), copy->GetGearManager()},
        {v->GetLightManager(), copy->GetLightManager()}, {v->GetRadioManager(), copy->GetRadioManager()}};
    for (const auto& [mine, theirs] : pairs) {
        ASSERT_NE(theirs, nullptr);
        EXPECT_NE(mine, theirs);
        EXPECT_EQ(Value(mine), Value(theirs));
        // A copied manager must point to its new vehicle; a pointer still set to the original
        // would dangle once that vehicle is gone.
        EXPECT_EQ(static_cast<FakeItem*>(theirs)->owner, copy);
    }
    // The copy's own wheels, loads and ports, the wheels on the copy.
    const std::pair<CEquipment*, CEquipment*> own[] = {{v->GetSuspensionManager(), copy->GetSuspensionManager()},
        {v->GetVariableLoads(), copy->GetVariableLoads()}, {v->GetPorts(), copy->GetPorts()}};
    // These three are not FakeItem objects and have no value to compare, so equality is judged by
    // the text each one writes.
    for (const auto& [mine, theirs] : own) {
        ASSERT_NE(theirs, nullptr);
        EXPECT_NE(mine, theirs);
        EXPECT_EQ(sim_test::writeObject(*mine, kVehicleStream), sim_test::writeObject(*theirs, kVehicleStream));
    }
    EXPECT_EQ(copy->GetSuspensionManager()->GetOwner(), copy);
    EXPECT_NE(copy->GetSoundEffects(), nullptr);
    EXPECT_EQ(copy->GetBlackBoxRecorder(), nullptr);
    EXPECT_EQ(copy->GetFlightPlan(), nullptr);
    EXPECT_EQ(copy->GetAIPilotObject(), nullptr);
    // The original has two weight images and a panel name, yet neither goes to the copy, while the
    // make does.
    EXPECT_TRUE(copy->GetWeightImages().empty());
    EXPECT_EQ(copy->GetMiniPanel().getLength(), 0);
    EXPECT_STREQ(copy->GetMake().getText(), "Cub");
    EXPECT_EQ(copy->GetLandingState(), v->GetLandingState());
}

// The vehicle is constructed directly, with nothing read and Initialize not called, so these are
// the constructor's own values.
TEST_F(VehicleStreamTest, ThroughTheFactoryAPlainVehicleIsASimulatedObject)
{
    CVehicle vehicle;
    EXPECT_EQ(vehicle.GetType().getCode(), static_cast<uint32_t>('comp'));
    EXPECT_TRUE(vehicle.TestGestalt(kGestaltVehicle | kGestaltNameLabel));
    EXPECT_EQ(vehicle.GetLandingState(), -1);
    EXPECT_EQ(vehicle.GetTakeoffState(), -1);
}

// The items are placed between the opening <bgno> and an <acid> entry. The checks are the complete
// list of failed checks in the order they fail.
struct SCheckCase {
    const char* items;
    STag kind;
    std::vector<std::string> checks;
    int32_t engineValue; // -1: no engine manager
};

TEST_F(VehicleStreamTest, ChecksOfManagersPresentAndAbsent)
{
    // The last case has six items but expects five messages: a gear manager item for a vehicle
    // without one is skipped with no failed check.
    const SCheckCase cases[] = {
        // A second engine manager replaces the first after its check.
        {"<engm>\n<bgno>\n<valu>\n1\n<endo>\n<engm>\n<bgno>\n<valu>\n2\n<endo>\n", kVehicleStream,
            {"engine == NULL"}, 2},
        // A manager that defines nothing is dropped.
        {"<engm>\n<bgno>\n<empt>\n<endo>\n", kVehicleStream, {}, -1},
        // A situation item for a manager the vehicle lacks is reported and skipped.
        {"<engm>\n<bgno>\n<valu>\n1\n<endo>\n<fman>\n<bgno>\n<valu>\n1\n<endo>\n", kSituationStream,
            {"engine != NULL", "fuel != NULL"}, -1},
        {"<elec>\nsys1\n<bgno>\n<valu>\n1\n<endo>\n<psys>\n<bgno>\n<endo>\n<rdmn>\n<bgno>\n<endo>\n"
         "<vLdm>\n<bgno>\n<endo>\n<sspm>\n<bgno>\n<endo>\n<germ>\n<bgno>\n<endo>\n",
            kSituationStream,
            {"system != NULL", "pitotStaticSystem != NULL", "radio != NULL", "vLoad != NULL", "suspension != NULL"},
            -1},
    };
    for (const SCheckCase& c : cases) {
        SCOPED_TRACE(c.items);
        // The list of failed checks is shared by all cases, so it is emptied before each read;
        // otherwise a case would also see the failures of those before it.
        RecordingChecks::failed().clear();
        auto v = Read(std::string("<bgno>\n") + c.items + "<acid>\nN1\n<endo>\n", c.kind);
        // Whole lists are compared, so an extra, missing or reordered check fails the case.
        EXPECT_EQ(RecordingChecks::failed(), c.checks);
        EXPECT_EQ(Value(v->GetEngineManager()), c.engineValue);
        // Reading went on past the skipped objects.
        EXPECT_STREQ(v->GetTailNumber().getText(), "N1");
    }
}

TEST_F(VehicleStreamTest, ASecondPilotReplacesTheFirst)
{
    const int before = vehicle_test::gLiveItems;
    // Unlike the managers in the checks test, a pilot in a situation file is made even though the
    // vehicle has none.
    auto v = Read("<bgno>\n<pilt>\n<bgno>\n<valu>\n1\n<endo>\n<pilt>\n<bgno>\n<valu>\n2\n<endo>\n<endo>\n",
        kSituationStream);
    EXPECT_EQ(Value(v->GetAIPilotObject()), 2);
    // Two pilots were made and one is left, so the first was destroyed when replaced; a leak would
    // give before + 2. The vehicle must still be alive here, since it holds the second.
    EXPECT_EQ(vehicle_test::gLiveItems, before + 1);
}

TEST_F(VehicleStreamTest, UnsetEntriesLeaveTheEquipmentAbsent)
{
    // The entries are cleared after the fixture is built and before the read, which is when the
    // equipment would be made.
    gVehicleEquipmentHooks = SVehicleEquipmentHooks();
    auto v = Read(kVehicleFile);
    for (CEquipment* item : {v->GetCockpitManager(), v->GetFuelManager(), v->GetEngineManager(), v->GetSystems(),
             v->GetGearManager(), v->GetLightManager(), v->GetRadioManager(), v->GetAIPilotObject(),
             v->GetSoundEffects()})
        EXPECT_EQ(item, nullptr);
    // The wheels, loads and ports need no entry.
    EXPECT_NE(v->GetSuspensionManager(), nullptr);
    EXPECT_NE(v->GetVariableLoads(), nullptr);
    EXPECT_NE(v->GetPorts(), nullptr);
    // The names still come in, and what follows the skipped objects too.
    EXPECT_STREQ(v->GetSoundEffectsFile().getText(), "plane.sfx");
    // The <uful> entry is the last item in the file, so finding it shows that the reader got past
    // each skipped object to the end.
    ASSERT_EQ(v->GetFuelImages().size(), 1u);
}

struct SFailure {
    const char* items;
    const char* internal;
    const char* user;
};

// A second light manager stops the read with an exception, whereas a second engine manager only
// fails a check and takes the first one's place.
TEST_F(VehicleStreamTest, FailuresCarryTheirMessages)
{
    const SFailure failures[] = {
        {"<ltmn>\n<bgno>\n<endo>\n<ltmn>\n<bgno>\n<endo>\n", "Already have vehicle light manager for this plane",
            "An internal error has occurred."},
    };
    for (const SFailure& f : failures) {
        SCOPED_TRACE(f.items);
        try {
            Read(std::string("<bgno>\n") + f.items + "<endo>\n");
            // Reached only if the read returns normally, so a missing exception cannot pass
            // unnoticed.
            ADD_FAILURE() << "no exception";
        } catch (const VRK_WinException& e) {
            EXPECT_STREQ(e.getMessage(), f.internal);
            EXPECT_STREQ(e.getUserMessageText(), f.user);
        }
    }
}

// A flight plan file that does not open costs the plan only: the vehicle
// reads on, and the file and the vehicle are told once, at the end of the
// read. A name that could leave the data folder reads as a file that does
// not open.
TEST_F(VehicleStreamTest, AMissingFlightPlanCostsThePlanOnly)
{
    // One name is simply absent and the other climbs out of the folder; both must end the same
    // way, with the same message.
    for (const char* plan : {"no such plan.pln", "../../etc/passwd"}) {
        SCOPED_TRACE(plan);
        // Capture has to start before the read, because the message is printed during it.
        testing::internal::CaptureStderr();
        // The <name> entry supplies the N99 in the message, and the <acid> after the plan shows
        // that reading went on.
        const auto v = Read(std::string("<bgno>\n<name>\nN99\n<fplf>\n") + plan + "\n<acid>\nN482KT\n<endo>\n");
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(v->GetFlightPlan(), nullptr);
        EXPECT_STREQ(v->GetTailNumber().getText(), "N482KT");
        const std::string line = std::string("Can't open flight plan file ") + plan +
            " for N99; the vehicle goes without a flight plan\n";
        const size_t at = told.find(line);
        EXPECT_NE(at, std::string::npos) << told;
        // Searching again from one past the first match proves the line was printed once. If it
        // was never found, at + 1 wraps to 0 and only the check above fails.
        EXPECT_EQ(told.find(line, at + 1), std::string::npos) << told;
    }
}

// A plan's file is written back in the kind of stream that named it, whether
// it opened or not, so a saved situation reloads with the plan it gave.
TEST_F(VehicleStreamTest, ThePlansFileIsWrittenWhereItWasNamed)
{
    test_support::TempFolder temp;
    temp.write("plan.fpl", "<bgno>\n<valu>\n7\n<endo>\n");
    // The plans are named without a folder, so they are looked up from here. Declared after temp,
    // this object is destroyed before it.
    test_support::CurrentFolder inside(temp.path());
    // The file gone.fpl is never written, so its case covers a name that is kept although no plan
    // was loaded.
    const struct {
        const char* plan;
        uint32_t namedIn, other;
        bool opens;
    } cases[] = {{"plan.fpl", kSituationStream, kVehicleStream, true},
        {"plan.fpl", kVehicleStream, kSituationStream, true},
        {"gone.fpl", kSituationStream, kVehicleStream, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.plan << " in " << STag(c.namedIn).getText());
        // Gtest allows one stderr capture at a time, so each pass must reach the matching call at
        // the end of the loop. The checks in between are therefore EXPECT, which do not return
        // early as ASSERT would.
        testing::internal::CaptureStderr();
        auto v = Read(std::string("<bgno>\n<fplf>\n") + c.plan + "\n<endo>\n", c.namedIn);
        EXPECT_EQ(v->GetFlightPlan() != nullptr, c.opens);
        const std::string named = std::string("<fplf> ---- flight plan file ----\n\t") + c.plan + "\n";
        const std::string written = sim_test::writeObject(*v, c.namedIn);
        EXPECT_NE(written.find(named), std::string::npos) << written;
        // The other kind of stream must not mention the plan, or a file that never named it would
        // start to do so.
        EXPECT_EQ(sim_test::writeObject(*v, c.other).find("<fplf>"), std::string::npos);
        // The reload names the same plan and writes the same text.
        auto back = Read(written, c.namedIn);
        EXPECT_EQ(back->GetFlightPlan() != nullptr, c.opens);
        if (c.opens) {
            EXPECT_EQ(Value(back->GetFlightPlan()), 7);
        }
        EXPECT_EQ(sim_test::writeObject(*back, c.namedIn), written);
        // A plan taken away in flight is not the file's any more.
        if (c.opens) {
            // A null plan alone does not drop the entry, as gone.fpl shows; it is this call that
            // makes the vehicle forget the file name.
            back->SetFlightPlan(nullptr);
            EXPECT_EQ(sim_test::writeObject(*back, c.namedIn).find("<fplf>"), std::string::npos);
        }
        // The captured text is thrown away; this call is here to end the capture.
        testing::internal::GetCapturedStderr();
    }
}

} // namespace
