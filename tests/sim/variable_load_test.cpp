// Variable loads: the repairs at the end of reading, the setters' refusals,
// the expansion of sections, the mass they give a vehicle, and round trips
// through vehicle and situation streams.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sim/loads/variable_load.h"
#include "sim/vehicle/vehicle.h"
#include "sim_stream.h"
#include "vehicle_fakes.h"

namespace {

// The limits, load and flag expected once the station's tags have been read.
struct SStationCase {
    const char* body; // the station's tags
    int32_t load, lower, upper;
    bool empty;
};

TEST(VariableLoadTest, EndOfReadingRepairsLimitsAndSetsTheEmptyFlags)
{
    // Crossed limits are swapped: 100 and 50 become 50 and 100, and a lower limit of 50 with no
    // upper one becomes 0 to 50. A negative lower limit becomes 0, and the load is then moved to
    // the nearest limit. The empty flag must be settled after that: in the last case the missing
    // load is raised to 1, so the station is not empty.
    const SStationCase cases[] = {
        {"<loLm>\n100\n<hiLm>\n50\n<load>\n70\n", 70, 50, 100, false},
        {"<loLm>\n50\n", 0, 0, 50, false},
        {"<loLm>\n-5\n<hiLm>\n40\n<load>\n90\n", 40, 0, 40, false},
        {"<loLm>\n10\n<hiLm>\n40\n<load>\n2\n", 10, 10, 40, false},
        {"<ueif>\nseat.bmp\n", 0, 0, 0, true},
        {"<ueif>\nseat.bmp\n<load>\n5\n", 5, 0, 0, false},
        {"<ueif>\nseat.bmp\n<loLm>\n1\n<hiLm>\n9\n", 1, 1, 9, false},
    };
    for (const SStationCase& c : cases) {
        CVariableLoad station;
        sim_test::readObject(station, std::string("<bgno>\n") + c.body + "<endo>\n", 'sveh');
        EXPECT_EQ(station.load, c.load) << c.body;
        EXPECT_EQ(station.lowerLimit, c.lower) << c.body;
        EXPECT_EQ(station.upperLimit, c.upper) << c.body;
        EXPECT_EQ(station.empty != 0, c.empty) << c.body;
    }
}

TEST(VariableLoadTest, AnEmptyStationWeighsNothingUntilItsUserClearsTheFlag)
{
    CVariableLoadManager manager;
    sim_test::readObject(manager, "<bgno>\n<unit>\n<bgno>\n<ueif>\nseat.bmp\n<bPos>\n0,0,10\n<endo>\n<endo>\n",
            'sveh');
    CVariableLoad& station = *manager.GetLoad(1);
    // The setter accepts the load but leaves the flag set, so the station still adds no mass.
    EXPECT_EQ(station.SetLoad(161), 1);
    manager.ComputeMass();
    EXPECT_EQ(manager.GetMass(), 0.0);
    station.empty = 0;
    manager.ComputeMass();
    // Loads are in pounds and mass in slugs: 161 / 32.174 is about 5.004. The new value appears
    // after ComputeMass is called again.
    EXPECT_NEAR(manager.GetMass(), 161 / 32.174, 1e-12);
}

// The pointer to member lets one table drive all three setters.
struct SSetterCase {
    const char* name;
    int (CVariableLoad::*set)(int32_t);
    int32_t lower, upper, value;
    int expected;
};

TEST(VariableLoadTest, SettersRefuseValuesOutsideTheLimits)
{
    // The load may equal either limit, but the limits must stay apart: an upper limit of 10 over a
    // lower one of 10 is refused, while 11 is accepted. An upper limit of 0 means there is none,
    // which is why 5000 passes, and why a lower limit cannot be set until an upper one exists.
    // Setting either limit to 0 removes it.
    const SSetterCase cases[] = {
        {"load below lower", &CVariableLoad::SetLoad, 10, 100, 9, 0},
        {"load at lower", &CVariableLoad::SetLoad, 10, 100, 10, 1},
        {"load above upper", &CVariableLoad::SetLoad, 10, 100, 101, 0},
        {"load without upper", &CVariableLoad::SetLoad, 0, 0, 5000, 1},
        {"upper not above lower", &CVariableLoad::SetUpperLimit, 10, 100, 10, 0},
        {"upper negative", &CVariableLoad::SetUpperLimit, 0, 100, -3, 0},
        {"upper removed", &CVariableLoad::SetUpperLimit, 10, 100, 0, 1},
        {"upper above lower", &CVariableLoad::SetUpperLimit, 10, 100, 11, 1},
        {"lower without upper", &CVariableLoad::SetLowerLimit, 0, 0, 10, 0},
        {"lower not below upper", &CVariableLoad::SetLowerLimit, 0, 100, 100, 0},
        {"lower below upper", &CVariableLoad::SetLowerLimit, 0, 100, 99, 1},
        {"lower removed", &CVariableLoad::SetLowerLimit, 10, 100, 0, 1},
    };
    for (const SSetterCase& c : cases) {
        CVariableLoad station;
        station.lowerLimit = c.lower;
        station.upperLimit = c.upper;
        // A limit is tested against the other limit, not against this load: an upper limit of 11
        // is accepted while the station holds 50.
        station.load = 50;
        EXPECT_EQ((station.*c.set)(c.value), c.expected) << c.name;
    }
}

// One single station and a section of 2 by 3 make seven: the pilot is number 1 and the cabin takes
// 2 to 7.
const char kSectionFile[] =
        "<bgno>\n"
        "<unit>\n<bgno>\n<name>\nPilot\n<bPos>\n0,0,4\n<load>\n170\n<hiLm>\n300\n<endo>\n"
        "<sect>\n<bgno>\n<name>\nCabin\n<bPos>\n-3,0,2\n<load>\n1000\n<rows>\n2\n<cols>\n3\n<rDst>\n3\n<cDst>\n2\n<endo>\n"
        "<endo>\n";

TEST(VariableLoadTest, ASectionExpandsIntoStationsOfEqualShare)
{
    CVariableLoadManager manager;
    sim_test::readObject(manager,
            "<bgno>\n<sect>\n<bgno>\n<bPos>\n-3,0,2\n<load>\n1000\n<rows>\n2\n<cols>\n3\n<rDst>\n3\n<cDst>\n2\n"
            "<loLm>\n10\n<hiLm>\n1000\n<endo>\n<endo>\n",
            'sveh');
    ASSERT_EQ(manager.GetLoadCount(), 6);
    int k = 1;
    // Stations are numbered from 1, row by row, with the column changing fastest.
    for (int32_t r = 1; r <= 2; ++r) {
        for (int32_t c = 1; c <= 3; ++c, ++k) {
            const CVariableLoad& station = *manager.GetLoad(k);
            // 1000 / 6 is 166.67, rounded to 167 for each station, so the six weigh 1002 lb
            // together rather than 1000.
            EXPECT_EQ(station.load, 167);
            EXPECT_EQ(station.row, r);
            EXPECT_EQ(station.column, c);
            EXPECT_EQ(station.sectionIndex, 1);
            EXPECT_EQ(station.lowerLimit, 10);
            EXPECT_EQ(station.upperLimit, 1000);
            EXPECT_EQ(station.empty, 0);
            // The first row and column lie one full step from the section's position: x runs -1,
            // 1, 3 and z runs 5, 8.
            EXPECT_DOUBLE_EQ(station.position.x, -3.0 + 2.0 * c);
            EXPECT_DOUBLE_EQ(station.position.z, 2.0 + 3.0 * r);
        }
    }
    // 1002 / 32.174 is 31.143 slugs. The mean x is 1, so the moment in x equals the mass; the mean
    // z is 6.5, which gives 202.43.
    EXPECT_NEAR(manager.GetMass(), 31.143, 0.0005);
    EXPECT_NEAR(manager.GetFirstMoment().x, 31.143, 0.0005);
    EXPECT_NEAR(manager.GetFirstMoment().y, 0.0, 1e-12);
    EXPECT_NEAR(manager.GetFirstMoment().z, 202.43, 0.005);
    // Point masses: x² + z² about y for each station.
    double about = 0.0;
    for (int i = 1; i <= 6; ++i) {
        const SVector& p = manager.GetLoad(i)->position;
        about += 167 / 32.174 * (p.x * p.x + p.z * p.z);
    }
    EXPECT_NEAR(manager.GetInertia().y, about, 1e-9);
}

TEST(VariableLoadTest, ASectionOutsideOneToAThousandAndTwentyFourStationsExpandsToNothing)
{
    // The product of rows and columns is not enough to judge a shape: -2 by -2 gives 4, and 65536
    // by 65536 is 2^32, which wraps to 0 in 32 bits.
    const char* const shapes[] = {"<rows>\n0\n<cols>\n3\n", "<rows>\n1025\n<cols>\n1\n", "<rows>\n-2\n<cols>\n-2\n",
        "<rows>\n65536\n<cols>\n65536\n"};
    for (const char* shape : shapes) {
        // Created before the read so that it records the check that fails there; each bad shape
        // must fail exactly one.
        vehicle_test::RecordingChecks checks;
        CVariableLoadManager manager;
        sim_test::readObject(manager,
                std::string("<bgno>\n<sect>\n<bgno>\n<load>\n100\n") + shape + "<endo>\n<endo>\n", 'sveh');
        EXPECT_EQ(manager.GetLoadCount(), 0) << shape;
        EXPECT_EQ(checks.failed().size(), 1u) << shape;
    }
    CVariableLoadManager largest;
    // 32 by 32 is 1024, the largest count that still expands.
    sim_test::readObject(largest, "<bgno>\n<sect>\n<bgno>\n<rows>\n32\n<cols>\n32\n<endo>\n<endo>\n", 'sveh');
    EXPECT_EQ(largest.GetLoadCount(), 1024);
}

TEST(VariableLoadTest, VehicleStreamsKeepTheSectionNotItsStations)
{
    for (const int32_t mode : sim_test::kModes) {
        CVariableLoadManager original;
        sim_test::readObject(original, kSectionFile, 'sveh');
        ASSERT_EQ(original.GetLoadCount(), 7);
        const std::string written = sim_test::writeObject(original, 'sveh', mode);
        CVariableLoadManager copy;
        sim_test::readObject(copy, written, 'sveh', mode);
        // The copy reaches seven again by expanding the section it read, not by reading six stored
        // stations.
        EXPECT_EQ(copy.GetLoadCount(), 7) << mode;
        EXPECT_EQ(sim_test::writeObject(copy, 'sveh', mode), written) << mode;
        // Loads are state: a vehicle file keeps the definitions only.
        EXPECT_EQ(copy.GetMass(), 0.0) << mode;
    }
    CVariableLoadManager original;
    sim_test::readObject(original, kSectionFile, 'sveh');
    const std::string text = sim_test::writeObject(original, 'sveh');
    // The first and last unit tag are the same one, so just the pilot was written as a single
    // station.
    EXPECT_EQ(text.find("<unit>"), text.rfind("<unit>")) << text;
    EXPECT_NE(text.find("-- number of rows --"), std::string::npos);
}

TEST(VariableLoadTest, SituationStreamsKeepEveryStationsLoadByItsPlace)
{
    for (const int32_t mode : sim_test::kModes) {
        CVariableLoadManager saved;
        sim_test::readObject(saved, kSectionFile, 'sveh');
        EXPECT_EQ(saved.GetLoad(1)->SetLoad(0), 1);
        EXPECT_EQ(saved.GetLoad(3)->SetLoad(250), 1);
        // The situation identifies a station by its place in the order, so it must be read into a
        // manager that already has the same stations.
        const std::string situation = sim_test::writeObject(saved, 'levl', mode);

        CVariableLoadManager restored;
        sim_test::readObject(restored, kSectionFile, 'sveh');
        sim_test::readObject(restored, situation, 'levl', mode);
        ASSERT_EQ(restored.GetLoadCount(), 7) << mode;
        for (int k = 1; k <= 7; ++k) EXPECT_EQ(restored.GetLoad(k)->load, saved.GetLoad(k)->load) << k;
        // A load of 0 is not written, so reading a station without a load tag must set it to 0;
        // otherwise the 170 from the vehicle file would remain.
        EXPECT_EQ(restored.GetLoad(1)->load, 0);
        EXPECT_EQ(restored.GetLoad(3)->load, 250);
        // Five cabin stations keep 167 lb, one has 250 and the pilot 0: 1085 lb, about 33.72
        // slugs.
        EXPECT_DOUBLE_EQ(restored.GetMass(), saved.GetLoad(2)->load * 5 / 32.174 + 250 / 32.174);
    }
    // A station writes only a load that is not 0.
    CVariableLoad station;
    station.load = 0;
    EXPECT_EQ(sim_test::writeObject(station, 'levl').find("<load>"), std::string::npos);
}

TEST(VariableLoadTest, ASituationsLoadsAreHeldInsideTheStationsLimits)
{
    // Pilot 0 to 300 lb, a bay of 20 to 80 lb, a seat without an upper limit.
    const char vehicle[] = "<bgno>\n"
                           "<unit>\n<bgno>\n<name>\nPilot\n<hiLm>\n300\n<endo>\n"
                           "<unit>\n<bgno>\n<name>\nBay\n<loLm>\n20\n<hiLm>\n80\n<endo>\n"
                           "<unit>\n<bgno>\n<name>\nSeat\n<endo>\n"
                           "<endo>\n";
    struct Case {
        int32_t sitLoad[3];
        int32_t load[3];
    };
    // Values beyond a limit are moved to it, so the bay never drops under 20 lb, even when the
    // situation gives 0. The seat has no upper limit and keeps 90000, but a negative load still
    // becomes 0.
    const Case cases[] = {
        {{-90000, -90000, -90000}, {0, 20, 0}},
        {{90000, 90000, 90000}, {300, 80, 90000}},
        {{150, 50, 170}, {150, 50, 170}},
        {{0, 0, 0}, {0, 20, 0}},
    };
    for (const Case& c : cases) {
        std::string situation = "<bgno>\n";
        for (int32_t load : c.sitLoad)
            situation += "<unit>\n<bgno>\n<load>\n" + std::to_string(load) + "\n<endo>\n";
        situation += "<endo>\n";
        CVariableLoadManager manager;
        // The vehicle stream comes first because it supplies the stations and the limits that the
        // situation's loads are held to.
        sim_test::readObject(manager, vehicle, 'sveh');
        sim_test::readObject(manager, situation, 'levl');
        SCOPED_TRACE(situation);
        ASSERT_EQ(manager.GetLoadCount(), 3);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(manager.GetLoad(k + 1)->load, c.load[k]) << k;
        EXPECT_GE(manager.GetMass(), 0.0);
        // The mass must come from the corrected loads: for 0, 20 and 0 it is 20 / 32.174, about
        // 0.62 slugs.
        EXPECT_DOUBLE_EQ(manager.GetMass(), (c.load[0] + c.load[1] + c.load[2]) / 32.174);
    }
}

// Gives the test access to the centre of gravity that the base class keeps for derived classes.
class LoadedVehicle : public CVehicle {
public:
    const SVector& RelativeCG() const { return mRelativeCG; }
};

TEST(VariableLoadTest, TheLoadsMoveTheVehiclesCentreOfGravity)
{
    LoadedVehicle vehicle;
    sim_test::readObject(vehicle,
            "<bgno>\n<vLdm>\n<bgno>\n<sect>\n<bgno>\n<bPos>\n-3,0,2\n<load>\n1000\n<rows>\n2\n<cols>\n3\n"
            "<rDst>\n3\n<cDst>\n2\n<endo>\n<endo>\n<endo>\n",
            kVehicleStream);
    ASSERT_NE(vehicle.GetVariableLoads(), nullptr);
    vehicle.SetEmptyMass(100.0);
    vehicle.ComputeMassProperties();
    EXPECT_NEAR(vehicle.GetTotalMass(), 131.143, 0.0005);
    // The empty mass of 100 adds no moment, so the centre is the loads' moment over the total:
    // 31.143 / 131.143 = 0.2375 in x and 202.43 / 131.143 = 1.5436 in z.
    EXPECT_NEAR(vehicle.RelativeCG().x, 0.2375, 0.00005);
    EXPECT_NEAR(vehicle.RelativeCG().y, 0.0, 1e-12);
    EXPECT_NEAR(vehicle.RelativeCG().z, 1.5436, 0.00005);
    // A load set since reading counts at once.
    CVariableLoadManager& loads = *vehicle.GetVariableLoads();
    loads.GetLoad(1)->SetLoad(0);
    vehicle.ComputeMassProperties();
    EXPECT_NEAR(vehicle.GetTotalMass(), 100.0 + 5 * 167 / 32.174, 1e-9);
    // A copy of the vehicle carries the same load.
    std::unique_ptr<CVehicle> copy(static_cast<CVehicle*>(vehicle.Clone()));
    copy->SetEmptyMass(100.0);
    copy->ComputeMassProperties();
    EXPECT_NEAR(copy->GetTotalMass(), 100.0 + 5 * 167 / 32.174, 1e-9);
}

} // namespace
