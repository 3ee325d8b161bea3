// Airport beacons and windsocks: the beacon's turn, its lens sequences, when
// it shows, the flash of one lens, its items, and the windsock's sock by the
// wind and its draw range. Models and weather are recording fakes.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/errors/vrk_exception.h"
#include "foundation/objects/type_registry.h"
#include "render/mrgl/mrgl.h"
#include "render/pipeline/engine_vertex.h"
#include "render/pipeline/matrix_stack.h"
#include "rigid_body_fixture.h"
#include "scenery/airports/airport.h"
#include "scenery/navigation/nav_data_manager.h"
#include "scenery/objects/model_services.h"
#include "scenery/objects/world_globals.h"
#include "sim/body/object_weather_base.h"
#include "sim/objects/airport_beacon.h"
#include "sim/objects/windsock.h"
#include "sim/sim_stream.h"

namespace {

using body_test::kOrigin;

// Weather at one place: a wind and an overcast base (feet; none below 0).
class FakeWeather : public CStandardDayWeather {
public:
    // Static, because the weather objects are made through a hook: a test sets the values here
    // without holding the object, and can change them after it is made. SetUp resets them.
    static inline double overcastBase = -1.0;
    static inline SVector wind;
    static inline int created = 0;
    static inline int removed = 0;
    using CStandardDayWeather::CStandardDayWeather;
    SVector GetWind(const SPosition&) override { return wind; }
    bool IsOvercastAbove(const SPosition& position) override
    {
        // The first condition keeps -1 from counting as a cloud base at places below sea level.
        // The second is strict: for a beacon at 100 ft a base of 3000 is above it, a base of 50 is
        // not.
        return overcastBase >= 0.0 && overcastBase > position.altitude;
    }
};

// An articulated model with or without a part "light": the part's callback
// runs when the model is drawn.
class FakeArticModel : public world_test::FakeModelManager {
public:
    static inline bool hasLight = true;
    static inline bool loadFails = false;
    static inline std::vector<int32_t> headings;
    PartDrawCallback callback = nullptr;
    void* object = nullptr;

    void AddLevelOfDetail(const char* fileName, int32_t, int32_t) override
    {
        if (loadFails) VRK_RAISE("cannot open beach.arm", gMsgInternalError);
        file = fileName;
    }
    int AddPartCallback(const VRKStr& part, PartDrawCallback function, void* owner, void*) override
    {
        // 0 says that there is no such part, 1 that it was found. The function and its owner are
        // kept for Draw to call.
        if (!hasLight || part != "light") return 0;
        callback = function;
        object = owner;
        return 1;
    }
    void SetPartAngles(const VRKStr& part, int32_t, int32_t heading, int32_t) override
    {
        // One entry is added per call for the light, so the length of the list also tells how
        // often it was turned.
        if (part == "light") headings.push_back(heading);
    }
    void Draw() override
    {
        if (callback) callback(object, nullptr);
    }
};

// A plain model whose drawing is recorded by file.
class RecordingModel : public world_test::FakeModelManager {
public:
    static inline std::vector<std::string> drawn;
    // The copy takes the file name with it and adds to the same static list, so the drawings of
    // clones are recorded too.
    CModelManagerInterface* Clone() const override { return new RecordingModel(*this); }
    void Draw() override { drawn.push_back(file); }
};

// One lens as reported to the beacon's lens hook. The turn is an angle with 65536 to the full
// circle.
struct SLens {
    std::string texture;
    int32_t turn;
};
// Global, since the hook is a plain function pointer and its lambda can capture nothing.
std::vector<SLens> gLenses;

class AirportObjectsTest : public ::testing::Test, protected body_test::WorldFixture {
protected:
    void SetUp() override
    {
        // The globals are saved before the first of them is changed, so that TearDown can put them
        // back for the next test.
        mFactory = gModelPartFactory;
        mWorld = gWorldSituationHooks;
        mLensHook = gBeaconLensHook;
        mFrameTime = gRenderFrameTime;
        gModelPartFactory.createArticModelManager = []() -> CModelManagerInterface* { return new FakeArticModel; };
        gModelPartFactory.createModelManager = []() -> CModelManagerInterface* { return new RecordingModel; };
        gSimulationHooks.createWeatherData = [](const SPosition& at) -> CObjectWeatherBase* {
            ++FakeWeather::created;
            return new FakeWeather(at);
        };
        gSimulationHooks.removeWeatherData = [](CObjectWeatherBase*) { ++FakeWeather::removed; };
        gBeaconLensHook = [](const char* texture, int32_t turn) { gLenses.push_back({texture, turn}); };
        FakeWeather::overcastBase = -1.0;
        FakeWeather::wind = SVector();
        FakeWeather::created = FakeWeather::removed = 0;
        FakeArticModel::hasLight = true;
        FakeArticModel::loadFails = false;
        FakeArticModel::headings.clear();
        RecordingModel::drawn.clear();
        gLenses.clear();
        SetDay(true);
    }
    void TearDown() override
    {
        gModelPartFactory = mFactory;
        gWorldSituationHooks = mWorld;
        gBeaconLensHook = mLensHook;
        gRenderFrameTime = mFrameTime;
    }
    static void SetDay(bool day)
    {
        // The plus turns each lambda into a plain function pointer, which gives both arms of the
        // choice the same type.
        gWorldSituationHooks.isDayMode = day ? +[]() { return true; } : +[]() { return false; };
    }
    static std::unique_ptr<CAirportBeacon> MakeBeacon()
    {
        auto beacon = std::make_unique<CAirportBeacon>();
        // The y part of the offset is up, in feet. The place is set before Initialize, so the
        // weather is asked for when the beacon already stands at its height.
        beacon->SetPosition(kOrigin.OffsetBy(SVector(0, 100, 0)));
        beacon->Initialize();
        return beacon;
    }
    static void DrawBeacon(CAirportBeacon& beacon)
    {
        // A failed ASSERT leaves only this helper: it spares the null access below, but the
        // calling test runs on.
        ASSERT_NE(beacon.GetModelManager(), nullptr);
        beacon.GetModelManager()->Draw();
    }

