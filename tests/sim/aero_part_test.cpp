/*
 * Reads movable parts and their manager from short item texts, hangs them on a fake articulated
 * model and checks the poses that come out. A part is read, given its model, attached so that its
 * rest pose comes from that model, pointed at a double owned by the test, and updated. The fake
 * model logs each write in order, so a test can tell how many moves were made, of which kind and
 * to where. Failed assertions land in one global list that the fixture clears before each test.
 */
#include "sim/aero_part.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "platform/assertion.h"
#include "sim/aero_part_manager.h"
#include "sim/artic_part_model.h"
#include "sim_stream.h"

namespace {

using sim_test::readObject;
using sim_test::writeObject;

// An articulated model that keeps each part's position and rotation and
// records every change.
class CFakeModel : public CArticPartModel {
public:
    // One write to the model. The value is the whole new position or set of angles, not a step
    // from the old pose.
    struct SChange {
        std::string part;
        bool rotation;
        SVector value;
    };

    // A name that was never set gets a new entry here. ManagerBindsByNameAndMovesEveryPart leans
    // on this: it sets no rotations and expects zero rest angles.
    SVector GetPartPosition(const VRKStr& name) override { return positions[name.getText()]; }
    SVector GetPartRotation(const VRKStr& name) override { return rotations[name.getText()]; }
    void SetPartPosition(const VRKStr& name, const SVector& position) override
    {
        positions[name.getText()] = position;
        changes.push_back({name.getText(), false, position});
    }
    void SetPartRotation(const VRKStr& name, const SVector& angles) override
    {
        rotations[name.getText()] = angles;
        changes.push_back({name.getText(), true, angles});
    }
    // Surfaces never hide their parts.
    void HidePart(const VRKStr&) override { }
    void ShowPart(const VRKStr&) override { }

    std::map<std::string, SVector> positions;
    std::map<std::string, SVector> rotations;
    std::vector<SChange> changes;
};

// Failed checks are counted, and the program goes on.
std::vector<std::string> gAeroPartChecks;
// The handler gets no context argument, so it can't reach the fixture and has to fill a list at
// namespace scope.
void recordAeroPartCheck(const char* expression, const char*, int)
{
    gAeroPartChecks.push_back(expression);
}

class AeroPartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gAeroPartChecks.clear();
        previous = platform::setAssertionHandler(&recordAeroPartCheck);
    }
    void TearDown() override { platform::setAssertionHandler(previous); }

    platform::AssertionHandler previous = nullptr;
};

void readPart(CAeroPart& part, const std::string& items)
{
    readObject(part, "<bgno>\n" + items + "<endo>\n", 'sveh');
}

// Item text gives angles in degrees while a part holds radians: 30 in the text becomes about
// 0.5236 in the field.
constexpr double kAeroPartDegree = std::numbers::pi / 180.0;

void expectVector(const SVector& v, double x, double y, double z, const std::string& what = "")
{
    EXPECT_NEAR(v.x, x, 1e-6) << what;
    EXPECT_NEAR(v.y, y, 1e-6) << what;
    EXPECT_NEAR(v.z, z, 1e-6) << what;
}

// Leaves out model, controlValue and deployValue, which are pointers set at run time. Vectors may
// differ by 1e-6, while names, sign, axis and flags must match exactly.
void expectSamePart(const CAeroPart& a, const CAeroPart& b)
{
    EXPECT_STREQ(a.partName.getText(), b.partName.getText());
    EXPECT_STREQ(a.controlName.getText(), b.controlName.getText());
    EXPECT_STREQ(a.deployName.getText(), b.deployName.getText());
    expectVector(a.deployTravel, b.deployTravel.x, b.deployTravel.y, b.deployTravel.z, "travel");
    expectVector(a.deployRotation, b.deployRotation.x, b.deployRotation.y, b.deployRotation.z, "rotation");
    expectVector(a.restPosition, b.restPosition.x, b.restPosition.y, b.restPosition.z, "rest position");
    expectVector(a.restAngles, b.restAngles.x, b.restAngles.y, b.restAngles.z, "rest angles");
    EXPECT_EQ(a.controlSign, b.controlSign);
    EXPECT_EQ(a.axis, b.axis);
    EXPECT_EQ(a.movesPosition, b.movesPosition);
    EXPECT_EQ(a.movesRotation, b.movesRotation);
}

