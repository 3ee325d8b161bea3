// Simulated objects: the rules of the frame split, the wind near the ground,
// the inertia layouts, the limits on what data may ask, the streams and their
// round trips through the factory, a situation file, and the hull's own rules.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "foundation/errors/vrk_exception.h"
#include "foundation/objects/instance.h"
#include "rigid_body_fixture.h"
#include "sim/body/object_weather_base.h"
#include "sim/sim_stream.h"
#include "sim/status_overlay.h"
#include "support/throwing_assertions.h"

namespace {

using body_test::SWorld;

// Drives CSimulatedObject and its hull, mostly through small tables of cases that name an input
// and the exact result expected. Objects come either from text, where Items frames the tagged
// items and Read parses them, or from MakeBody, which builds a body at an offset from the test
// world's origin. A test then sets shared settings such as minFrameRate or SWorld::groundType,
// runs single steps or a whole RunFrame, and reads the getters. The stream tests write an object,
// read it back and compare the bytes, so an item lost or altered on either side shows up.
class SimulatedObjectTest : public ::testing::Test, protected body_test::WorldFixture {
protected:
    // Only reads: Initialize is left to the caller, so a test can look at the raw fields first.
    // Static data items are accepted under the default situation kind too.
    static std::unique_ptr<CSimulatedObject> Read(const std::string& text, STag kind = kSituationStream)
    {
        auto object = std::make_unique<CSimulatedObject>();
        sim_test::readObject(*object, text, kind);
        return object;
    }
    // An object's text form around its items ("<tag>" lines, each value on a line of its own).
    static std::string Items(const char* items) { return std::string("<bgno>\n") + items + "<endo>\n"; }
};

// The count is the frame time divided by the step, rounded up: 0.1 / 0.04 = 2.5 gives 3, exactly
// 0.04 gives 1, and 0.0401 already needs 2. A rate of 1e6 over 10 s would ask for ten million
// steps and stops at kMaxSubsteps, whether the data or minFrameRate asks for it.
TEST_F(SimulatedObjectTest, FrameSplitsIntoSubsteps)
{
    struct Case {
        double maxRate; // 'mxdt'
        int32_t minFrameRate;
        double frame;
        int32_t count;
    };
    const Case cases[] = {
        {0.0, 0, 0.1, 3},      // 0.04 s steps: rate 25
        {0.0, 0, 0.04, 1},
        {0.0, 30, 0.1, 4},
        {0.0, 0, 0.0401, 2},
        {1e6, 0, 10.0, kMaxSubsteps}, // data cannot hang a frame
        {0.0, 1000000, 10.0, kMaxSubsteps},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.maxRate << " " << c.minFrameRate << " " << c.frame);
        char items[64];
        std::snprintf(items, sizeof items, "<mxdt>\n%g\n", c.maxRate);
        auto object = Read(Items(items));
        // A rate of 0 has become the default of 25 by the time Initialize is done;
        // ItemsSetTheirFields sees the same in the written text.
        object->Initialize();
        minFrameRate = c.minFrameRate;
        EXPECT_EQ(object->ComputeSubstepCount(c.frame), c.count);
    }
}

// The factor grows with height as height / 100 and stops at 1 from 100 ft up. Low down it has a
// floor, 0.15 when the percentage is 0: 14 ft would give 0.14 and is held at 0.15, while 16 ft
// gives 0.16. A percentage sets its own floor, so 40 at 5 ft gives 0.4, and 250 is cut to 1.
TEST_F(SimulatedObjectTest, WindWeakensNearTheGround)
{
    struct Case {
        double height;
        int32_t percent;
        double factor;
    };
    const Case cases[] = {{50.0, 0, 0.5}, {5.0, 0, 0.15}, {5.0, 40, 0.4}, {100.0, 0, 1.0}, {150.0, 0, 1.0},
        {14.0, 0, 0.15}, {16.0, 0, 0.16}, {5.0, 250, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " " << c.percent);
        percentOfWindOnGround = c.percent;
        auto body = MakeBody(4.0, 100.0, SVector(0.0, c.height, 0.0));
        // 20 kt from the weather: the object holds 33.78 ft/s.
        static_cast<CStandardDayWeather*>(body->GetWeatherData())->SetWind(SVector(20.0, 0.0, 0.0));
        // The ground is probed before the weather is updated, because the wind is weakened by the
        // height above it.
        body->ProbeGround();
        body->UpdateWeather();
        EXPECT_EQ(windMode, 1);
        // 20 kt × 1.689 = 33.78 ft/s before weakening; at 50 ft the object must report 16.89.
        EXPECT_NEAR(body->GetWindSpeed(), 33.78 * c.factor, 1e-9);
        EXPECT_NEAR(body->GetWind().x, 33.78 * c.factor, 1e-9);
        // A wind along +x reads as 90 degrees, and weakening it must not turn it.
        EXPECT_NEAR(body->GetWindDirection(), 90.0, 1e-9);
    }
}

