/*
 * Flies wing sections read from stream text and compares their angles, coefficients, forces and
 * moments with values worked out by hand. Most tests go through readManager, which reads and
 * prepares a manager, and flyAt, which runs one step in fixed order: air motion, airflow, height,
 * coefficients, forces. The getters then report what that step left behind. Two pieces of
 * process-wide state are involved, the assertion handler and the iceWing option, and the fixture
 * puts both back after each test.
 */
#include "sim/airplane/aero_center.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "foundation/errors/vrk_exception.h"
#include "platform/assertion.h"
#include "shell/startup/settings.h"
#include "sim_stream.h"

namespace {

using sim_test::readObject;
using sim_test::writeObject;

// Radians per degree. Stream text and flyAt take angles in degrees, while the section getters
// answer in radians.
constexpr double kAeroDegree = 3.14159265358979323846 / 180.0;

// Holds the expressions of the reported checks in the order they came. It is global because the
// handler is a plain function with no object to store them in.
std::vector<std::string> gAeroChecks;
// Returns instead of stopping the program, so the code under test runs on after a failed check and
// its result can still be examined.
void recordCheck(const char* expression, const char*, int) { gAeroChecks.push_back(expression); }

class AeroCenterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Cleared before each test, because several tests expect the list to be empty or to match
        // exactly.
        gAeroChecks.clear();
        previous = platform::setAssertionHandler(&recordCheck);
        // The icing test overwrites this global option. Without the saved value its last setting
        // would leak into whatever test runs next.
        savedIceWing = iceWing;
    }
    void TearDown() override
    {
        platform::setAssertionHandler(previous);
        iceWing = savedIceWing;
    }

    platform::AssertionHandler previous = nullptr;
    int32_t savedIceWing = 0;
};

// Lift 5 per radian; drag 0.05 + α²; lift limits 1.4 / -1.0; stall at 0.3 and
// -0.2 rad.
const std::string kAirfoil = "<foil>\n<bgno>\n<name>\nA\n<lift>\n<bgno>\n<cof1>\n5\n<endo>\n"
                             "<drag>\n<bgno>\n<ply1>\n<bgno>\n<coef>\n0.05 0 1\n<endo>\n<endo>\n"
                             "<cLmx>\n1.4\n<cLmn>\n-1.0\n<samx>\n0.3\n<samn>\n-0.2\n<endo>\n";
// A flap of lift 1.5 and drag 0.5 per radian of deflection.
const std::string kFlapTables = "<flpL>\n<bgno>\n<cof1>\n1.5\n<endo>\n"
                                "<flpD>\n<bgno>\n<ply1>\n<bgno>\n<coef>\n0 0.5\n<endo>\n<endo>\n";

// The items must end with a newline, since the closing line follows them directly. The airfoil is
// fixed to A, so a section that uses another one has to be spelled out by hand.
std::string section(const std::string& name, const std::string& items)
{
    return "<wing>\n<bgno>\n<name>\n" + name + "\n<foil>\nA\n" + items + "<endo>\n";
}

// Puts the definition of airfoil A ahead of the items, so sections can refer to it by name, and
// calls Prepare once reading is done. The caller owns the manager.
std::unique_ptr<CAeroCenterManager> readManager(const std::string& items)
{
    auto manager = std::make_unique<CAeroCenterManager>();
    readObject(*manager, "<bgno>\n" + kAirfoil + items + "<endo>\n", 'sveh');
    manager->Prepare();
    return manager;
}

// The section's airflow comes at the angle (in the section's plane) at the
// speed.
void flyAt(CAeroCenterManager& manager, double degrees, double speed, double height = 100.0)
{
    const double a = degrees * kAeroDegree;
    // The vector is the motion through the air, with y up and z forward: drag points against it.
    // Sinking while moving forward gives a positive angle, so 5° at 100 is about (0, -8.7, 99.6).
    manager.SetAirMotion(SVector(0.0, -std::sin(a) * speed, std::cos(a) * speed), SVector());
    manager.ComputeAirflow();
    // Height has to be set before the coefficients are computed, because the ground effect factor
    // multiplies the lift coefficient.
    manager.SetHeightAboveGround(height);
    manager.ComputeCoefficients();
    manager.ComputeForces();
}

