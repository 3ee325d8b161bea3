/*
 * Checks a propeller's blade-element forces, spin, ice, feathering, file format and drawing
 * against numbers worked out by hand. Propellers are written as tagged text, read through a 'sveh'
 * stream and made ready with Prepare before a test sets speed, density and wind on them. Update
 * then moves the blade angle and ice and posts warnings to the global event manager, which the
 * fixtures create before a test and delete after it. The drawing tests replace the global model
 * factory and record what the propeller asks of a model, or look at the pixels of a rendered
 * frame. Lengths are in feet, and the picture side counts 256 units to the foot.
 */
#include "sim/engines/propeller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "foundation/containers/lookup_table.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/text/string_list.h"
#include "render/pipeline/matrix_stack.h"
#include "scenery/objects/model_services.h"
#include "shell/events/event_manager.h"
#include "shell/startup/settings.h"
#include "engine_fakes.h"
#include "scene_fixture.h"
#include "sim_stream.h"
#include "support/temp_folder.h"

namespace {

using namespace engine_test;
using sim_test::readObject;
using sim_test::writeObject;

// Gives a lookup table in the text form a propeller stream expects, by filling a CTable and
// letting it write itself. The result can be pasted straight after a table's tag.
std::string table(std::vector<std::pair<double, double>> points)
{
    CTable t;
    for (auto [x, y] : points) t.AddPoint(x, y);
    return writeObject(t, 'sveh');
}

// The hand-made propeller: 2 blades, chord 0.5 ft, diameter 6 ft, factors
// 0.25, CL = 5 alpha held beyond ±0.5 rad, CD as given, no interference.
std::string handMade(double drag = 0.02, const std::string& extra = "")
{
    // The extra text stands after the plain values, so a tag repeated there replaces the one
    // above: "<blad>\n3\n" turns the two blades into three. With mnbd and mxbd both 20 the blade
    // angle is 20° unless a test widens the range.
    return "<bgno>\n<facT>\n0.25\n<facQ>\n0.25\n<blad>\n2\n<cord>\n0.5\n<diam>\n6\n<mnbd>\n20\n<mxbd>\n20\n" + extra +
        "<lift>\n" + table({{-0.5, -2.5}, {0.5, 2.5}}) + "<drag>\n" + table({{0.0, drag}}) + "<rift>\n" +
        table({{0.0, 0.0}}) + "<pirt>\n" + table({{0.0, 1.0}}) + "<endo>\n";
}

// Prepare has to follow the reading, since it checks the tables that were read and throws when one
// is missing. A text without all four tables therefore fails here, before the test gets its
// propeller.
std::unique_ptr<CPropeller> prepared(const std::string& text)
{
    auto propeller = std::make_unique<CPropeller>();
    readObject(*propeller, text, 'sveh');
    propeller->Prepare();
    return propeller;
}

// Copies the texts out of the manager's history in its own order, so a test can compare the whole
// list and notice an extra message as well as a lacking one.
std::vector<std::string> eventTexts()
{
    std::vector<std::string> texts;
    for (const CEvent* event : gEventManager->history()) texts.push_back(event->text);
    return texts;
}

// Gives each test a new event manager, so the history holds just that test's events. TearDown also
// clears the two switches for P-factor and torque, which are globals and would otherwise carry
// over into later tests.
class PropellerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gEventManager = new CEventManager();
        enableIcingMessage = 2;
    }
    void TearDown() override
    {
        delete gEventManager;
        gEventManager = nullptr;
        noPfactor = noPropTorque = 0;
    }
    SCheckCollector checks;
};

// Compares to about six significant digits: the tolerance is 5e-6 of the expected value, for
// example 0.0028 on a thrust of 553.796. The added 1e-12 keeps the tolerance above zero when the
// expected value is 0.
void expectSix(double actual, double expected, const char* what)
{
    EXPECT_NEAR(actual, expected, std::fabs(expected) * 5e-6 + 1e-12) << what;
}