// An x product couples the y and z axes, so the inverse needs the 2 × 2 block [4 3; 3 8]. Its
// determinant is 32 - 9 = 23, which makes row 1 (0, 8/23, -3/23). With no products the inverse is
// just the reciprocals, 1/4 in this row. A y or z product fits no supported layout, and Initialize
// throws.
TEST_F(SimulatedObjectTest, InertiaLayouts)
{
    struct Case {
        SVector products;
        const char* failure; // null: Initialize succeeds
        SVector row1;        // of the inverse inertia, moments (2, 4, 8)
    };
    const Case cases[] = {
        {SVector(0, 0, 0), nullptr, SVector(0, 0.25, 0)},
        {SVector(3, 0, 0), nullptr, SVector(0, 8.0 / (32 - 9), -3.0 / (32 - 9))},
        {SVector(0, 2, 0), "Illegal Body Axis System", SVector()},
        {SVector(0, 0, 5), "Illegal Body Axis System", SVector()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.products.x << c.products.y << c.products.z);
        auto body = std::make_unique<CSimulatedObject>();
        body->SetInertia(SVector(2, 4, 8), c.products);
        if (c.failure) {
            try {
                body->Initialize();
                ADD_FAILURE() << "no exception";
            } catch (const VRK_WinException& error) {
                // The exception carries two texts: the exact technical message, and a general one
                // meant for the user.
                EXPECT_STREQ(error.getMessage(), c.failure);
                VRKStr user;
                error.getUserMessage(user);
                EXPECT_STREQ(user.getText(), gMsgUnexpectedError);
            }
            // A refused layout has no inverse to compare.
            continue;
        }
        body->Initialize();
        SVector rows[3];
        body->GetInverseInertia(rows[0], rows[1], rows[2]);
        EXPECT_NEAR(rows[1].y, c.row1.y, 1e-12);
        EXPECT_NEAR(rows[1].z, c.row1.z, 1e-12);
        // The x axis stands apart from the y-z block, so its entry stays 1/2 whatever the x
        // product is.
        EXPECT_NEAR(rows[0].x, 0.5, 1e-12);
    }
    // Initialize is never called from here on, so GetInverseInertia has to refuse by itself.
    // System 1 with a y product of 1 is one failure and system 2 is another, each with its own
    // message.
    auto body = std::make_unique<CSimulatedObject>();
    body->SetInertia(SVector(2, 4, 8), SVector(3, 0, 0));
    body->SetBodyAxisSystem(1);
    body->SetInertia(SVector(2, 4, 8), SVector(3, 1, 0));
    SVector rows[3];
    try {
        body->GetInverseInertia(rows[0], rows[1], rows[2]);
        ADD_FAILURE() << "no exception";
    } catch (const VRK_WinException& error) {
        EXPECT_STREQ(error.getMessage(), "What are we doing here!");
    }
    body->SetBodyAxisSystem(2);
    try {
        body->GetInverseInertia(rows[0], rows[1], rows[2]);
        ADD_FAILURE() << "no exception";
    } catch (const VRK_WinException& error) {
        EXPECT_STREQ(error.getMessage(), "desired body axis system not supported");
    }
}