TEST_F(AeroPartTest, ReadsItsItems)
{
    // The last field is the number of failed assertions the text should cause. SIDEWAYS names no
    // axis, so that row expects one failure, the initial lateral axis left in place, and the sign
    // still turned to -1 by the item after it.
    struct Case {
        const char* items;
        int32_t axis;
        int32_t sign;
        int checks;
    } cases[] = {
        {"<axis>\nLATERAL\n", CAeroPart::kLateral, 1, 0},
        {"<axis>\nVERTICAL\n<nvrt>\n", CAeroPart::kVertical, -1, 0},
        {"<axis>\nLONGITUDINAL\n", CAeroPart::kLongitudinal, 1, 0},
        // Names compare case-sensitively; a wrong one keeps the axis.
        {"<axis>\nVERTICAL\n<axis>\nvertical\n", CAeroPart::kVertical, 1, 1},
        {"<axis>\nSIDEWAYS\n<nvrt>\n", CAeroPart::kLateral, -1, 1},
    };
    for (const Case& c : cases) {
        gAeroPartChecks.clear();
        CAeroPart part;
        readPart(part, c.items);
        EXPECT_EQ(part.axis, c.axis) << c.items;
        EXPECT_EQ(part.controlSign, c.sign) << c.items;
        ASSERT_EQ(gAeroPartChecks.size(), static_cast<size_t>(c.checks)) << c.items;
        if (c.checks) {
            EXPECT_EQ(gAeroPartChecks[0], "InvalidAxis");
        }
    }

    // One rAng item fills both the deploy rotation and the rest angles, and one rPos both the
    // travel and the rest position. These rest values last until AttachToModel replaces them with
    // the model's pose.
    CAeroPart flap;
    readPart(flap, "<name>\nflap_l\n<dply>\nFLAP\n<rAng>\n30,0,0\n<rPos>\n0,-0.5,1\n");
    EXPECT_STREQ(flap.partName.getText(), "flap_l");
    EXPECT_STREQ(flap.deployName.getText(), "FLAP");
    expectVector(flap.deployRotation, 30 * kAeroPartDegree, 0, 0);
    expectVector(flap.restAngles, 30 * kAeroPartDegree, 0, 0);
    expectVector(flap.deployTravel, 0, -0.5, 1);
    expectVector(flap.restPosition, 0, -0.5, 1);
    EXPECT_EQ(flap.movesPosition, 1);
    EXPECT_EQ(flap.movesRotation, 1);
}

// With sign -1 and control 0.2, the angle written about the vertical axis is -0.2. The attach
// reads the rest angles 0.3, 0.4 and 0.5, but they don't enter the result: x and z come out as
// exactly 0, and 0.4 isn't added to y.
TEST_F(AeroPartTest, ControlSurfaceTurnsAboutItsAxisOnly)
{
    CFakeModel model;
    model.rotations["rudder"] = SVector(0.3, 0.4, 0.5);
    CAeroPart part;
    readPart(part, "<name>\nrudder\n<dflc>\nRUDDER\n<axis>\nVERTICAL\n<nvrt>\n");
    part.model = &model;
    part.AttachToModel();
    expectVector(part.restAngles, 0.3, 0.4, 0.5);
    const double control = 0.2;
    part.controlValue = &control;
    part.Update();
    ASSERT_EQ(model.changes.size(), 1u);
    EXPECT_TRUE(model.changes[0].rotation);
    EXPECT_EQ(model.changes[0].value.x, 0.0);
    EXPECT_FLOAT_EQ(static_cast<float>(model.changes[0].value.y), -0.2f);
    EXPECT_EQ(model.changes[0].value.z, 0.0);
}

