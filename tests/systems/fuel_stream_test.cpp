// The fuel model in vehicle files and situations: the round trips in both
// forms, the gallons of the streams, the comments, and a situation's state
// read back over what the vehicle file built.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/streams/memory_stream.h"
#include "fuel_fixtures.h"
#include "sim/sim_stream.h"
#include "sim/vehicle_fakes.h"
#include "systems/fuel/fuel_manager.h"

namespace {

using sim_test::readObject;
using sim_test::writeObject;
using vehicle_test::RecordingChecks;

// Opened as binary so that line ends arrive unchanged, because some tests compare the whole text.
// A file that cannot be opened gives an empty string and no error here; it shows only in the
// checks of the calling test.
std::string readFuelFixture(const char* name)
{
    std::ifstream file(std::string(ZAV_TEST_DATA_DIR) + "/systems/" + name, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The manager of the fixture: two groups of two tanks with every item.
std::unique_ptr<CFuelManager> fixtureManager()
{
    // Handed back without Initialize, so that a test can first read a situation over it or change
    // it. Tests that need partners and transfer sources resolved call Initialize themselves.
    auto manager = std::make_unique<CFuelManager>();
    readObject(*manager, readFuelFixture("fuel_manager.input.txt"), 'sveh');
    return manager;
}

// The vehicle stream builds groups and tanks, and the situation stream then sets their state, so
// they have to be read in that order, with Initialize after both.
TEST(FuelStream, EveryItemRoundTripsThroughBothStreamsAndForms)
{
    RecordingChecks checks;
    auto source = fixtureManager();
    ASSERT_EQ(source->GetGroupCount(), 2);
    source->Initialize();
    for (int32_t mode : sim_test::kModes) {
        const std::string vehicle = writeObject(*source, 'sveh', mode);
        const std::string situation = writeObject(*source, 'levl', mode);
        CFuelManager back;
        readObject(back, vehicle, 'sveh', mode);
        readObject(back, situation, 'levl', mode);
        back.Initialize();
        // Comparing the written streams also covers items that the checks below do not name. Those
        // checks are still needed, because an item lost in both writing and reading would leave
        // the streams equal.
        EXPECT_EQ(writeObject(back, 'sveh', mode), vehicle) << mode;
        EXPECT_EQ(writeObject(back, 'levl', mode), situation) << mode;
        ASSERT_EQ(back.GetGroupCount(), 2);
        CEngineFuel* one = back.GetEngineFuel(1);
        CEngineFuel* two = back.GetEngineFuel(2);
        ASSERT_EQ(one->GetTankCount(), 2);
        ASSERT_EQ(two->GetTankCount(), 2);
        CFuel* left = one->GetTank(1);
        // The 159 pounds stand for 26.5 gallons at 6 pounds each.
        EXPECT_DOUBLE_EQ(left->GetCapacity(), 159.0);
        EXPECT_DOUBLE_EQ(left->GetQuantity(), 120.0);
        EXPECT_EQ(left->GetPump(0).GetPressure(), 15);
        EXPECT_EQ(left->GetPump(1).GetPressure(), 9);
        EXPECT_EQ(left->IsPumpOn(0), 1);
        EXPECT_EQ(left->GetPosition().x, -10.5);
        EXPECT_STREQ(left->GetImageFile().getText(), "lefttank.bmp");
        CFuel* transfer = one->GetTank(2);
        // Links are compared by address: the transfer source must be the tank object of this
        // manager, found again after reading.
        EXPECT_EQ(transfer->GetTransferSource(), left);
        EXPECT_EQ(transfer->IsTransferValveOn(), 1);
        EXPECT_DOUBLE_EQ(transfer->GetLeakRate(), 0.01);
        EXPECT_EQ(one->GetCrossfeedPartner(), two);
        EXPECT_EQ(two->GetCrossfeedPartner(), one);
        EXPECT_EQ(two->IsCrossfeedValveOn(), 1);
        EXPECT_EQ(one->IsCrossfeedValveOn(), 0);
        EXPECT_DOUBLE_EQ(two->GetFuelFlow(), 0.02);
        EXPECT_EQ(two->IsPumpOn(2), 1);
        EXPECT_EQ(one->GetPump(CEngineFuel::kEngineDrivenPump).GetPressure(), 20);
    }
    // Looked at after the loop, so a failed check in either form, while reading or writing,
    // counts.
    EXPECT_TRUE(checks.failed().empty());
}

// The expected texts are separate files from the input, and they are compared character by
// character: a change in a comment, a tab or the order of items fails here even when the values
// still read back correctly.
TEST(FuelStream, TextFormsKeepEveryComment)
{
    auto source = fixtureManager();
    source->Initialize();
    EXPECT_EQ(writeObject(*source, 'sveh'), readFuelFixture("fuel_manager.sveh.txt"));
    EXPECT_EQ(writeObject(*source, 'levl'), readFuelFixture("fuel_manager.levl.txt"));
}

// Streams carry gallons and the tank keeps pounds, at 6 pounds to the gallon: 26.5 becomes 159 and
// 0.5 becomes 3. The factor has to be applied once in each direction, or the second reading would
// drift from the first.
TEST(FuelStream, GallonsInStreamsPoundsInside)
{
    struct Case {
        const char* item;
        double gallons;
        double pounds;
    } cases[] = {{"fcap", 26.5, 159.0}, {"fqty", 26.5, 159.0}, {"fcap", 0.5, 3.0}};
    for (const Case& c : cases) {
        CFuel tank;
        // std::to_string writes six decimals, which is exact for 26.5 and 0.5; a value with more
        // digits would be rounded before the tank saw it.
        readObject(tank, std::string("<bgno>\n<") + c.item + ">\n" + std::to_string(c.gallons) + "\n<endo>\n", 'sveh');
        const double pounds = std::string(c.item) == "fcap" ? tank.GetCapacity() : tank.GetQuantity();
        EXPECT_DOUBLE_EQ(pounds, c.pounds) << c.item;
        // Capacity goes back through the vehicle stream and quantity through the situation stream.
        const STag kind = std::string(c.item) == "fcap" ? STag('sveh') : STag('levl');
        for (int32_t mode : sim_test::kModes) {
            CFuel back;
            readObject(back, writeObject(tank, kind, mode), kind, mode);
            const double again = std::string(c.item) == "fcap" ? back.GetCapacity() : back.GetQuantity();
            EXPECT_DOUBLE_EQ(again, c.pounds) << c.item << " " << mode;
        }
    }
    // The text form writes the gallons themselves.
    CFuel tank;
    tank.SetCapacity(159.0);
    EXPECT_NE(writeObject(tank, 'sveh').find("<fcap> ---- Fuel Capacity ----\n\t26.5\n"), std::string::npos);
}

// The changes turn off or empty things that the vehicle file has on or filled. A reader that only
// switched on what it finds in the situation would leave the vehicle file's state in place, and a
// saved flight would come back with its pumps running.
TEST(FuelStream, ASituationBringsBackWhatWasOffOrEmpty)
{
    // The vehicle file fills the tanks, opens every valve, runs the pumps
    // and opens the cutoffs.
    for (int32_t mode : sim_test::kModes) {
        auto flying = fixtureManager();
        flying->Initialize();
        CEngineFuel* one = flying->GetEngineFuel(1);
        one->GetTank(1)->SetQuantity(0.0);
        one->SetTankValve(2, 0);
        one->SetTankPump(1, 0, 0);
        one->SetCutoff(0);
        CEngineFuel* two = flying->GetEngineFuel(2);
        two->SetPump(2, 0);
        two->SetFuelFlow(0.0);
        flying->SetCrossfeedValve(2, 0);
        const std::string saved = writeObject(*flying, 'levl', mode);

        // A new manager takes the vehicle file first and the situation second, as the state needs
        // groups and tanks to land on. Initialize comes last so that it resolves the feeding from
        // the restored state.
        CFuelManager fresh;
        readObject(fresh, readFuelFixture("fuel_manager.input.txt"), 'sveh');
        readObject(fresh, saved, 'levl', mode);
        fresh.Initialize();
        CEngineFuel* readOne = fresh.GetEngineFuel(1);
        CEngineFuel* readTwo = fresh.GetEngineFuel(2);
        EXPECT_EQ(readOne->GetTank(1)->GetQuantity(), 0.0) << mode;
        EXPECT_EQ(readOne->GetTank(2)->IsValveOn(), 0) << mode;
        EXPECT_EQ(readOne->GetTank(1)->IsPumpOn(0), 0) << mode;
        EXPECT_EQ(readOne->IsCutoffOn(), 0) << mode;
        EXPECT_EQ(readTwo->IsPumpOn(2), 0) << mode;
        EXPECT_EQ(readTwo->GetFuelFlow(), 0.0) << mode;
        EXPECT_EQ(readTwo->IsCrossfeedValveOn(), 0) << mode;
        // What stayed on comes back on.
        EXPECT_DOUBLE_EQ(readOne->GetTank(2)->GetQuantity(), 30.0) << mode;
        EXPECT_EQ(readOne->GetTank(1)->IsValveOn(), 1) << mode;
        EXPECT_EQ(readTwo->IsCutoffOn(), 1) << mode;
        // Saving again must give the same stream, so nothing is lost or added however often a
        // situation is saved and loaded.
        EXPECT_EQ(writeObject(fresh, 'levl', mode), saved) << mode;
    }
}

// In a situation, each engine or tank object is preceded by its number, counted from 1. A number
// outside the list is reported once, and the object behind it has to be read past up to its own
// end; otherwise its items would be taken for those of the enclosing object.
TEST(FuelStream, SituationIndicesOutsideTheListsArePassedOver)
{
    struct Case {
        const char* text;
        std::vector<std::string> checks;
    } cases[] = {
        {"<bgno>\n<engn>\n3\n<bgno>\n<ctof>\n<endo>\n<engn>\n2\n<bgno>\n<ctof>\n<endo>\n<endo>\n",
            {"efList->GetCount() >= ndx"}},
        {"<bgno>\n<engn>\n0\n<bgno>\n<ctof>\n<endo>\n<engn>\n2\n<bgno>\n<ctof>\n<endo>\n<endo>\n", {"ndx >= 1"}},
        {"<bgno>\n<engn>\n2\n<bgno>\n<cell>\n5\n<bgno>\n<xfed>\n7\n<endo>\n<ctof>\n<endo>\n<endo>\n",
            {"fuelList->GetCount() >= ndx"}},
        {"<bgno>\n<engn>\n2\n<bgno>\n<cell>\n-1\n<bgno>\n<xfed>\n7\n<endo>\n<ctof>\n<endo>\n<endo>\n", {"ndx >= 1"}},
    };
    for (const Case& c : cases) {
        RecordingChecks checks;
        auto manager = fixtureManager();
        readObject(*manager, c.text, 'levl');
        EXPECT_EQ(checks.failed(), c.checks) << c.text;
        // The object after the bad one is read where it belongs.
        EXPECT_EQ(manager->GetEngineFuel(2)->IsCutoffOn(), 1) << c.text;
        // The first group's situation object was not read: its cutoff stays.
        EXPECT_EQ(manager->GetEngineFuel(1)->IsCutoffOn(), 1) << c.text;
        // The fixture's second group has crossfeed number 1. The bad tank objects carry a 7 under
        // the same tag, so a 7 here would mean that their contents had leaked into the group.
        EXPECT_EQ(manager->GetEngineFuel(2)->GetCrossfeedNumber(), 1) << c.text;
    }
}

// The pressure belongs to the vehicle file and the on state to the situation. The group's own pump
// is left off, so the 14 can only come from the tank's slot 0.
TEST(FuelStream, TankPumpPressuresGoIntoVehicleFiles)
{
    auto manager = fuel_test::makeManager({fuel_test::makeGroup({{100, 50, 0, 1, 1, {}, 0.0, 14}}, 0)});
    for (int32_t mode : sim_test::kModes) {
        CFuelManager back;
        readObject(back, writeObject(*manager, 'sveh', mode), 'sveh', mode);
        ASSERT_EQ(back.GetGroupCount(), 1);
        EXPECT_EQ(back.GetEngineFuel(1)->GetTank(1)->GetPump(0).GetPressure(), 14) << mode;
    }
    // The situation keeps the on state, not the pressure.
    const std::string situation = writeObject(*manager, 'levl');
    EXPECT_EQ(situation.find("<pres>"), std::string::npos);
    EXPECT_NE(situation.find("<st8t> -- Pump On --"), std::string::npos);
}

// NaN and the infinities are refused, and so is 1e300, which is finite but far too large. Each is
// reported once and read as 0 rather than leaving the old value.
TEST(FuelStream, ValuesThatAreNoQuantityAreReportedAndReadAsZero)
{
    struct Case {
        uint32_t item;
        double value;
    } cases[] = {{'fqty', std::nan("")}, {'fcap', INFINITY}, {'leak', -INFINITY}, {'fcap', 1e300},
        {'bPos', std::nan("")}};
    for (const Case& c : cases) {
        // The binary form carries any double.
        CMemoryStream bytes(1 << 10, 'sveh', false, kBinaryStream);
        bytes.WriteTag('bgno');
        bytes.WriteTag(c.item);
        if (c.item == 'bPos') bytes.WriteVector(SVector(1.0, c.value, 2.0));
        else bytes.WriteDouble(c.value);
        bytes.WriteTag('endo');
        // The length is passed explicitly because binary data can contain zero bytes, at which a
        // plain C string would end.
        const std::string written(bytes.GetBuffer(), static_cast<size_t>(bytes.GetPosition()));
        // Made only after the stream is written, so it counts just the reports of the reading.
        RecordingChecks checks;
        CFuel tank;
        // The tank starts with values other than 0, so the 0 found afterwards must come from the
        // reader and not from a skipped item.
        tank.SetCapacity(60.0);
        tank.SetQuantity(60.0);
        tank.SetLeakRate(1.0);
        tank.SetPosition(SVector(5, 5, 5));
        readObject(tank, written, 'sveh', kBinaryStream);
        EXPECT_EQ(checks.failed().size(), 1u) << STag(c.item).getText() << " " << c.value;
        const double read = c.item == 'fqty' ? tank.GetQuantity()
            : c.item == 'fcap'               ? tank.GetCapacity()
            : c.item == 'leak'               ? tank.GetLeakRate()
                                             : tank.GetPosition().y;
        EXPECT_EQ(read, 0.0) << STag(c.item).getText() << " " << c.value;
        // In a vector only the bad component is replaced: y becomes 0 and z keeps its 2.
        if (c.item == 'bPos') {
            EXPECT_EQ(tank.GetPosition().z, 2.0);
        }
    }
}

// The kind of the stream decides: the same group item is passed over in a 'wthr' stream and adds a
// group in a 'sveh' one. Vehicle streams give no number before the object, as each one appends a
// group or tank, even when it is empty.
TEST(FuelStream, AManagerWithoutGroupsHoldsNothing)
{
    CFuelManager manager;
    readObject(manager, "<bgno>\n<engn>\n<bgno>\n<endo>\n<endo>\n", 'wthr');
    EXPECT_TRUE(manager.IsEmpty());
    readObject(manager, "<bgno>\n<engn>\n<bgno>\n<cell>\n<bgno>\n<endo>\n<endo>\n<endo>\n", 'sveh');
    ASSERT_FALSE(manager.IsEmpty());
    EXPECT_EQ(manager.GetEngineFuel(1)->GetTankCount(), 1);
    // Other kinds of stream neither read nor write groups and tanks.
    EXPECT_EQ(writeObject(manager, 'wthr').find("<engn>"), std::string::npos);
}

} // namespace