    // Whole copies of the hook tables, so a test may replace any entry in them and still leave
    // nothing changed behind.
    SModelPartFactory mFactory;
    SWorldSituationHooks mWorld;
    void (*mLensHook)(const char*, int32_t) = nullptr;
    int32_t mFrameTime = 0;
};

TEST_F(AirportObjectsTest, BeaconTurnsOnceInFiveSecondsOrTenAtRate6554)
{
    struct Case {
        int32_t rate;
        int seconds;
    };
    // The rate is 65536 divided by the seconds of a turn. For ten seconds that is 6553.6, rounded
    // to 6554.
    const Case cases[] = {{kDefaultTurnRate, 5}, {6554, 10}};
    gRenderFrameTime = 65536; // one second a frame
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        auto beacon = MakeBeacon();
        beacon->SetTurnRate(c.rate);
        // Runs one frame less than the full turn. At rate 6554 nine frames give 58986, and the
        // checks allow 10 units either side of 65536 - 6554 = 58982.
        for (int second = 1; second < c.seconds; ++second) beacon->Animate();
        // One second short of the turn it has not come round yet.
        EXPECT_GT(beacon->GetAngle(), 65536 - c.rate - 10);
        EXPECT_LT(beacon->GetAngle(), 65536 - c.rate + 10);
        beacon->Animate();
        // The distance to the nearest full turn, whichever side the angle lies on. Ten frames at
        // 6554 sum to 65540, which is 4 too far because of the rounded rate; hence the allowance
        // of 5.
        const int32_t offTurn = std::min<int32_t>(beacon->GetAngle(), 65536 - beacon->GetAngle());
        EXPECT_LE(offTurn, 5);
        // One heading per Animate. The list is static and would otherwise grow from case to case,
        // so it is cleared at the end of the loop.
        ASSERT_EQ(FakeArticModel::headings.size(), static_cast<size_t>(c.seconds));
        EXPECT_EQ(FakeArticModel::headings.back(), beacon->GetAngle());
        FakeArticModel::headings.clear();
    }
}