TEST_F(AeroCenterTest, ControlDeflectionActsWithinTheStallWindowAndFoldsBeyond90Degrees)
{
    struct Case {
        double degrees;
        double deflection;
        double lift;
        double drag;
    };
    const double a5 = 5 * kAeroDegree, a20 = 20 * kAeroDegree, a80 = 80 * kAeroDegree;
    // The first row at 5° (0.0873 rad) gives lift 0.436 + 1.5 × 0.2 = 0.736 and drag 0.05 + 0.0076
    // + 0.5 × 0.2 = 0.158. At 20° (0.349 rad) the angle is beyond the stall at 0.3 rad, so only
    // the drag part of the flap remains. At -100° the deflection 0.2 turns into -0.2, whose drag
    // increment is negative and is dropped.
    const Case cases[] = {
        {5, 0.2, 5 * a5 + 0.3, 0.05 + a5 * a5 + 0.1},
        // A negative drag increment is dropped; the lift increment is not.
        {5, -0.2, 5 * a5 - 0.3, 0.05 + a5 * a5},
        // Past the stall the flap adds drag but no lift.
        {20, 0.2, 5 * a20, 0.05 + a20 * a20 + 0.1},
        // At 100° the curves are read at 80° and the deflection reverses.
        {100, -0.2, 5 * a80, 0.05 + a80 * a80 + 0.1},
        {-100, 0.2, -5 * a80, 0.05 + a80 * a80},
    };
    auto manager = readManager(section("w", "<ctrl>\nFLAP\n" + kFlapTables + "<area>\n10\n"));
    double flap = 0.0;
    // Binding passes an address, so the loop below changes the deflection just by assigning to the
    // variable. The variable has to stay alive for as long as the manager computes with it.
    manager->BindFlap(&flap);
    CAeroCenter* wing = manager->FindWingSection(VRKStr("w"));
    ASSERT_NE(wing, nullptr);
    for (const Case& c : cases) {
        flap = c.deflection;
        flyAt(*manager, c.degrees, 100.0);
        // The reported angle is not folded: it stays 100° even though the curves are read at 80°.
        EXPECT_NEAR(wing->GetAngleOfAttack(), c.degrees * kAeroDegree, 1e-9) << c.degrees;
        EXPECT_NEAR(wing->GetLiftCoefficient(), c.lift, 1e-6) << c.degrees << " " << c.deflection;
        EXPECT_NEAR(wing->GetDragCoefficient(), c.drag, 1e-6) << c.degrees << " " << c.deflection;
    }
    EXPECT_TRUE(gAeroChecks.empty());
}

TEST_F(AeroCenterTest, ForceIsLiftAcrossAndDragAlongTheAirflowWithTheHingeMoment)
{
    auto manager = readManager(section("w", "<ctrl>\nAILERON\n" + kFlapTables +
                                                "<area>\n20\n<bPos>\n10,0,-2\n<hnge>\n0.5\n"));
    double aileron = 0.1;
    manager->BindAileron(&aileron);
    flyAt(*manager, 4.0, 200.0);
    CAeroCenter* wing = manager->FindWingSection(VRKStr("w"));
    const double a = 4 * kAeroDegree;
    // Half the speed squared times the area times 0.002377, about 950.8. The area is already
    // included, so multiplying by a coefficient gives a force: lift is 950.8 × 0.499 = 474.5 and
    // drag is 950.8 × 0.105 = 99.7.
    const double q = static_cast<float>(0.5 * static_cast<float>(200.0 * 200.0) * 20 * 0.002377);
    const double cl = 5 * a + 0.15, cd = 0.05 + a * a + 0.05;
    EXPECT_NEAR(wing->GetLift(), q * cl, 1e-4);
    EXPECT_NEAR(wing->GetDrag(), q * cd, 1e-4);
    const SVector force = wing->GetForce();
    EXPECT_NEAR(force.x, 0.0, 1e-9);
    // Lift stands at right angles to the motion and drag points against it, so at a positive angle
    // both have an upward part. Here y comes to about 480.3.
    EXPECT_NEAR(force.y, q * (cl * std::cos(a) + cd * std::sin(a)), 1e-4);
    // Lift leans forward and drag pulls back. Drag wins here, giving about -66.4.
    EXPECT_NEAR(force.z, q * (cl * std::sin(a) - cd * std::cos(a)), 1e-4);
    // r × F, then the hinge moment about x.
    const double hinge = q * static_cast<float>(0.1) * 0.5;
    EXPECT_NEAR(manager->GetAileronHingeMoment(), hinge, 1e-4);
    // The hinge moment goes to the control the section names. This one names AILERON, so the flap
    // total stays at zero.
    EXPECT_NEAR(manager->GetFlapHingeMoment(), 0.0, 1e-12);
    // With the section at (10, 0, -2), x is 2 × 480.3 plus the hinge moment of 47.5, about 1008.
    // The y part is 10 × 66.4 = 664 and the z part is 10 × 480.3 = 4803.
    const SVector moment = wing->GetMoment();
    EXPECT_NEAR(moment.x, 0.0 * force.z - (-2.0) * force.y + hinge, 1e-4);
    EXPECT_NEAR(moment.y, -2.0 * force.x - 10.0 * force.z, 1e-4);
    EXPECT_NEAR(moment.z, 10.0 * force.y - 0.0 * force.x, 1e-4);
}