TEST_F(PropellerTest, BladeElementOfTheHandMadePropeller)
{
    // The phi and q columns are the working behind the results. In the first row the blade moves
    // at 251.327 × 3 = 753.98 ft/s, so phi = atan(100 / 753.98) = 0.131860 and alpha = 20° - phi =
    // 0.217206. CL is then 1.08603, thrust 0.75 q (CL cos phi - CD sin phi) = 553.796, and torque
    // 2.25 q (CL sin phi + CD cos phi) = 251.558. In the last row the blade stands still, alpha
    // lies beyond the table and CL is held at -2.5.
    struct Case {
        double rpm, axial, phi, q, alpha, thrust, torque;
    } cases[] = {
        {2400, 100, 0.131860, 687.534, 0.217206, 553.796, 251.558},
        {2400, 0, 1.32629e-5, 675.649, 0.349053, 884.389, 30.4394},
        {0, 100, 1.57080, 11.8850, -1.22173, -0.178275, -66.8531},
    };
    auto propeller = prepared(handMade());
    for (const Case& c : cases) {
        double thrust = 0.0;
        double torque = 0.0;
        propeller->ComputeBladeElement(c.rpm, c.axial, 0.002377, thrust, torque);
        expectSix(propeller->GetBladeAngleOfAttack(), c.alpha, "alpha");
        expectSix(thrust, c.thrust, "thrust");
        expectSix(torque, c.torque, "torque");
    }
    // The classical efficiency, from the blade's own geometry.
    for (double drag : {0.02, 0.0}) {
        // Blade count, chord and factors cancel out of this ratio, so it tests the directions of
        // lift and drag alone. With drag 0.02 the second angle is 0.131860 + 0.018414 and the
        // efficiency 0.875933; without drag both tangents are equal and it is 1.
        auto p = prepared(handMade(drag));
        double thrust = 0.0;
        double torque = 0.0;
        p->ComputeBladeElement(2400, 100, 0.002377, thrust, torque);
        const double omega = 3.1415926535898 * 2400 / 30;
        const double phi = std::atan(100 / (omega * 3));
        const double cl = 5 * p->GetBladeAngleOfAttack();
        const double efficiency = std::tan(phi) / std::tan(phi + std::atan(drag / cl));
        EXPECT_NEAR(thrust * 100 / (torque * omega), efficiency, 1e-12);
        if (drag > 0) {
            EXPECT_NEAR(efficiency, 0.875933, 1e-6);
        }
    }
}

// Stands outside the test because the drawing hook below is a lambda without captures and can
// reach only variables of static storage.
std::vector<std::string> gPropellerLines;

TEST_F(PropellerTest, DebugLinesShowTheShaftPower)
{
    auto propeller = prepared(handMade());
    propeller->SetRPM(2400);
    propeller->SetDensity(0.002377);
    // The z component is the axial speed, so this is the first case of the blade element test
    // again: thrust 553.796 prints as 554, 0.217206 rad as 12.4°, and 251.558 × 251.327 / 550
    // gives the 115.0 horsepower.
    propeller->SetRelativeWind(SVector(0, 0, 100));
    propeller->Update();
    gPropellerLines.clear();
    const PrintTextDrawHook previous = gPrintTextDraw;
    gPrintTextDraw = [](int, int, const char* text) { gPropellerLines.push_back(text); };
    int x = 0;
    int y = 0;
    propeller->PrintDebug(&x, &y);
    // Put back before the comparison, so the hook is restored whether or not the lines match.
    gPrintTextDraw = previous;
    EXPECT_EQ(gPropellerLines, (std::vector<std::string>{"Propeller", "RPM:   2400", "Thrust:    554", "BHP:  115.0",
                          "AOA: 12.4", "angle: 20.0", "chord: 0.500", "Tff: 0.250", "Qff: 0.250"}));
}