TEST_F(AirportObjectsTest, OnlyARateOtherThanTheDefaultIsWritten)
{
    CAirportBeacon beacon;
    // A fresh beacon has lens sequence 2, which is written although it was not set; the turn rate
    // is left out as long as it has its default.
    std::string text = sim_test::writeObject(beacon, kSituationStream);
    EXPECT_NE(text.find("<lens> --- lens color sequence --\n\t2\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("<turn>"), std::string::npos);
    beacon.SetTurnRate(6554);
    beacon.SetLensSequence(4);
    text = sim_test::writeObject(beacon, kSituationStream);
    EXPECT_NE(text.find("<turn> --- turn rate (65536 / secs_per_rev) --\n\t6554\n"), std::string::npos) << text;
    // Writer and reader must use the same mode. The values differ from the defaults, so an item
    // that is not read would show.
    for (int32_t mode : sim_test::kModes) {
        CAirportBeacon read;
        sim_test::readObject(read, sim_test::writeObject(beacon, kSituationStream, mode), kSituationStream, mode);
        EXPECT_EQ(read.GetTurnRate(), 6554);
        EXPECT_EQ(read.GetLensSequence(), 4);
    }
}

TEST_F(AirportObjectsTest, SequencesGiveTheirLensesEvenlySpaced)
{
    struct Case {
        int32_t sequence;
        std::vector<std::string> textures;
    };
    const Case cases[] = {
        {2, {"whtlite.raw", "grnlite.raw"}},
        {3, {"whtlite.raw", "ylwlite.raw"}},
        {4, {"whtlite.raw", "grnlite.raw", "ylwlite.raw"}},
        {6, {"ylwlite.raw", "ylwlite.raw"}},
        {7, {"grnlite.raw", "grnlite.raw"}},
        {1, {}},
        {5, {}},
    };
    // At night the beacon shows without an overcast, so the lens count depends on the sequence
    // alone.
    SetDay(false);
    auto beacon = MakeBeacon();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sequence);
        gLenses.clear();
        beacon->SetLensSequence(c.sequence);
        DrawBeacon(*beacon);
        ASSERT_EQ(gLenses.size(), c.textures.size());
        for (size_t k = 0; k < gLenses.size(); ++k) {
            EXPECT_EQ(gLenses[k].texture, c.textures[k]);
            // Three lenses stand at 0, 21845 and 43690, two at 0 and 32768. For sequences 1 and 5
            // the loop is not entered, so there is no division by zero.
            EXPECT_EQ(gLenses[k].turn, static_cast<int32_t>(k * 65536 / c.textures.size()));
        }
    }
}

TEST_F(AirportObjectsTest, ByDayTheBeaconShowsOnlyUnderAnOvercastAboveIt)
{
    struct Case {
        bool day;
        double overcast; // feet, -1 none
        bool shows;
    };
    // The beacon stands at 100 ft.
    const Case cases[] = {{true, -1.0, false}, {true, 3000.0, true}, {true, 50.0, false}, {false, -1.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.day << " " << c.overcast);
        SetDay(c.day);
        FakeWeather::overcastBase = c.overcast;
        // Made after day and weather are set, so nothing carries over from the case before.
        auto beacon = MakeBeacon();
        gLenses.clear();
        DrawBeacon(*beacon);
        // Two lenses come from the default sequence 2, white and green; a hidden beacon reports
        // none.
        EXPECT_EQ(gLenses.size(), c.shows ? 2u : 0u);
    }
}

TEST_F(AirportObjectsTest, LensFlashByAngleAndDepth)
{
    // Edge-on, or facing away: nothing.
    EXPECT_EQ(lensFlash(1000, 0.0, 52800.0).size, 0);
    // The second argument is the cosine between the lens axis and the direction to the eye: 0 is
    // edge-on, below 0 the lens faces away.
    EXPECT_EQ(lensFlash(1000, -0.5, 52800.0).brightness, 0);
    // Straight at the eye: full brightness times the distance factor.
    const SLensFlash near = lensFlash(256000, 1.0, 10000.0);
    // Depth is in 1/256 ft, so 256000 is 1000 ft. Against the range of 10000 ft that is 0.1, which
    // leaves a factor of 0.9.
    EXPECT_EQ(near.brightness, static_cast<int32_t>((1.0 - 0.1) * 65535.0));
    // At 60° the brightness is a quarter; the factor never falls below 0.2.
    EXPECT_EQ(lensFlash(256000, 0.5, 10000.0).brightness, static_cast<int32_t>(0.25 * 0.9 * 65535.0));
    // 20000 ft is twice the range: 1 - 2 would be negative, so the lower limit of 0.2 applies.
    EXPECT_EQ(lensFlash(2560000 * 2, 1.0, 10000.0).brightness, static_cast<int32_t>(0.2 * 65535.0));
    struct Case {
        int32_t depth;
        int32_t size;
    };
    // The steps lie at 1000, 3000, 5280 and 52800 ft, times 256. A depth exactly on a step already
    // has the smaller size, so each step is tested from both sides.
    const Case sizes[] = {{255999, 4}, {256000, 3}, {767999, 3}, {768000, 2}, {1351679, 2}, {1351680, 1},
        {13516799, 1}, {13516800, 0}};
    for (const Case& c : sizes) EXPECT_EQ(lensFlash(c.depth, 1.0, 52800.0).size, c.size) << c.depth;
}