TEST_F(AeroCenterTest, AFinTurnsSideslipIntoSideForceAndIsLeftOutOfTheLift)
{
    // An orientation of 1 makes the second section vertical. Neither section asks for ground
    // effect, so this test sets no height.
    auto manager = readManager(section("wing", "<area>\n100\n") + section("fin", "<area>\n10\n<orei>\n1\n"));
    const double beta = 3 * kAeroDegree;
    manager->SetAirMotion(SVector(std::sin(beta) * 150.0, -std::sin(2 * kAeroDegree) * 150.0, 150.0), SVector());
    manager->ComputeAirflow();
    manager->ComputeCoefficients();
    manager->ComputeForces();
    CAeroCenter* wing = manager->FindWingSection(VRKStr("wing"));
    CAeroCenter* fin = manager->FindWingSection(VRKStr("fin"));
    EXPECT_GT(fin->GetAngleOfAttack(), 0.0);
    // Sliding right pushes the fin left.
    EXPECT_LT(fin->GetForce().x, 0.0);
    // The motion also has a downward part, yet the fin's force gets no y component from it: the
    // force stays in the plane the fin works in.
    EXPECT_NEAR(fin->GetForce().y, 0.0, 1e-12);
    // The fin's own lift is a side force and would falsify the total, so it is excluded here. Its
    // drag and its force vector still count in the sums below.
    EXPECT_DOUBLE_EQ(manager->GetTotalLift(), wing->GetLift());
    EXPECT_DOUBLE_EQ(manager->GetTotalDrag(), wing->GetDrag() + fin->GetDrag());
    const SVector total = manager->GetTotalForce();
    EXPECT_DOUBLE_EQ(total.x, wing->GetForce().x + fin->GetForce().x);
    EXPECT_DOUBLE_EQ(total.y, wing->GetForce().y + fin->GetForce().y);
}

TEST_F(AeroCenterTest, NoForceAtOrBelow10FeetPerSecond)
{
    // The limit is inclusive: exactly 10 still gives no force.
    for (double speed : {0.0, 9.9, 10.0}) {
        auto manager = readManager(section("w", "<area>\n50\n<bPos>\n3,0,1\n"));
        // A non-zero angle goes in first, and the section must nevertheless report 0 after the
        // slow flight.
        manager->SetAngleOfAttack(0.5);
        flyAt(*manager, 8.0, speed);
        CAeroCenter* wing = manager->FindWingSection(VRKStr("w"));
        EXPECT_EQ(wing->GetAngleOfAttack(), 0.0) << speed;
        EXPECT_EQ(wing->GetLift(), 0.0) << speed;
        const SVector f = wing->GetForce(), m = wing->GetMoment();
        // A sum of squares is zero only when all six components are zero, so one check covers
        // force and moment.
        EXPECT_EQ(f.x * f.x + f.y * f.y + f.z * f.z + m.x * m.x + m.y * m.y + m.z * m.z, 0.0) << speed;
    }
    // The body's rotation moves the air at an outboard section.
    auto manager = readManager(section("w", "<area>\n50\n<bPos>\n20,0,0\n"));
    // The body stands still and turns at 1 rad/s about z. A point at x = 20 then moves at 1 × 20
    // along y, which is the airflow expected below.
    manager->SetAirMotion(SVector(0.0, 0.0, 0.0), SVector(0.0, 0.0, 1.0));
    manager->ComputeAirflow();
    const SVector airflow = manager->FindWingSection(VRKStr("w"))->GetLocalAirflow();
    EXPECT_NEAR(airflow.y, 20.0, 1e-9);
}