// Dividing by a zero mass or inertia would give infinities or NaN, which spread through every
// later step. The body must instead take no acceleration at all: after three frames it is still
// 500 ft above the origin, so not even gravity has moved it.
TEST_F(SimulatedObjectTest, NoMassOrInertiaGivesNoAccelerationInsteadOfNaN)
{
    auto body = MakeBody(0.0, 0.0, SVector(0.0, 500.0, 0.0));
    body->SetInertia(SVector(), SVector());
    body->SetBodyAngularVelocity(SVector(1.0, 2.0, 3.0));
    for (int i = 0; i < 3; ++i) RunFrame(*body);
    EXPECT_FALSE(body->GetInertialVelocity().IsNaN());
    EXPECT_FALSE(body->GetBodyAngularVelocity().IsNaN());
    EXPECT_NEAR(body->GetCGAltitude(), body_test::kOrigin.altitude + 500.0, 1e-9);
}

// (30, 0, 40) has length 50. The clamp scales the whole vector down to kMaxAngularVelocity, so x /
// z stays 30 / 40 = 0.75; limiting each component by itself could tilt the axis.
TEST_F(SimulatedObjectTest, SpinIsLimitedKeepingItsAxis)
{
    auto body = MakeBody(0.0, 10.0, SVector(0.0, 500.0, 0.0));
    body->SetBodyAngularVelocity(SVector(30.0, 0.0, 40.0));
    body->ClampAngularVelocity();
    EXPECT_NEAR(body->GetBodyAngularVelocity().Length(), kMaxAngularVelocity, 1e-12);
    EXPECT_NEAR(body->GetBodyAngularVelocity().x / body->GetBodyAngularVelocity().z, 0.75, 1e-12);
}

// The body starts 2 ft under the origin, moving down at 3 ft/s and forward at 4 ft/s. One frame
// must bring it up to altitude 0 and stop the downward part, while the forward part goes on
// unchanged.
TEST_F(SimulatedObjectTest, SimpleLevelObjectIsRaisedOutOfTheGround)
{
    auto body = std::make_unique<body_test::Body>();
    body->SetPosition(body_test::kOrigin.OffsetBy(SVector(0.0, -2.0, 0.0)));
    body->Initialize();
    // Checked as a precondition, since the rule tested here belongs to the simple simulation; a
    // full one would take another path through the frame.
    ASSERT_TRUE(body->IsLoFidelitySim());
    body->SetBodyAirVelocity(SVector(0.0, -3.0, 4.0));
    RunFrame(*body);
    EXPECT_NEAR(body->GetCGAltitude(), 0.0, 1e-9);
    EXPECT_EQ(body->GetInertialAirVelocity().y, 0.0);
    EXPECT_NEAR(body->GetInertialAirVelocity().z, 4.0, 1e-9);
}

TEST_F(SimulatedObjectTest, DistanceCompressionMovesSlowObjectsWithoutCountingThem)
{
    struct Case {
        int32_t asked;
        int32_t stored;
    };
    // The setter returns what it stored, not what was asked: requests are held to 1 through 64, so
    // 0 becomes 1 and 100 becomes 64.
    for (const Case c : {Case{0, 1}, Case{100, 64}, Case{4, 4}}) {
        CSimulatedObject object;
        EXPECT_EQ(object.SetDistanceCompression(c.asked), c.stored);
    }
    auto body = MakeBody(0.0, 10.0, SVector(0.0, 500.0, 0.0), 0.0, SVector(0.0, 0.0, 5.0));
    body->SetDistanceCompression(4);
    const SPosition start = body->GetPosition();
    RunFrame(*body);
    // Flown 0.5 ft, and 4 × 0.1 s × 5 ft/s compressed on top.
    EXPECT_NEAR(body->GetPosition().VectorFrom(start).z, 0.5 + 2.0, 1e-6);
}

// With no weather object the getters fall back on the standard day, where pressure and density
// altitude both equal the true altitude, here within a foot. Temperature and pressure are the
// fixed sea-level values, 59 °F and 29.92 inHg, and are not adjusted for the 5000 ft.
TEST_F(SimulatedObjectTest, PressureAndDensityAltitudeWithoutWeatherAreTheStandardDay)
{
    CSimulatedObject object;
    object.SetPosition(SPosition(0.0, 0.0, 5000.0));
    object.PlacementChanged();
    ASSERT_EQ(object.GetWeatherData(), nullptr);
    EXPECT_NEAR(object.GetPressureAltitude(), 5000.0, 1.0);
    EXPECT_NEAR(object.GetDensityAltitude(), 5000.0, 1.0);
    EXPECT_EQ(object.GetAirTemperature(), 59.0);
    EXPECT_EQ(object.GetAirPressure(), 29.92);
}