TEST_F(AirportObjectsTest, BeaconWithoutItsModelTurnsAndDrawsNothing)
{
    struct Case {
        bool hook;
        bool fails;
    };
    for (const Case& c : {Case{false, false}, Case{true, true}}) {
        if (!c.hook) gModelPartFactory.createArticModelManager = nullptr;
        FakeArticModel::loadFails = c.fails;
        auto beacon = MakeBeacon();
        EXPECT_EQ(beacon->GetModelManager(), nullptr);
        gRenderFrameTime = 65536;
        beacon->Animate();
        // One frame of one second adds exactly the rate, so the turn goes on without a model to
        // show it.
        EXPECT_EQ(beacon->GetAngle(), kDefaultTurnRate);
        beacon->DrawModel();
        EXPECT_TRUE(gLenses.empty());
    }
}

TEST_F(AirportObjectsTest, ALoadedModelWithoutTheLightPartFailsTheCheck)
{
    FakeArticModel::hasLight = false;
    try {
        // The check fails inside Initialize. The line after this one is reached only if nothing
        // was thrown.
        MakeBeacon();
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& error) {
        // The message is the text of the failed condition itself, so rewording that condition
        // breaks this test.
        EXPECT_STREQ(error.what(), "light != NULL");
    }
}

TEST_F(AirportObjectsTest, WeatherIsRegisteredAtInitializeAndRemovedAtTheEnd)
{
    {
        // The inner block ends the life of both objects, so the removals can be counted after it.
        auto beacon = MakeBeacon();
        CWindsock sock;
        sock.Initialize();
        EXPECT_EQ(FakeWeather::created, 2);
        EXPECT_EQ(FakeWeather::removed, 0);
    }
    EXPECT_EQ(FakeWeather::removed, 2);
}

TEST_F(AirportObjectsTest, LensFromTheNearestAirportReadsType7As2)
{
    CNavDataManager lists;
    CNavDataManager* previous = gNavDataManager;
    // The global points to a local list for the length of this test and must be set back before
    // that list is destroyed.
    gNavDataManager = &lists;
    struct Case {
        int32_t type;
        int32_t sequence;
    };
    // Type 7 of an airport becomes sequence 2, although 7 is also a sequence of its own, with two
    // green lenses. The other two types are taken over as they are.
    const Case cases[] = {{7, 2}, {4, 4}, {3, 3}};
    auto* airport = new CAirport;
    airport->SetPosition(kOrigin.OffsetBy(SVector(500, 0, 0)));
    lists.GetAirports().add(airport);
    auto beacon = MakeBeacon();
    for (const Case& c : cases) {
        airport->mBeaconLens = c.type;
        // Cleared first, because a new beacon already has sequence 2: the first case would pass
        // even if nothing were read from the airport.
        beacon->SetLensSequence(0);
        beacon->SetLensFromAirport();
        EXPECT_EQ(beacon->GetLensSequence(), c.sequence) << c.type;
    }
    gNavDataManager = previous;
}