TEST_F(AeroCenterTest, GroundEffectGrowsNearTheGroundAndNearTheStall)
{
    struct Case {
        const char* items;
        double degrees;
        double height;
        double factor;
    };
    // The stall angle of 0.3 rad in degrees, about 17.2, because flyAt converts its argument back
    // to radians.
    const double stall = 0.3 / kAeroDegree;
    // The factors fit 1 + geff × (angle / stall angle) × (1 - height / gAGL)². At the stall and
    // height 10 of 20 that is 1 + 0.4 × 1 × 0.25 = 1.1, and at half the stall angle on the ground
    // 1 + 0.4 × 0.5 = 1.2. Negative angles, and heights from gAGL upward, leave the factor at 1.
    // The flag without the two values has no effect either.
    const Case cases[] = {
        {"<grnd>\n", 5, 0, 1.0},
        {"<grnd>\n", 5, 50, 1.0},
        {"<grnd>\n<gAGL>\n20\n<geff>\n0.4\n", stall, 0, 1.4},
        {"<grnd>\n<gAGL>\n20\n<geff>\n0.4\n", stall, 10, 1.1},
        {"<grnd>\n<gAGL>\n20\n<geff>\n0.4\n", stall / 2, 0, 1.2},
        {"<grnd>\n<gAGL>\n20\n<geff>\n0.4\n", stall, 20, 1.0},
        {"<grnd>\n<gAGL>\n20\n<geff>\n0.4\n", -5, 0, 1.0},
        // Above the stall the angle counts as the stall angle.
        {"<grnd>\n<gAGL>\n20\n<geff>\n0.4\n", 40, 0, 1.4},
    };
    for (const Case& c : cases) {
        auto manager = readManager(section("w", std::string("<area>\n10\n") + c.items));
        flyAt(*manager, c.degrees, 100.0, c.height);
        CAeroCenter* wing = manager->FindWingSection(VRKStr("w"));
        EXPECT_NEAR(wing->GetLastGroundEffect(), c.factor, 1e-9) << c.items << c.degrees << " " << c.height;
        const double a = c.degrees * kAeroDegree;
        // No case goes beyond 90°, so the angle needs no folding here.
        const double folded = a;
        // The airfoil's lift limit does not cap the coefficient: the 40° case expects 5 × 0.698 ×
        // 1.4, about 4.89, although the limit is 1.4.
        EXPECT_NEAR(wing->GetLiftCoefficient(), 5 * folded * c.factor, 1e-9);
    }
}

TEST_F(AeroCenterTest, IceAddsDragOnlyWithTheIcingOption)
{
    // The ice amount is limited to 1 before it is multiplied by the 0.2 of the section, so 1.7
    // adds 0.2 and not 0.34.
    struct Case {
        int32_t option;
        double ice;
        double extra;
    } cases[] = {{1, 0.5, 0.5 * 0.2}, {0, 0.5, 0.0}, {1, 0.0, 0.0}, {1, 1.7, 1.0 * 0.2}};
    for (const Case& c : cases) {
        iceWing = c.option;
        auto manager = readManager(section("w", "<area>\n10\n<idcf>\n0.2\n<effD>\n2\n"));
        manager->SetIceAmount(c.ice);
        flyAt(*manager, 0.0, 100.0);
        // The drag effectiveness scales the ice part too: half ice gives (0.05 + 0.1) × 2 = 0.3.
        // At 0° the curve contributes just its constant 0.05.
        EXPECT_NEAR(manager->FindWingSection(VRKStr("w"))->GetDragCoefficient(), (0.05 + c.extra) * 2, 1e-12)
            << c.option << " " << c.ice;
    }
}