TEST_F(PropellerTest, FeatheringAndBack)
{
    // Feathering turns the blade at 10° per second, from 20° to 30° in the first row. Near 90° it
    // slows: from 85° each step of 0.1 s closes a tenth of what is left, giving about 88.3° after
    // ten. In the fourth row five steps of 1° lead from 29.5° to 24.5°, below the 25° maximum, and
    // there the lever has control again.
    struct Case {
        int feather;
        double start, expectAfterOne; // degrees, after 1 s in steps of 0.1 s
        int lever;
    } cases[] = {
        {1, 20, 30, 0},
        {1, 85, 85 + 5 * (1 - std::pow(0.9, 10)), 0},
        {0, 45, 35, 0},  // unfeathering runs back at 10° per second
        {0, 29.5, 24.5, 1}, // and the lever takes over at 25°
        {0, 20, 20, 1},
    };
    for (const Case& c : cases) {
        // Widens the blade range to 15° to 25°; with the plain 20° for both ends the row that
        // starts at 20° could not tell a free lever from a fixed blade.
        auto propeller = prepared(handMade(0.02, "<mnbd>\n15\n<mxbd>\n25\n"));
        propeller->SetBladeAngle(c.start * kDegreesToRadians);
        propeller->SetFeather(c.feather);
        propeller->SetTimeStep(0.1);
        propeller->SetRPM(1000);
        propeller->SetDensity(0.002);
        for (int i = 0; i < 10; ++i) propeller->Update();
        EXPECT_NEAR(propeller->GetBladeAngle() * kRadiansToDegrees, c.expectAfterOne, 0.2) << c.start;
        EXPECT_EQ(propeller->GetLeverControl(), c.lever) << c.start;
    }
}

TEST_F(PropellerTest, IceGrowsAndIsAnnouncedByTens)
{
    auto propeller = prepared(handMade(0.0, "<iceR>\n0.1\n<idcf>\n1\n"));
    propeller->SetIcing(1);
    propeller->SetTimeStep(0.1);
    // One step adds 0.1 × 0.1 s = 0.01, so 0.33 becomes 0.34. The warning names the full ten below
    // it, 30%.
    propeller->SetIce(0.33);
    propeller->Update();
    EXPECT_NEAR(propeller->GetIce(), 0.34, 1e-12);
    // A time step of zero adds no more ice, so the second update meets the same ten again. The
    // history must still hold a single message.
    propeller->SetTimeStep(0.0);
    propeller->Update();
    EXPECT_EQ(eventTexts(), std::vector<std::string>{"Warning: Propeller ice accumulation 30%"});
    // The drag penalty against the ice, through the torque of a lift-free blade.
    struct Case {
        double ice, penalty;
    } cases[] = {{0.05, 0.05}, {0.3, 0.1}, {0.75, 0.55}, {1.0, 1.0}};
    // Lift and drag tables of zero leave the ice penalty as the sole source of torque. Dividing by
    // the torque at full ice removes speed, density and geometry, so the ratio is the penalty
    // itself. It does not grow evenly: 0.3 of ice costs 0.1, 0.75 already 0.55.
    auto torqueAt = [](double ice) {
        auto p = prepared("<bgno>\n<facQ>\n1\n<cord>\n1\n<diam>\n2\n<idcf>\n1\n<lift>\n" + table({{0, 0}}) +
            "<drag>\n" + table({{0, 0}}) + "<rift>\n" + table({{0, 0}}) + "<pirt>\n" + table({{0, 1}}) + "<endo>\n");
        p->SetIce(ice);
        double thrust = 0.0;
        double torque = 0.0;
        p->ComputeBladeElement(1000, 0, 0.002, thrust, torque);
        return torque;
    };
    for (const Case& c : cases) EXPECT_NEAR(torqueAt(c.ice) / torqueAt(1.0), c.penalty, 1e-12) << c.ice;
}

TEST_F(PropellerTest, NanInputsAreFlightEvents)
{
    auto propeller = prepared(handMade());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    propeller->SetRPM(nan);
    propeller->SetDensity(0.002);
    propeller->Update();
    // Stops the test on an empty history, where front() below would be undefined.
    ASSERT_FALSE(eventTexts().empty());
    EXPECT_EQ(eventTexts().front(), "Prop RPM is NaN");
    // The key is still pending, so nothing more is posted.
    EXPECT_EQ(eventTexts().size(), 1u);
}