TEST_F(AirportObjectsTest, WindsockRangeAndSockByWindSpeed)
{
    struct Case {
        double speed;
        int32_t range;
        const char* model;
    };
    // The speeds sit on the steps: 4.99 is still range 0, while 5, 12 and 15 each open the next
    // one. Range and file number run against each other, range 0 taking wind04h and range 3
    // wind01h.
    const Case cases[] = {{0.0, 0, "wind04h.bin"}, {4.99, 0, "wind04h.bin"}, {5.0, 1, "wind03h.bin"},
        {12.0, 2, "wind02h.bin"}, {15.0, 3, "wind01h.bin"}, {80.0, 3, "wind01h.bin"}};
    CWindsock sock;
    sock.SetPosition(kOrigin);
    sock.Initialize();
    // The eye at the origin, whatever frame was drawn before.
    placeFrameEye(0, 0, 0);
    setViewAngles(0, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        // The sock's weather object was made at Initialize, but it reads the static wind, so the
        // new value counts at the next Animate.
        FakeWeather::wind = SVector(c.speed, 0.0, 0.0); // toward the east
        sock.Animate();
        EXPECT_EQ(sock.GetWindRange(), c.range);
        // 65536 is a full circle from north, so a wind toward the east gives a quarter, 16384.
        // Without wind the direction is 0.
        EXPECT_NEAR(sock.GetWindDirection(), c.speed > 0.0 ? 16384 : 0, 2);
        RecordingModel::drawn.clear();
        // Puts the sock 1000 ft in front of the eye, near enough to be drawn. The pop below must
        // match it, or the next case would start from a moved matrix.
        pushMatrix(0, 0, 0, 0, 0, 256000);
        sock.DrawModel();
        popMatrix();
        // The order counts: wind00h is drawn first in every case, then the sock for the range.
        EXPECT_EQ(RecordingModel::drawn, (std::vector<std::string>{"wind00h.bin", c.model}));
    }
}

TEST_F(AirportObjectsTest, WindsockBeyondTwoMilesIsNotDrawn)
{
    CWindsock sock;
    sock.Initialize();
    // The eye at the origin, whatever frame was drawn before.
    placeFrameEye(0, 0, 0);
    setViewAngles(0, 0, 0);
    // 256 units are one foot, so the two depths lie a foot on either side of the limit.
    for (int32_t depth : {kWindsockFarDepth - 256, kWindsockFarDepth + 256}) {
        RecordingModel::drawn.clear();
        pushMatrix(0, 0, 0, 0, 0, depth);
        sock.DrawModel();
        popMatrix();
        EXPECT_EQ(RecordingModel::drawn.size(), depth < kWindsockFarDepth ? 2u : 0u) << depth;
    }
}

TEST_F(AirportObjectsTest, IllegalRangeIsRefused)
{
    // The number in the tag is 4 minus the range, so the legal ranges 0 to 3 give sck4 down to
    // sck1.
    EXPECT_STREQ(CWindsock::SockTag(0), "sck4");
    EXPECT_STREQ(CWindsock::SockTag(3), "sck1");
    // The nearest illegal values on both sides. Reaching the failure line means that the range was
    // accepted.
    for (int32_t range : {-1, 4}) {
        try {
            CWindsock::SockTag(range);
            ADD_FAILURE() << range;
        } catch (const VRK_BasicException& error) {
            // The exception carries two texts: this one names the cause, while the user gets a
            // general message.
            EXPECT_STREQ(error.getMessage(), "Illegal range");
            VRKStr user;
            error.getUserMessage(user);
            EXPECT_STREQ(user.getText(), "An internal error has occurred.");
        }
    }
}

TEST_F(AirportObjectsTest, FactoryMakesBeaconsAndWindsocks)
{
    const CreationCallback beacon = getTypeCreator('wobj', 'becn');
    const CreationCallback sock = getTypeCreator('wobj', 'wdsk');
    ASSERT_NE(beacon, nullptr);
    ASSERT_NE(sock, nullptr);
    // The creator hands over a new object, and the unique_ptr takes care of deleting it.
    std::unique_ptr<CStreamableObject> a(beacon());
    std::unique_ptr<CStreamableObject> b(sock());
    EXPECT_NE(dynamic_cast<CAirportBeacon*>(a.get()), nullptr);
    EXPECT_NE(dynamic_cast<CWindsock*>(b.get()), nullptr);
    // All three lowest bits must be set; a test for non-zero would let a single one pass.
    EXPECT_EQ(static_cast<CWorldObject*>(b.get())->GetGestalt() & 7u, 7u);
}

} // namespace