TEST_F(AeroCenterTest, SpoilerBindingTakesOnlyTheSpoilerItem)
{
    const std::string spoilerTables = "<splL>\n<bgno>\n<cof1>\n-2\n<endo>\n";
    auto manager = readManager(section("ctrlSpoiler", "<ctrl>\nSPOILER\n" + spoilerTables + "<area>\n10\n") +
                               section("spoiler", "<splr>\nSPOILER\n" + spoilerTables + "<area>\n10\n") +
                               section("flap", "<ctrl>\nFLAP\n" + kFlapTables + "<area>\n10\n"));
    double spoiler = 0.1;
    manager->BindSpoiler(&spoiler);
    // At 0° the airfoil's own lift is zero, so each coefficient below is the share of the control
    // alone: -2 × 0.1 = -0.2 for the bound spoiler.
    flyAt(*manager, 0.0, 100.0);
    EXPECT_NEAR(manager->FindWingSection(VRKStr("ctrlSpoiler"))->GetLiftCoefficient(), 0.0, 1e-12);
    EXPECT_NEAR(manager->FindWingSection(VRKStr("spoiler"))->GetLiftCoefficient(), -0.2, 1e-6);
    EXPECT_NEAR(manager->FindWingSection(VRKStr("flap"))->GetLiftCoefficient(), 0.0, 1e-12);
    EXPECT_EQ(manager->FindWingSection(VRKStr("Spoiler")), nullptr) << "names compare with case";
}

TEST_F(AeroCenterTest, MaximumLiftPerSpeedSquaredCountsHorizontalSectionsAndTheirFlaps)
{
    const std::string wings = section("left", "<ctrl>\nFLAP\n" + kFlapTables + "<area>\n87\n") +
                              section("right", "<ctrl>\nFLAP\n" + kFlapTables + "<area>\n87\n") +
                              section("fin", "<area>\n30\n<orei>\n1\n");
    auto manager = readManager(wings);
    // No flight is needed, as the value depends on areas, limits and deflection. The two wings
    // give 0.0011885 × 174 × 1.4, about 0.2895. The fin's area of 30 is left out, and an unbound
    // flap adds nothing.
    EXPECT_NEAR(manager->GetMaxLiftPerSpeedSquared(), 0.5 * 0.002377 * 174 * 1.4, 1e-12);
    double flap = 0.5236;
    manager->BindFlap(&flap);
    // The flap raises the limit by 1.5 × 0.5236 = 0.785, to about 2.185.
    EXPECT_NEAR(manager->GetMaxLiftPerSpeedSquared(), 0.5 * 0.002377 * 174 * (1.4 + 1.5 * 0.5236), 1e-12);
}

TEST_F(AeroCenterTest, LiftLimitsComeFromTheCurveWhenTheAirfoilGivesNone)
{
    auto manager = std::make_unique<CAeroCenterManager>();
    readObject(*manager,
        "<bgno>\n<foil>\n<bgno>\n<name>\nB\n<lift>\n<bgno>\n<cof1>\n4\n<endo>\n<drag>\n<bgno>\n<endo>\n"
        "<samx>\n0.25\n<samn>\n-0.1\n<endo>\n<wing>\n<bgno>\n<name>\nw\n<foil>\nB\n<area>\n10\n<endo>\n<endo>\n",
        'sveh');
    manager->Prepare();
    // Without a given maximum the lift curve is read at the maximum stall angle: 4 × 0.25 = 1.0.
    EXPECT_NEAR(manager->GetMaxLiftPerSpeedSquared(), 0.5 * 0.002377 * 10 * 1.0, 1e-12);
}

TEST_F(AeroCenterTest, AMissingAirfoilIsAnErrorNamingSectionAndAirfoil)
{
    CAeroCenterManager manager;
    try {
        // The error has to come from reading itself, as Prepare is not called. Only airfoil A is
        // defined, and both names contain a space, so the message must carry them whole.
        readObject(manager, "<bgno>\n" + kAirfoil + "<wing>\n<bgno>\n<name>\nleft tip\n<foil>\nNACA 0012\n<endo>\n<endo>\n",
            'sveh');
        FAIL() << "no error";
    } catch (const VRK_WinException& error) {
        EXPECT_NE(std::string(error.getMessage()).find("left tip"), std::string::npos) << error.getMessage();
        EXPECT_NE(std::string(error.getMessage()).find("NACA 0012"), std::string::npos) << error.getMessage();
    }
}