// Half deployed, each result is rest plus 0.5 times the full travel: z is 3 + 0.5 * -2 = 2 and the
// angle is 2 + 0.5 * 30 = 17 degrees. A rest angle still at 30 would give 45, so this also shows
// that attaching replaced it. The indices below need the position written before the rotation.
TEST_F(AeroPartTest, FlapDeploysFromItsRestAngle)
{
    CFakeModel model;
    model.rotations["flap"] = SVector(2 * kAeroPartDegree, 0, 0);
    model.positions["flap"] = SVector(1, 2, 3);
    CAeroPart part;
    readPart(part, "<name>\nflap\n<dply>\nFLAP\n<rAng>\n30,0,0\n<rPos>\n0,0,-2\n");
    part.model = &model;
    part.AttachToModel();
    const double deploy = 0.5;
    part.deployValue = &deploy;
    part.Update();
    ASSERT_EQ(model.changes.size(), 2u);
    EXPECT_FALSE(model.changes[0].rotation);
    expectVector(model.changes[0].value, 1, 2, 2);
    expectVector(model.changes[1].value, 17 * kAeroPartDegree, 0, 0);
}

// A part with a model but no bound value is in a normal state and stays silent. A bound part
// without a model fails the check named model, once in Update and once in AttachToModel, and both
// calls return.
TEST_F(AeroPartTest, UnboundOrModellessPartsMoveNothing)
{
    CFakeModel model;
    CAeroPart part;
    readPart(part, "<name>\naileron\n<dflc>\nAILERON\n");
    part.model = &model;
    part.Update();
    EXPECT_TRUE(model.changes.empty());
    EXPECT_TRUE(gAeroPartChecks.empty());

    CAeroPart loose;
    const double control = 1.0;
    loose.controlValue = &control;
    loose.Update();
    loose.AttachToModel();
    EXPECT_EQ(gAeroPartChecks, (std::vector<std::string>{"model", "model"}));
}

// The rows cover a control surface, a part that turns and travels, one that only travels, and one
// with no items, whose initial values must survive as well.
TEST_F(AeroPartTest, WrittenPartsReadBackEqual)
{
    const char* items[] = {
        "<name>\nrudder\n<dflc>\nRUDDER\n<axis>\nVERTICAL\n<nvrt>\n",
        "<name>\nflap\n<dply>\nFLAP\n<rAng>\n30,0,-12.5\n<rPos>\n0,0.25,-2\n<axis>\nLONGITUDINAL\n",
        "<name>\ndoor\n<dply>\nDOOR\n<rPos>\n1,0,0\n",
        "",
    };
    for (const char* text : items) {
        for (int32_t mode : sim_test::kModes) {
            CAeroPart part;
            readPart(part, text);
            CAeroPart back;
            readObject(back, writeObject(part, 'sveh', mode), 'sveh', mode);
            expectSamePart(back, part);
        }
    }
}

// A clone that kept the pointers would follow the original's controls and depend on how long those
// doubles live.
TEST_F(AeroPartTest, CloneKeepsSettingsButNotBindings)
{
    CAeroPart part;
    readPart(part, "<name>\nflap\n<dflc>\nFLAP\n<dply>\nFLAP\n<rAng>\n30,0,0\n<axis>\nVERTICAL\n<nvrt>\n");
    const double value = 1.0;
    part.controlValue = &value;
    part.deployValue = &value;
    std::unique_ptr<CAeroPart> copy(part.Clone());
    expectSamePart(*copy, part);
    EXPECT_EQ(copy->controlValue, nullptr);
    EXPECT_EQ(copy->deployValue, nullptr);
}

// ---------------------------------------------------------------- manager

const char* kTwoParts =
    "<bgno>\n"
    "<part>\n<bgno>\n<name>\nbucket_l\n<dply>\nREVERSER\n<rAng>\n0,40,0\n<axis>\nVERTICAL\n<endo>\n"
    "<part>\n<bgno>\n<name>\nbucket_r\n<dply>\nREVERSER\n<dflc>\nRUDDER\n<rAng>\n0,-40,0\n<axis>\nVERTICAL\n<endo>\n"
    "<endo>\n";