TEST_F(PropellerTest, PFactorLeansTheThrustAboveTenFeetPerSecond)
{
    // The limit is on the length of the whole wind and is exclusive. (6, 0, 8) has a side
    // component but measures exactly 10, so the thrust stays on the axis; (20, 0, 60) measures
    // about 63 and leans. A wind along x shows up as thrust along y, and leaning must not change
    // the thrust's length.
    struct Case {
        SVector wind;
        bool leans;
    } cases[] = {{SVector(0, 0, 10), false}, {SVector(6, 0, 8), false}, {SVector(20, 0, 60), true}};
    for (const Case& c : cases) {
        auto propeller = prepared(handMade());
        propeller->SetRPM(2400);
        propeller->SetDensity(0.002377);
        propeller->SetRelativeWind(c.wind);
        propeller->Update();
        const SVector thrust = propeller->GetThrustVector();
        EXPECT_NEAR(thrust.Length(), std::fabs(propeller->GetThrust()), 1e-9);
        EXPECT_EQ(std::fabs(thrust.y) > 1e-9, c.leans) << c.wind.x;
        EXPECT_NEAR(propeller->GetTorqueVector().z, propeller->GetTorque(), 1e-9);
    }
    // Set before the next propeller is made, so that it is built and prepared with both effects
    // switched off.
    noPfactor = noPropTorque = 1;
    auto plain = prepared(handMade());
    EXPECT_EQ(plain->IsPFactorEnabled(), 0);
    EXPECT_EQ(plain->IsTorqueEnabled(), 0);
}

TEST_F(PropellerTest, PrepareRefusesMissingTables)
{
    CPropeller propeller;
    readObject(propeller, "<bgno>\n<diam>\n6\n<lift>\n" + table({{0, 1}}) + "<pirt>\n" + table({{0, 1}}) + "<endo>\n",
        'sveh');
    try {
        propeller.Prepare();
        // Reached only when Prepare returns without throwing, which would otherwise pass
        // unnoticed.
        ADD_FAILURE();
    } catch (const VRK_WinException& error) {
        EXPECT_STREQ(error.getMessage(), "CPropeller::Prepare - missing table 'drag', 'rift'");
        EXPECT_STREQ(error.getUserMessageText(), gMsgUnexpectedError);
    }
    // Starting from 1 proves that the zero thrust is written by the call, which has to cope with a
    // propeller whose Prepare has failed.
    double thrust = 1.0;
    double torque = 1.0;
    propeller.ComputeBladeElement(2400, 100, 0.002, thrust, torque);
    EXPECT_EQ(thrust, 0.0);
    auto named = prepared(handMade());
    EXPECT_STREQ(named->GetName().getText(), "prop");
}

TEST_F(PropellerTest, RoundTripsOnlyThroughVehicleStreams)
{
    auto propeller = prepared(handMade(0.02, "<mode>\n<pFac>\n3\n<idcf>\n0.4\n<iceR>\n0.05\n<clck>\n0\n"));
    // This first writing is the reference for all that follows. Values are compared as written,
    // not as read: the pFac of 3 comes out as 1, and the blade angle in degrees, although
    // GetBladeAngle gives radians.
    const std::string text = writeObject(*propeller, 'sveh');
    for (const char* comment : {"-- Interference Mode --", "---- pFactor ----\n\t1.", "---- Lift Cf Table ----",
             "---- Interference Ratio Table ----", "---- min blade angle (degrees) ----\n\t20."}) {
        EXPECT_NE(text.find(comment), std::string::npos) << comment;
    }
    for (int32_t mode : sim_test::kModes) {
        CPropeller back;
        readObject(back, writeObject(*propeller, 'sveh', mode), 'sveh', mode);
        back.Prepare();
        EXPECT_EQ(writeObject(back, 'sveh'), text) << mode;
        EXPECT_NEAR(back.GetBladeAngle(), 20 * kDegreesToRadians, 1e-12);
    }
    std::unique_ptr<CPropeller> copy(propeller->Clone());
    // The copy must own a lift table of its own; a shared pointer would tie the two propellers'
    // lifetimes together.
    EXPECT_NE(copy->GetLiftTable(), propeller->GetLiftTable());
    EXPECT_EQ(writeObject(*copy, 'sveh'), text);
    // The propeller's fields belong to vehicle streams, so a 'levl' stream gets none of them, here
    // seen by the lacking facT.
    EXPECT_EQ(writeObject(*propeller, 'levl').find("<facT>"), std::string::npos);
}