TEST_F(AeroCenterTest, AnEmptyManagerMakesNoForce)
{
    CAeroCenterManager manager;
    readObject(manager, "<bgno>\n<endo>\n", 'sveh');
    manager.Prepare();
    flyAt(manager, 5.0, 100.0);
    EXPECT_EQ(manager.GetTotalForce().LengthSquared(), 0.0);
    EXPECT_EQ(manager.GetTotalLift(), 0.0);
    EXPECT_EQ(manager.GetMaxLiftPerSpeedSquared(), 0.0);
    // Having no sections is a valid state and reports no check, unlike a section that lacks its
    // curves.
    EXPECT_TRUE(gAeroChecks.empty());
}

TEST_F(AeroCenterTest, ASectionWithoutCurvesReportsThem)
{
    CAeroCenter section;
    section.Prepare();
    // Prepare reports the missing lift curve first, then the drag curve. The list is compared
    // before the direct call below, which could add to it.
    EXPECT_EQ(gAeroChecks, (std::vector<std::string>{"LiftFromAOA", "DragFromAOA"}));
    EXPECT_EQ(section.LiftFromAOA(0.1), 0.0);
}

TEST_F(AeroCenterTest, SectionsAndAirfoilsComeBackAsWritten)
{
    const std::string second = "<foil>\n<bgno>\n<name>\nB\n<lift>\n<bgno>\n<cof1>\n4.5\n<endo>\n<drag>\n<bgno>\n"
                               "<cof1>\n0.1\n<endo>\n<cLmx>\n1.2\n<endo>\n";
    const std::string items =
        second +
        section("flap", "<ctrl>\nFLAP\n" + kFlapTables +
                            "<span>\n12\n<area>\n60\n<bPos>\n6,0.5,-1\n<bAng>\n2,0,-3\n<grnd>\n<geff>\n0.3\n"
                            "<gAGL>\n15\n<effL>\n0.9\n<effD>\n1.1\n<idcf>\n0.04\n<hnge>\n0.2\n") +
        section("spoiler", "<ctrl>\nAILERON\n<splr>\nSPOILER\n<splD>\n<bgno>\n<cof1>\n0.3\n<endo>\n<area>\n20\n") +
        "<wing>\n<bgno>\n<name>\nfin\n<foil>\nB\n<orei>\n1\n<area>\n15\n<endo>\n";
    auto manager = readManager(items);
    ASSERT_EQ(manager->GetSectionCount(), 3);
    ASSERT_EQ(manager->GetAirfoilCount(), 2);
    const std::string written = writeObject(*manager, 'sveh');
    // The fin has no controller. Its item must be left out, not written with a blank line as its
    // value.
    EXPECT_EQ(written.find("<ctrl> -- Controller Type --\n\n"), std::string::npos) << "no empty names";
    // These labels are compared letter for letter, so their spelling has to follow the writer's.
    EXPECT_NE(written.find("-- Relative Oreientation Angles (deg) --"), std::string::npos);
    EXPECT_NE(written.find("-- Use Gound Effects --"), std::string::npos);
    EXPECT_NE(written.find("-- Oreintation (Horizontal=0 | Vertical=1) --"), std::string::npos);
    for (int32_t mode : sim_test::kModes) {
        CAeroCenterManager copy;
        readObject(copy, writeObject(*manager, 'sveh', mode), 'sveh', mode);
        // Every copy is written again in the default mode, which makes the modes comparable with
        // one reference text. The copies are not prepared, so the output must not depend on
        // Prepare.
        EXPECT_EQ(writeObject(copy, 'sveh'), written) << mode;
    }
    std::unique_ptr<CAeroCenterManager> clone(manager->Clone());
    EXPECT_EQ(writeObject(*clone, 'sveh'), written);
    CAeroCenter* flap = manager->FindWingSection(VRKStr("flap"));
    EXPECT_NEAR(flap->GetOrientationAngles().x, 2 * kAeroDegree, 1e-12);
    EXPECT_EQ(flap->GetControlTag().getCode(), static_cast<uint32_t>('flap'));
    CAeroCenter* spoiler = manager->FindWingSection(VRKStr("spoiler"));
    // This section names both an aileron and a spoiler, and the two tags are kept apart.
    EXPECT_EQ(spoiler->GetSpoilerTag().getCode(), static_cast<uint32_t>('splr'));
    // Nothing is written into other streams.
    EXPECT_EQ(writeObject(*manager->FindWingSection(VRKStr("fin")), 'levl').find("<name>"), std::string::npos);
}

} // namespace