TEST_F(AeroPartTest, ManagerWithoutPartsDoesNothing)
{
    CAeroPartManager manager;
    readObject(manager, "<bgno>\n<endo>\n", 'sveh');
    CFakeModel model;
    const double value = 1;
    manager.SetModel(&model);
    manager.AttachAll();
    manager.BindControl("RUDDER", &value);
    manager.BindDeploy("REVERSER", &value);
    manager.UpdateAll();
    EXPECT_TRUE(model.changes.empty());
    EXPECT_EQ(manager.GetPartCount(), 0);
    EXPECT_EQ(writeObject(manager, 'sveh').find("<part>"), std::string::npos);
    EXPECT_EQ(manager.AddPart(nullptr), nullptr);
    EXPECT_EQ(manager.GetPartCount(), 0);
    EXPECT_TRUE(gAeroPartChecks.empty());
}

// Part numbers start at 1. A value goes to the parts whose deploy or control name matches, so both
// buckets share the reverser while bucket_l, which has no dflc item, gets no rudder.
TEST_F(AeroPartTest, ManagerBindsByNameAndMovesEveryPart)
{
    CAeroPartManager manager;
    readObject(manager, kTwoParts, 'sveh');
    ASSERT_EQ(manager.GetPartCount(), 2);
    CFakeModel model;
    manager.SetModel(&model);
    manager.AttachAll();
    const double reverser = 0.5;
    manager.BindDeploy("REVERSER", &reverser);
    // Names compare case-sensitively here too: a match would set both pointers to null, and the
    // two checks below would fail.
    manager.BindDeploy("reverser", nullptr);
    EXPECT_EQ(manager.GetPart(1)->deployValue, &reverser);
    EXPECT_EQ(manager.GetPart(2)->deployValue, &reverser);
    EXPECT_EQ(manager.GetPart(1)->controlValue, nullptr);
    const double rudder = 0.1;
    manager.BindControl("RUDDER", &rudder);
    EXPECT_EQ(manager.GetPart(1)->controlValue, nullptr);
    EXPECT_EQ(manager.GetPart(2)->controlValue, &rudder);
    manager.UpdateAll();
    // Rest angles come from the model (zero here), the deploy turns 20° each
    // way and the right one adds its control.
    expectVector(model.rotations["bucket_l"], 0, 20 * kAeroPartDegree, 0);
    // -40 degrees at half deploy is -20, about -0.349 rad, and the rudder's 0.1 brings it to about
    // -0.249.
    EXPECT_FLOAT_EQ(static_cast<float>(model.rotations["bucket_r"].y),
                    static_cast<float>(-20 * kAeroPartDegree) + 0.1f);
}

TEST_F(AeroPartTest, ManagerCloneGivesSeparateUnboundParts)
{
    CAeroPartManager manager;
    readObject(manager, kTwoParts, 'sveh');
    const double value = 1;
    manager.BindDeploy("REVERSER", &value);
    std::unique_ptr<CAeroPartManager> copy(manager.Clone());
    ASSERT_EQ(copy->GetPartCount(), 2);
    for (int i = 1; i <= 2; ++i) {
        EXPECT_NE(copy->GetPart(i), manager.GetPart(i));
        expectSamePart(*copy->GetPart(i), *manager.GetPart(i));
        EXPECT_EQ(copy->GetPart(i)->deployValue, nullptr);
    }
    // A copy that emptied its target first would lose its source here, as both are the same
    // object.
    copy->CopyFrom(*copy);
    EXPECT_EQ(copy->GetPartCount(), 2) << "copying onto itself keeps the parts";
}

// Vehicle streams carry the parts in each mode; the levl and fdef kinds must leave them out.
TEST_F(AeroPartTest, ManagerRoundTripsInVehicleStreamsOnly)
{
    CAeroPartManager manager;
    readObject(manager, kTwoParts, 'sveh');
    for (int32_t mode : sim_test::kModes) {
        CAeroPartManager back;
        readObject(back, writeObject(manager, 'sveh', mode), 'sveh', mode);
        ASSERT_EQ(back.GetPartCount(), 2);
        for (int i = 1; i <= 2; ++i) expectSamePart(*back.GetPart(i), *manager.GetPart(i));
    }
    EXPECT_NE(writeObject(manager, 'sveh').find("<part> -- Aero Movable Part --"), std::string::npos);
    for (STag kind : {STag('levl'), STag('fdef')})
        EXPECT_EQ(writeObject(manager, kind).find("<part>"), std::string::npos);
}

} // namespace