TEST_F(PropellerTest, PropellerFileIsReadOneLevelDeep)
{
    test_support::TempFolder temp;
    // The outer file names a second one. If that were followed too, the diameter of 9 would appear
    // in the result and differ from the outer propeller below.
    temp.write("world/a.prp", "<bgno>\n<cord>\n0.7\n<prpf>\nb.prp\n<endo>\n");
    temp.write("world/b.prp", "<bgno>\n<diam>\n9\n<endo>\n");
    test_support::CurrentFolder here(temp.path());
    struct Case {
        const char* name;
        // The second name leads to the same file but carries a folder, and is passed over just
        // like a name that does not exist. Both leave the propeller as if nothing had been read.
        bool read;
    } cases[] = {{"a.prp", true}, {"..\\world\\a.prp", false}, {"none.prp", false}};
    // What the outer file alone gives, and what nothing gives.
    CPropeller outer;
    readObject(outer, "<bgno>\n<cord>\n0.7\n<endo>\n", 'sveh');
    CPropeller blank;
    for (const Case& c : cases) {
        CPropeller propeller;
        readObject(propeller, std::string("<bgno>\n<prpf>\n") + c.name + "\n<endo>\n", 'sveh');
        EXPECT_EQ(writeObject(propeller, 'sveh'), writeObject(c.read ? outer : blank, 'sveh')) << c.name;
        StringList files;
        propeller.AddArtFiles(files);
        // The list has three entries in every case, whether or not the propeller file was read.
        ASSERT_EQ(files.count(), 3);
        EXPECT_STREQ(files.at(1)->getText(), "ART\\shadow.raw");
        EXPECT_STREQ(files.at(2)->getText(), "ART\\shadow.act");
    }
}

TEST_F(PropellerTest, DiscOfBlurredBlades)
{
    auto propeller = prepared(handMade(0.02, "<blad>\n3\n"));
    propeller->SetRPM(900);
    const std::vector<SDiscQuad> quads = propeller->BuildDisc();
    // For 3 blades there are 18 quads, and the first three follow one another from tip to hub. The
    // shade falls along them from 49152 to 32767, with 40959 about midway. At 256 units to the
    // foot the tip is 3 × 256 = 768 and the hub 0.3 × 256 = 76.8, cut to 76.
    ASSERT_EQ(quads.size(), 3u * 2u * 3u);
    EXPECT_EQ(quads[0][0].shade, 49152);
    EXPECT_EQ(quads[0][3].shade, 49152);
    EXPECT_EQ(quads[1][3].shade, 40959);
    EXPECT_EQ(quads[2][3].shade, 32767);
    EXPECT_EQ(quads[0][0].x, 768); // the tip at 3 ft
    EXPECT_EQ(quads[2][3].x, 76);  // the hub at 0.3 ft
    EXPECT_EQ(quads[0][0].u, 0x20000);
    // Blade counts outside the drawable range give an empty disc, not an error: none, a negative
    // number, and one too many at 17.
    for (int blades : {0, 17, -2}) {
        auto odd = prepared(handMade(0.02, "<blad>\n" + std::to_string(blades) + "\n"));
        odd->SetRPM(900);
        EXPECT_TRUE(odd->BuildDisc().empty()) << blades;
    }
}

TEST_F(PropellerTest, AnimationStepsTheSpinAngle)
{
    // The angle steps by the fraction of 2 × rpm / 900, times the time step, times 3932160 (60
    // turns of 65536). 1125 rpm gives 2.5, so 0.5 × 0.01 × 3932160 = 19660.8, cut to 19660. 900
    // rpm gives exactly 2 and stands still. With 0.04 s the 78643 passes a full turn and wraps to
    // 13107.
    struct Case {
        int clockwiseSign;
        double rpm, dt;
        int32_t angle;
    } cases[] = {{-1, 1125, 0.01, -19660}, {1, 1125, 0.01, 19660}, {1, 900, 0.5, 0}, {1, 1125, 0.04, 13107}};
    for (const Case& c : cases) {
        auto propeller = prepared(handMade());
        propeller->SetRotationSign(c.clockwiseSign);
        propeller->SetRPM(c.rpm);
        propeller->SetTimeStep(c.dt);
        propeller->Animate();
        EXPECT_EQ(propeller->GetRotationAngle(), c.angle) << c.rpm << " " << c.dt;
    }
}