// A clone does not take over the weather of its source. UpdateWeather asserts when it finds none
// and, if the assertion lets it go on, makes one.
TEST_F(SimulatedObjectTest, CopyMadeByAssignmentGetsWeatherOnItsFirstStep)
{
    // Turns a failed assertion into std::runtime_error, so that the first UpdateWeather can be
    // seen to assert.
    test_support::ThrowingAssertions throwing;
    auto body = MakeBody(0.0, 10.0, SVector(0.0, 500.0, 0.0));
    std::unique_ptr<CSimulatedObject> copy(dynamic_cast<CSimulatedObject*>(body->Clone()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetWeatherData(), nullptr);
    EXPECT_THROW(copy->UpdateWeather(), std::runtime_error);
    // With a handler that returns quietly, the same call runs on past the assertion and reaches
    // the code that supplies the weather.
    platform::setAssertionHandler([](const char*, const char*, int) { });
    copy->UpdateWeather();
    EXPECT_NE(copy->GetWeatherData(), nullptr);
}

TEST_F(SimulatedObjectTest, OverlayReadsTheFrameAndItsSubsteps)
{
    ASSERT_NE(gStatusOverlayHooks.getSimulationCounts, nullptr);
    auto body = MakeBody(0.0, 10.0, SVector(0.0, 500.0, 0.0));
    RunFrame(*body);
    double seconds = 0.0;
    int32_t steps = 0;
    EXPECT_TRUE(gStatusOverlayHooks.getSimulationCounts(body.get(), seconds, steps));
    EXPECT_NEAR(seconds, 0.1, 1e-7);
    // 0.1 s at the default 0.04 s step is 2.5, rounded up to 3.
    EXPECT_EQ(steps, 3);
    // The sample world's viewer carries the simulated-object bit but is none.
    CModelObject viewer;
    viewer.SetGestalt(kGestaltSimulatedObject);
    EXPECT_FALSE(gStatusOverlayHooks.getSimulationCounts(&viewer, seconds, steps));
}

// ---------------------------------------------------------------- streams

TEST_F(SimulatedObjectTest, ItemsSetTheirFields)
{
    // Mass and weight set the same quantity and the later item wins: 64.348 lb / 32.174 ft/s² = 2,
    // replacing the mass of 10 read just before.
    auto object = Read(Items("<emas>\n10\n<ewei>\n64.348\n<mxdt>\n0\n<mine>\n1,2,3\n<bvel>\n0,0,7\n"));
    EXPECT_NEAR(object->GetEmptyMass(), 2.0, 1e-12);
    EXPECT_NEAR(object->GetEmptyWeight(), 64.348, 1e-12);
    object->Initialize();
    const std::string written = sim_test::writeObject(*object, kStaticDataStream);
    EXPECT_NE(written.find("<mxdt> ---- Min Frame Rate (fps) ----\n\t25.\n"), std::string::npos) << written;
}

// The file holds a rate, but the object holds a step of 1 / rate. Taking the reciprocal twice in
// floating point need not give back the starting value, so a careless save could drift a little
// each time. 29.97 is expected as 29.969999999999999, the 17-digit form that reads back to the
// same double.
TEST_F(SimulatedObjectTest, MinimumFrameRateSurvivesRepeatedSavesInBothForms)
{
    struct Case {
        double rate;
        const char* text;
    };
    for (const Case& c : {Case{93.0, "93."}, Case{99.0, "99."}, Case{25.0, "25."}, Case{29.97, "29.969999999999999"}}) {
        const double rate = c.rate;
        SCOPED_TRACE(rate);
        char items[96];
        std::snprintf(items, sizeof items, "<emas>\n3\n<mxdt>\n%.17g\n<mxCG>\n0,0,2\n", rate);
        auto object = Read(Items(items), kStaticDataStream);
        object->Initialize();
        const double step = object->GetMaxStep();
        ASSERT_EQ(step, 1.0 / rate);
        const std::string line = std::string("<mxdt> ---- Min Frame Rate (fps) ----\n\t") + c.text + "\n";
        // Each pass reads what the pass before it wrote, so a change of even one bit in the step
        // would be caught, and would show in the text as well.
        for (int save = 1; save <= 10; ++save) {
            const std::string text = sim_test::writeObject(*object, kStaticDataStream);
            ASSERT_NE(text.find(line), std::string::npos) << save << "\n" << text;
            object = Read(text, kStaticDataStream);
            object->Initialize();
            ASSERT_EQ(object->GetMaxStep(), step) << save;
        }
        const std::string bytes = sim_test::writeObject(*object, kStaticDataStream, kBinaryStream);
        CSimulatedObject binary;
        sim_test::readObject(binary, bytes, kStaticDataStream, kBinaryStream);
        // Initialize has not been called on this object, so the step must come out of the reading
        // itself. The comparison is exact on purpose.
        EXPECT_EQ(binary.GetMaxStep(), step);
        EXPECT_EQ(binary.GetEmptyMass(), 3.0);
        // The item after it is read from where it starts.
        EXPECT_EQ(sim_test::writeObject(binary, kStaticDataStream), sim_test::writeObject(*object, kStaticDataStream));
    }
}

TEST_F(SimulatedObjectTest, EachStreamKindCarriesItsOwnItems)
{
    // Design data and motion are mixed in one input, so that what is missing from an output was
    // left out by the writer and not absent from the object.
    auto object = Read(Items("<emas>\n3\n<mine>\n1,2,3\n<pine>\n0,0,0\n<dcen>\n0,1,0\n<mxdt>\n25\n<bvel>\n1,2,3\n"
                            "<bang>\n0,0,1\n<aion>\n"));
    CModelObject plain;
    plain.SetName(object->GetName().getText());
    // Situation stream: velocities, flags; no design data.
    const std::string levl = sim_test::writeObject(*object, kSituationStream);
    for (const char* tag : {"<aion> ---- AI Pilot On ----", "<lofi> ---- Lo Fidelity Sim ----",
             "<bvel> ---- body velocity ----", "<bang> ---- body angular velocity ----"})
        EXPECT_NE(levl.find(tag), std::string::npos) << tag;
    // The first two are design data. The object has no parent and no children, so there is no
    // orientation or child item to write either.
    for (const char* tag : {"<emas>", "<mine>", "<ornt>", "<chld>"}) EXPECT_EQ(levl.find(tag), std::string::npos) << tag;
    // Static data: design data only.
    const std::string sveh = sim_test::writeObject(*object, kStaticDataStream);
    for (const char* tag : {"<emas> ---- empty mass ----", "<mine> ---- momentOfInertia ----",
             "<pine> ---- productOfInertia ----", "<dcen> ---- design center of gravity ----",
             "<rcen> ---- relative center of gravity ----", "<mxdt> ---- Min Frame Rate (fps) ----"})
        EXPECT_NE(sveh.find(tag), std::string::npos) << tag;
    for (const char* tag : {"<bvel>", "<aion>", "<mxCG>"}) EXPECT_EQ(sveh.find(tag), std::string::npos) << tag;
    // Any other kind: exactly what a model object writes.
    CSimulatedObject fresh;
    CModelObject model;
    // Both objects are untouched, so their common fields hold defaults and the two texts can be
    // compared whole.
    EXPECT_EQ(sim_test::writeObject(fresh, 'none'), sim_test::writeObject(model, 'none'));
}

// Builds P with children A and B, and C under B, then sends the tree through both stream forms.
// Parents, placements and ids must come back, and writing the copy again must give the same bytes.
TEST_F(SimulatedObjectTest, ChildTreeRoundTripsThroughTheFactory)
{
    for (int32_t mode : sim_test::kModes) {
        SCOPED_TRACE(mode);
        CSimulatedObject parent;
        parent.SetId("P");
        auto* first = new CSimulatedObject;
        first->SetId("A");
        auto* second = new CSimulatedObject;
        second->SetId("B");
        // Six different values with mixed signs, so swapped fields or a lost sign cannot go
        // unnoticed.
        second->SetChildPlacement(100, 200, 300, 256, -512, 768);
        auto* grandchild = new CSimulatedObject;
        grandchild->SetId("C");
        grandchild->SetChildPlacement(-1, 2, -3, 4, -5, 6);
        second->AddChild(grandchild);
        parent.AddChild(first);
        parent.AddChild(second);
        EXPECT_EQ(parent.FindObject("C"), grandchild);
        // The search starts with the object itself and goes down through all levels, so P finds
        // itself as well as its grandchild.
        EXPECT_EQ(parent.FindObject("P"), &parent);
        const std::string bytes = sim_test::writeObject(parent, kSituationStream, mode);
        if (mode == kTextStream) {
            EXPECT_NE(bytes.find("<ornt> ----  child orientation info ----"), std::string::npos) << bytes;
            EXPECT_NE(bytes.find("<chld> ---- child object ----"), std::string::npos);
        }
        CSimulatedObject read;
        sim_test::readObject(read, bytes, kSituationStream, mode);
        ASSERT_NE(read.GetChildren(), nullptr);
        ASSERT_EQ(read.GetChildren()->count(), 2);
        // The list counts from 1, so 2 is the second child, B.
        CSimulatedObject* readSecond = read.GetChildren()->at(2);
        EXPECT_EQ(readSecond->GetParent(), &read);
        int32_t p[6];
        readSecond->GetChildPlacement(p[0], p[1], p[2], p[3], p[4], p[5]);
        EXPECT_EQ(std::vector<int32_t>(p, p + 6), (std::vector<int32_t>{100, 200, 300, 256, -512, 768}));
        ASSERT_NE(read.FindObject("C"), nullptr);
        EXPECT_EQ(read.FindObject("C")->GetParent(), readSecond);
        EXPECT_EQ(sim_test::writeObject(read, kSituationStream, mode), bytes);
    }
}

TEST_F(SimulatedObjectTest, ChildrenNestedTooDeepOrOfUnknownTypeAreSkipped)
{
    std::string nested = "<bgno>\n<endo>\n";
    // Built from the inside out: each pass wraps the text so far as the single child of a new
    // object, giving 40 levels. Reading must stop at kMaxChildDepth and still return a usable
    // tree.
    for (int i = 0; i < 40; ++i) nested = "<bgno>\n<chld>\ncomp\n" + nested + "<endo>\n";
    auto object = Read(nested);
    int depth = 0;
    // A childless object returns null for its list, which ends the walk.
    for (const CSimulatedObject* at = object.get(); at->GetChildren(); at = at->GetChildren()->first()) ++depth;
    EXPECT_EQ(depth, kMaxChildDepth);
    // The unknown child has a velocity of its own. Skipping must run to that child's own end mark:
    // stopping early would give the parent 1,1,1, and running too far would lose its 0,0,9.
    auto other = Read("<bgno>\n<chld>\nzzzz\n<bgno>\n<bvel>\n1,1,1\n<endo>\n<bvel>\n0,0,9\n<endo>\n");
    EXPECT_EQ(other->GetChildren(), nullptr);
    EXPECT_EQ(other->GetBodyVelocity().z, 9.0);
}

// The simulated object of a situation (the last one).
CSimulatedObject* simulatedIn(const CSituation& situation)
{
    CSimulatedObject* found = nullptr;
    CWorldObjectIter walk(situation.GetSimulatedObjects());
    while (CWorldObject* object = walk.next()) {
        // The list can hold objects that are not CSimulatedObject, such as the viewer, so the type
        // is tested and not assumed.
        if (auto* simulated = dynamic_cast<CSimulatedObject*>(object)) found = simulated;
    }
    return found;
}

std::string saved(CSituation& situation, int32_t mode)
{
    CMemoryStream out(1 << 16, kSituationStream, true, mode);
    situation.WriteObject(out);
    // The length is passed explicitly because the binary form may contain zero bytes.
    return std::string(out.GetBuffer(), static_cast<size_t>(out.GetPosition()));
}

// The bytes are taken by value because the stream wants a writable buffer, and this copy lives
// until loading is done. Objects found in the situation before the call must not be used after it.
void load(CSituation& situation, std::string bytes, int32_t mode)
{
    situation.Reset(true);
    CMemoryStream in(bytes.data(), static_cast<int32_t>(bytes.size()), kSituationStream, false, mode);
    situation.LoadFromStream(&in, 1);
}

TEST_F(SimulatedObjectTest, SituationFileKeepsTheBodyInMotion)
{
    CSituation& situation = Situation();
    auto body = MakeBody(4.0, 100.0, SVector(0.0, 40.0, 0.0), 0.0, SVector(0.0, 0.0, 20.0));
    // The situation takes over the body, so the pointer is released and not freed here.
    situation.AddWorldObject(body.release());
    const std::string text = saved(situation, kTextStream);
    ASSERT_NE(text.find("<wobj> ---- world object type ----\n\tcomp"), std::string::npos) << text;
    // The argument is built before load runs, so the situation is saved in full before it is
    // reset.
    load(situation, saved(situation, kBinaryStream), kBinaryStream);
    CSimulatedObject* loaded = simulatedIn(situation);
    ASSERT_NE(loaded, nullptr);
    ASSERT_TRUE(loaded->IsFullSimulation());
    // The mass is design data: a vehicle's static data file gives it.
    loaded->SetEmptyMass(100.0);
    // Ten frames of 0.1 s make one second of fall: about 32 ft/s downward on top of 20 forward,
    // some 38 ft/s in all. The drop of about 16 ft keeps the body clear of the ground, 40 ft below
    // its start.
    for (int frame = 0; frame < 10; ++frame) RunFrame(*loaded);
    // The state is copied out by value, since the coming load replaces the object it belongs to.
    const SPosition position = loaded->GetPosition();
    const SVector velocity = loaded->GetBodyVelocity();
    const SVector spin = loaded->GetBodyAngularVelocity();
    EXPECT_GT(velocity.Length(), 30.0);
    const std::string after = saved(situation, kBinaryStream);
    load(situation, after, kBinaryStream);
    CSimulatedObject* reloaded = simulatedIn(situation);
    ASSERT_NE(reloaded, nullptr);
    // Positions are as exact as the world objects' position item keeps them
    // (under a foot); saved again, the file is the same.
    EXPECT_LT(reloaded->GetPosition().VectorFrom(position).Length(), 1.0);
    EXPECT_EQ(saved(situation, kBinaryStream), after);
    EXPECT_NEAR((reloaded->GetBodyVelocity() - velocity).Length(), 0.0, 1e-9);
    // Inertial velocity is compared with the saved body velocity, which relies on the body being
    // unrotated.
    EXPECT_NEAR((reloaded->GetInertialVelocity() - velocity).Length(), 0.0, 1e-9);
    EXPECT_NEAR((reloaded->GetBodyAngularVelocity() - spin).Length(), 0.0, 1e-9);
}

// ---------------------------------------------------------------- the hull

TEST_F(SimulatedObjectTest, HullRules)
{
    CBoundingSurfaceManager manager;
    const SVector firstProbe = manager.GetProbe(0).offset;
    EXPECT_EQ(firstProbe.z, 5.0);
    // Zero and negative distances are not taken: the probes stay at 5.
    for (double d : {0.0, -3.0}) {
        manager.SetProbeDistance(d);
        EXPECT_EQ(manager.GetProbe(1).offset.x, 5.0);
    }
    manager.SetProbeDistance(2.0);
    EXPECT_EQ(manager.GetProbe(3).offset.x, -2.0);
    EXPECT_EQ(manager.GetSubmersion(), 1.0);

    CDamageRegion wing;
    wing.name = "Wing";
    const int32_t minimum[3] = {0, 0, 0};
    const int32_t maximum[3] = {256, 256, 256};
    wing.SetBox(minimum, maximum);
    // Region names are case-sensitive, so "Wing" and "wing" are two regions and count no
    // duplicate. Only the second "Wing" raises the count to 1, and "WING" finds nothing.
    CDamageRegion lower;
    lower.name = "wing";
    lower.SetBox(minimum, maximum);
    const STransform identity;
    manager.AddDamageRegionBox(wing, identity);
    manager.AddDamageRegionBox(lower, identity);
    EXPECT_EQ(manager.TellQuellToFixHisEditor(), 0);
    manager.AddDamageRegionBox(wing, identity);
    EXPECT_EQ(manager.TellQuellToFixHisEditor(), 1);
    // A surface is picked by region name and direction; straight down gives the face whose normal
    // points down.
    const CBoundingSurface* down = manager.FindSurface("Wing", SVector(0, -1, 0));
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(down->normal.y, -1.0);
    EXPECT_EQ(manager.FindSurface("WING", SVector(0, -1, 0)), nullptr);

    struct Condition {
        int32_t code;
        int32_t ignore;
        double mu;
    };
    // Codes 1 to 5 scale the dry friction of 0.6, down to a tenth for code 5. Code 6 is out of
    // range and counts as dry, and ignoreSlickness gives full friction back even under code 5.
    const Condition conditions[] = {{0, 0, 0.6}, {1, 0, 0.6 * 0.95}, {2, 0, 0.6 * 0.9}, {3, 0, 0.6 * 0.8},
        {4, 0, 0.6 * 0.5}, {5, 0, 0.6 * 0.1}, {6, 0, 0.6}, {5, 1, 0.6}};
    for (const Condition& c : conditions) {
        SCOPED_TRACE(c.code);
        // Set on the manager but read through a surface found earlier, so the condition must reach
        // surfaces that already exist.
        manager.SetSurfaceCondition(c.code);
        ignoreSlickness = c.ignore;
        // The table holds floats, so the expected value starts from 0.6f; c.mu / 0.6 recovers the
        // bare factor, for example 0.48 / 0.6 = 0.8.
        EXPECT_NEAR(down->GetSlidingFriction(0), static_cast<double>(0.6f) * (c.mu / 0.6), 1e-7);
    }
    ignoreSlickness = 0;
    manager.SetSurfaceCondition(0);
    // An unknown ground reads the first column.
    EXPECT_EQ(down->GetSlidingFriction(-1), down->GetSlidingFriction(0));
    EXPECT_EQ(down->GetStaticFriction(14), down->GetStaticFriction(0));
    EXPECT_EQ(down->GetCoefficientC(6), 0.09f);
}

TEST_F(SimulatedObjectTest, ContactAtExactlyZeroClearanceAndOnWater)
{
    struct Case {
        double bottom; // height of the lowest corner above the ground
        int32_t ground;
        int32_t state;
    };
    // On hard ground contact begins at a clearance of exactly 0, and 0.001 ft is already free. On
    // water, ground type 8 here, it begins below 1 ft: 1.0 is free and 0.999 touches.
    const Case cases[] = {{0.0, 0, kContactPart}, {0.001, 0, kContactNot}, {1.0, 8, kContactNot},
        {0.999, 8, kContactWater}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bottom << " " << c.ground);
        SWorld::groundType = c.ground;
        // The box is 4 ft on a side, so its centre sits 2 ft above its lowest corners.
        auto box = MakeBody(4.0, 100.0, SVector(0.0, 2.0 + c.bottom, 0.0));
        box->PreSimulate();
        box->ProbeGround();
        box->GetBoundingSurfaces()->UpdateGroundContact(nullptr);
        EXPECT_EQ(box->GetBoundingSurfaces()->GetContactState(), c.state);
    }
}

TEST_F(SimulatedObjectTest, LiftOutOfGroundOnlyRaisesAndRecordsTheClearance)
{
    for (double height : {5.0, 1.5}) {
        SCOPED_TRACE(height);
        auto box = MakeBody(4.0, 100.0, SVector(0.0, height, 0.0));
        box->PreSimulate();
        box->ProbeGround();
        box->LiftOutOfGround();
        // The clearance is the one found before lifting: 1.5 - 2 = -0.5 for the sunken box, which
        // is then raised to 2. The box at 5 ft has 3 ft to spare and stays where it is.
        EXPECT_NEAR(box->GetBoundingSurfaces()->GetClearance(), height - 2.0, 1e-9);
        EXPECT_NEAR(box->GetPosition().altitude, std::max(height, 2.0), 1e-9);
        EXPECT_EQ(box->GetBoundingSurfaces()->GetLowestPoint(), nullptr);
    }
}

} // namespace