// Records the callbacks and part angles a propeller gives the vehicle's model.
class CRecordingModel : public CModelManagerInterface {
public:
    CModelManagerInterface* Clone() const override { return nullptr; }
    bool HoldsModel() const override { return true; }
    void GetCurrentModelFileName(VRKStr&) const override { }
    void SetModelOption(int32_t) override { }
    void AddLevelOfDetail(const char*, int32_t, int32_t) override { }
    CModel* GetCurrentModel() override { return nullptr; }
    void GetBoundingBox(int32_t[3], int32_t[3]) const override { }
    void GetReferencePoint(int32_t[3]) const override { }
    int32_t GetSwitchMode() const override { return 0; }
    void SelectLevelOfDetail(int32_t, double) override { }
    void SetViewerObject(bool) override { }
    void Draw() override { calls.push_back("draw"); }
    void DrawShadow(const SVector&, const SVector&) override { }
    // Claims every part, so the propeller finds its part under whatever name it has.
    bool HasPart(const VRKStr&) const override { return true; }
    void SetPartState(const VRKStr&, bool) override { }
    void RefreshModel() override { }
    bool IntersectSegment(const SVector&, const SVector&, int32_t, SVector&, SVector&, int32_t&) override
    {
        return false;
    }
    void AddFiles(StringList&) override { }
    void AddFilesPass2(StringList&) override { }
    void AddFilesPass3(StringList&) override { }
    // Lists each part name but keeps just the latest callback and object. The object is a borrowed
    // pointer, used for comparison.
    int AddPartCallback(const VRKStr& part, PartDrawCallback draw, void* object, void*) override
    {
        parts.push_back(part.getText());
        callback = draw;
        target = object;
        return 1;
    }
    void SetPartAngles(const VRKStr& part, int32_t a, int32_t b, int32_t c) override
    {
        calls.push_back(std::string(part.getText()) + " angles " + std::to_string(a) + " " + std::to_string(b) + " " +
            std::to_string(c));
    }
    int SelectTag(const char* tag) override
    {
        calls.push_back(std::string("select ") + tag);
        return 0;
    }
    std::vector<std::string> parts;
    // Part angles, tag selections and draws, in order.
    std::vector<std::string> calls;
    PartDrawCallback callback = nullptr;
    void* target = nullptr;
};

TEST_F(PropellerTest, AttachesItsDrawingToTheNamedPart)
{
    auto propeller = prepared(handMade(0.02, "<name>\nspinner\n"));
    // Without a model manager the call must return after a failed check, which the fixture's
    // collector records as "mm".
    propeller->AttachToModel();
    EXPECT_EQ(gChecks, std::vector<std::string>{"mm"});
    CRecordingModel model;
    propeller->SetModelManager(&model);
    propeller->AttachToModel();
    EXPECT_EQ(model.parts, std::vector<std::string>{"spinner"});
    EXPECT_EQ(model.target, propeller.get());
}

} // namespace

namespace {

TEST_F(PropellerTest, OwnModelFailures)
{
    const SModelPartFactory saved = gModelPartFactory;
    // A null message marks the case that must read through without throwing. The first case fails
    // on its second modl, the second because the factory returns nothing. The third has no factory
    // at all, so the object is skipped and reading goes on with cord.
    struct Case {
        CModelManagerInterface* (*create)();
        const char* input;
        const char* message;
        const char* userMessage;
    } cases[] = {
        {[]() -> CModelManagerInterface* { return new CRecordingModel; },
            "<bgno>\n<modl>\n<bgno>\n<endo>\n<modl>\n<bgno>\n<endo>\n<endo>\n",
            "Already have a model manager for this prop", gMsgInternalError},
        {[]() -> CModelManagerInterface* { return nullptr; }, "<bgno>\n<modl>\n<bgno>\n<endo>\n<endo>\n",
            "No memory for new prop model manager", gMsgOutOfMemory},
        // Without the models library the object is passed over.
        {nullptr, "<bgno>\n<modl>\n<bgno>\n<endo>\n<cord>\n1\n<endo>\n", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        gModelPartFactory.createModelManager = c.create;
        CPropeller propeller;
        try {
            readObject(propeller, c.input, 'sveh');
            EXPECT_EQ(c.message, nullptr);
            EXPECT_EQ(propeller.GetOwnModel(), nullptr);
        } catch (const VRK_WinException& error) {
            ASSERT_NE(c.message, nullptr);
            EXPECT_STREQ(error.getMessage(), c.message);
            EXPECT_STREQ(error.getUserMessageText(), c.userMessage);
        }
    }
    gModelPartFactory = saved;
}

} // namespace

namespace {

// The propeller's picture in a frame of the software renderer, 16 bits, the
// eye on the propeller's axis 5 ft in front of the disc.
class PropellerPictureTest : public scene::SceneTest {
protected:
    // The base sets up the scene first, since the frame and texture need it. The eye's -1280 is
    // the 5 ft at 256 units each, and shadow.raw is the texture the propeller lists among its art
    // files.
    void SetUp() override
    {
        SceneTest::SetUp();
        frame(16, 160, 120);
        lookFrom(0, 0, -1280);
        const uint8_t light[3] = {240, 220, 160}, dark[3] = {40, 40, 40};
        writeCheckerTexture("shadow.raw", 8, light, dark);
        gEventManager = new CEventManager();
    }
    void TearDown() override
    {
        delete gEventManager;
        gEventManager = nullptr;
        gModelPartFactory = savedFactory;
        gModelEye = {0, 0, 0};
        SceneTest::TearDown();
    }
    // Initialised when the fixture is constructed, before a test body can replace the factory, so
    // TearDown puts the true one back.
    SModelPartFactory savedFactory = gModelPartFactory;
};

TEST_F(PropellerPictureTest, DiscOfThreeBladesAtNineHundredRpm)
{
    auto propeller = prepared(handMade(0.02, "<blad>\n3\n"));
    propeller->SetRPM(900);
    propeller->DrawDisc();
    EXPECT_EQ(golden::compareWithGolden("propeller_disc", capture(), 0, 0, "sim"), "");
}

TEST_F(PropellerPictureTest, FastTheOwnNoseModelAndTheDiscReplaceThePart)
{
    gModelPartFactory.createModelManager = []() -> CModelManagerInterface* { return new CRecordingModel; };
    // The drawn value is 0 when the own model and disc take the part's place and 1 when the part
    // itself is drawn. The own model's calls come in pairs because both Draw and DrawModel are
    // called below.
    struct Case {
        double rpm;
        bool ownModel;
        int drawn;
        std::vector<std::string> vehicleCalls, ownCalls;
        bool disc;
    } cases[] = {
        // 2 blades × 300 rpm passes 450: the own model and the disc show.
        {300, true, 0, {"prop angles 0 0 0"}, {"select nose", "draw", "select nose", "draw"}, true},
        // At 225 rpm the product is 450 itself: the part spins instead.
        {225, true, 1, {"prop angles 0 1234 0"}, {}, false},
        // Without an own model the part spins at any speed.
        {2400, false, 1, {"prop angles 0 1234 0"}, {}, false},
    };
    for (const Case& c : cases) {
        // The disc is detected by any pixel that is not black, so the picture of the case before
        // has to be wiped.
        std::fill(pixels_.begin(), pixels_.end(), 0);
        auto propeller = prepared(handMade(0.02, c.ownModel ? "<modl>\n<bgno>\n<endo>\n" : ""));
        CRecordingModel vehicle;
        propeller->SetModelManager(&vehicle);
        propeller->SetRPM(c.rpm);
        // The spin angle the part takes: 1234 units after one step.
        propeller->SetRotationSign(1);
        // Solves the spin formula for the time step. At 225 rpm the fraction is 0.5 and the step
        // about 0.00063 s. Aiming at 1234.5 leaves half a unit on either side, so rounding cannot
        // move the truncated angle off 1234. A speed that is a multiple of 450 rpm would make the
        // divisor zero.
        const double turns = 2.0 * c.rpm / 900.0;
        propeller->SetTimeStep(1234.5 / 3932160.0 / (turns - std::floor(turns)));
        propeller->Animate();
        ASSERT_EQ(propeller->GetRotationAngle(), 1234) << c.rpm;
        EXPECT_EQ(propeller->Draw(), c.drawn) << c.rpm;
        EXPECT_EQ(propeller->DrawModel(nullptr, nullptr), c.drawn) << c.rpm;
        EXPECT_EQ(vehicle.calls, c.vehicleCalls) << c.rpm;
        // The cast holds because the factory above creates this type. A propeller without an own
        // model gives null, compared below as an empty list of calls.
        auto* own = static_cast<CRecordingModel*>(propeller->GetOwnModel());
        EXPECT_EQ(own ? own->calls : std::vector<std::string>{}, c.ownCalls) << c.rpm;
        const golden::SImage image = capture();
        EXPECT_EQ(std::any_of(image.rgb.begin(), image.rgb.end(), [](uint8_t b) { return b != 0; }), c.disc)
            << c.rpm;
    }
}

} // namespace
