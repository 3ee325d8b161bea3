// Particle and facet-effect generators: emission at a rate, the maximum, the
// stop time and lifespan, full pools, their files and where particles are drawn.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/errors/vrk_exception.h"
#include "foundation/geodesy/lat_lon_origin.h"
#include "foundation/objects/type_registry.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/time/frame_time.h"
#include "platform/crt_random.h"
#include "render/images/color_tables.h"
#include "render/pipeline/engine_vertex.h"
#include "sky/particles/particle_generator.h"
#include "sky/particles/particle_pool.h"
#include "support/particle_stream.h"

namespace {

// Times are 16.16 fixed point, with 0x10000 as one second, so 0x4000 is a quarter.
constexpr int32_t kQuarterSecond = 0x4000;

// Gives each test the particle types, a factory in gInstance, a fixed frame time of a quarter
// second and a fixed random seed, so that emission counts can be worked out by hand and random
// directions repeat.
class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        installParticleTypes();
        mSavedInstance = gInstance;
        mFactory = std::make_unique<CZavInstance>();
        gInstance = mFactory.get();
        gFrameTime = kQuarterSecond;
        platform::crtSrand(7);
    }
    void TearDown() override
    {
        // Put back before mFactory is destroyed, so the global does not point at a dead factory.
        gInstance = mSavedInstance;
        gFrameTime = 0;
    }
    // A generator of point particles living 100 s, at the rate (per second).
    static std::unique_ptr<CParticleGenerator> generator(double rate, int32_t maximum = 0, double lifespan = 1000.0,
                                                         double stopTime = 0.0)
    {
        std::unique_ptr<CParticleGenerator> made(new CParticleGenerator);
        SParticleDescriptor descriptor;
        descriptor.type = STag('ptcl');
        descriptor.lifespan = 100.0;
        SParticleGeneratorSetup setup;
        setup.position = SPosition(100.0, 200.0, 300.0);
        setup.rate = rate;
        setup.maximum = maximum;
        setup.lifespan = lifespan;
        setup.stopTime = stopTime;
        made->SetUp(setup, descriptor);
        return made;
    }
    // Advances the generator by whole frames; four of them make one second.
    static void step(CParticleGenerator& g, int frames)
    {
        for (int i = 0; i < frames; ++i) g.Simulate();
    }

    CInstance* mSavedInstance = nullptr;
    std::unique_ptr<CZavInstance> mFactory;
};

TEST_F(ParticleTest, HalfAParticleASecondMakesOneEveryTwoSeconds)
{
    auto g = generator(0.5);
    // 0.5 * 65536 = 32768, the rate in the same fixed point as the times.
    EXPECT_EQ(g->GetCreationRate(), 32768);
    step(*g, 7);
    EXPECT_EQ(g->GetParticleCount(), 0);
    // Unspent time is kept between frames. After seven frames the timer holds 1.75 s, short of the
    // 2 s one particle needs; the eighth frame reaches 2 s, emits one and takes the timer back to
    // 0.
    EXPECT_EQ(g->GetCreationTimer(), 7 * kQuarterSecond);
    step(*g, 1);
    EXPECT_EQ(g->GetParticleCount(), 1);
    EXPECT_EQ(g->GetCreationTimer(), 0);
    step(*g, 8);
    EXPECT_EQ(g->GetParticleCount(), 2);
}

TEST_F(ParticleTest, TheMaximumStopsEmissionUntilAParticleDies)
{
    struct Case {
        int32_t maximum;
        int32_t afterTenFrames;
    };
    // Eight a second: two a quarter-second frame.
    for (const Case& c : {Case{0, 20}, Case{10, 10}}) {
        auto g = generator(8.0, c.maximum);
        step(*g, 10);
        EXPECT_EQ(g->GetParticleCount(), c.afterTenFrames) << c.maximum;
        ASSERT_NE(g->GetParticles(), nullptr);
        EXPECT_EQ(g->GetParticles()->count(), c.afterTenFrames);
    }
    auto g = generator(8.0, 10);
    step(*g, 10);
    // For the count to be 10 again after a single step, the two marked particles must go before
    // the maximum is checked: 10 - 2 + 2. Checking first would emit nothing and leave 8.
    g->GetParticles()->first()->RequestRemoval();
    g->GetParticles()->last()->RequestRemoval();
    step(*g, 1);
    EXPECT_EQ(g->GetParticleCount(), 10);
}

TEST_F(ParticleTest, StopTimeZeroEmitsForEverAndLifespanZeroLeavesAtOnce)
{
    auto forever = generator(4.0, 0, 1000.0, 0.0);
    // 200 frames are 50 s at one particle a frame. That is within the particles' 100 s life, so
    // none has died and the count equals the number emitted.
    step(*forever, 200);
    EXPECT_EQ(forever->GetParticleCount(), 200);
    EXPECT_FALSE(forever->IsRemovePending());
    auto stopping = generator(4.0, 0, 1000.0, 1.0);
    // The stop time of 1 s allows four frames of one particle each; the other sixteen add nothing.
    step(*stopping, 20);
    EXPECT_EQ(stopping->GetParticleCount(), 4);
    auto brief = generator(0.0, 0, 0.0);
    step(*brief, 1);
    EXPECT_TRUE(brief->IsRemovePending());
}

TEST_F(ParticleTest, AFullPoolMakesNoParticlesAndNoError)
{
    // The loop ends when new CParticle yields null, which is how a full pool answers instead of
    // throwing. The vector owns the particles and gives their slots back at the end of the test.
    std::vector<std::unique_ptr<CParticle>> taken;
    while (CParticle* particle = new CParticle) taken.emplace_back(particle);
    // Holds only if the pool was empty at the start, so other tests must leave no particle alive.
    EXPECT_EQ(taken.size(), kParticlePoolSize);
    auto g = generator(8.0);
    step(*g, 4);
    EXPECT_EQ(g->GetParticleCount(), 0);
    // Destroying one particle frees one slot. The next frame has at least two particles due but
    // room for one.
    taken.pop_back();
    step(*g, 1);
    EXPECT_EQ(g->GetParticleCount(), 1);
}

TEST_F(ParticleTest, AResetKeepsTheSlotsOfLiveObjects)
{
    std::unique_ptr<CParticle> live(new CParticle);
    live->SetColour(8, 8, 8);
    // Reset must not hand out the slot that live still occupies, or the next new would overlay it.
    particlePool().Reset();
    std::unique_ptr<CParticle> other(new CParticle);
    EXPECT_NE(other.get(), live.get());
    EXPECT_EQ(particlePool().InUse(), 2u);
}

TEST_F(ParticleTest, SelfAssignmentChangesNothing)
{
    auto g = generator(8.0, 0);
    step(*g, 3);
    // Assigning through a reference keeps compilers from warning about a plain self-assignment. An
    // operator that emptied its own list before copying would lose the six particles here.
    CParticleGenerator& same = *g;
    *g = same;
    EXPECT_EQ(g->GetParticleCount(), 6);
    EXPECT_EQ(g->GetParticles()->count(), 6);
    std::unique_ptr<CWorldObject> copy(g->Clone());
    auto* cloned = dynamic_cast<CParticleGenerator*>(copy.get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->GetParticleCount(), 6);
    // The clone holds particles of its own; sharing them would have two lists owning the same
    // objects.
    EXPECT_NE(cloned->GetParticles()->first(), g->GetParticles()->first());
}

// Writes the object as it would stand in a stream of the given kind. The type tag goes ahead of
// the object's data because the reader needs it to choose which class to create.
std::string written(CStreamableObject& object, uint32_t kind, STag type)
{
    CMemoryStream stream(1 << 14, kind, true, kTextStream);
    stream.WriteTag('wobj', "---- world object type ----");
    stream.WriteTagValue(type);
    object.WriteObject(stream);
    // The buffer is larger than the text, so the stream position gives the length.
    return std::string(stream.GetBuffer(), static_cast<size_t>(stream.GetPosition()));
}

TEST_F(ParticleTest, AGeneratorRoundTripsThroughALevelStreamAndTheFactory)
{
    auto g = generator(2.0, 7, 30.0, 12.0);
    SParticleDescriptor descriptor = g->GetDescriptor();
    descriptor.positionMethod = 3;
    descriptor.circleNormal = SVector(0.0, 1.0, 0.0);
    descriptor.circleRadius = 40.0;
    descriptor.velocityMethod = 2;
    descriptor.coneAxis = SVector(0.0, 1.0, 0.0);
    descriptor.coneAngle = 0.25;
    descriptor.speed = 3.0;
    descriptor.red = 200;
    descriptor.luminous = 1;
    SParticleGeneratorSetup setup;
    setup.position = g->GetPosition();
    setup.rate = 2.0;
    setup.maximum = 7;
    setup.lifespan = 30.0;
    setup.stopTime = 12.0;
    g->SetUp(setup, descriptor);
    step(*g, 3);
    // Three frames are 0.75 s, which at two a second makes 1.5: one particle out and a quarter
    // second left on the timer.
    ASSERT_EQ(g->GetParticleCount(), 1);
    std::string text = written(*g, 'levl', STag('pgen'));
    // The reader needs this closing tag, which written() does not add.
    text += "<endo>\n";
    for (const char* comment : {"---- velocity ----", "---- creation rate ----", "---- particle count ----",
             "---- particle descriptor ----", "---- circle position info ----", "---- rgb color ----"})
        EXPECT_NE(text.find(comment), std::string::npos) << comment;
    EXPECT_LT(text.find("---- max particles ----"), text.find("---- particle descriptor ----"));

    CMemoryStream in(text.data(), static_cast<int32_t>(text.size()), 'levl', true, kTextStream);
    test_support::SWorldObjectReader reader;
    try {
        reader.ReadObject(in, false);
    } catch (const VRK_BasicException& error) {
        FAIL() << error.getMessage() << "\n" << text;
    }
    ASSERT_EQ(reader.objects.size(), 1u);
    auto* read = dynamic_cast<CParticleGenerator*>(reader.objects[0].get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetCreationRate(), g->GetCreationRate());
    EXPECT_EQ(read->GetMaximum(), 7);
    EXPECT_EQ(read->GetStopTime(), g->GetStopTime());
    EXPECT_EQ(read->GetAge(), g->GetAge());
    EXPECT_EQ(read->GetDescriptor().positionMethod, 3);
    // 0.25 has an exact binary form, so it can be compared for equality after its trip through
    // text.
    EXPECT_EQ(read->GetDescriptor().coneAngle, 0.25);
    EXPECT_EQ(read->GetDescriptor().red, 200);
    EXPECT_EQ(read->GetDescriptor().type, STag('ptcl'));
    // Its particles stayed behind: it starts with none and steps on without error.
    EXPECT_EQ(read->GetParticleCount(), 0);
    EXPECT_NO_THROW(step(*read, 2));
}

// The stream's kind decides what is saved: the creation and position method tags must be missing
// from a 'sveh' stream.
TEST_F(ParticleTest, NothingIsWrittenIntoOtherStreams)
{
    auto g = generator(2.0);
    const std::string text = written(*g, 'sveh', STag('pgen'));
    EXPECT_EQ(text.find("crte"), std::string::npos) << text;
    EXPECT_EQ(text.find("posm"), std::string::npos) << text;
}

TEST_F(ParticleTest, BadDescriptorsFailWhenRead)
{
    struct Case {
        const char* items;
        const char* message;
    };
    // The method numbers tried lie just outside the range, 0 below it and 4 or 3 above it. The
    // last case has a valid method, 3, but a zero normal, which gives the circle no plane.
    const Case cases[] = {
        {"<posm>\n0", "Unknown position info in particle descriptor"},
        {"<posm>\n4", "Unknown position info in particle descriptor"},
        {"<velm>\n0", "Unknown velocity info in particle descriptor"},
        {"<velm>\n3", "Unknown velocity info in particle descriptor"},
        {"<posm>\n3\n<cpsi>\n0.0,0.0,0.0\n5.", "nonzero normal needed for SetParticlePositionsCircle"},
    };
    for (const Case& c : cases) {
        std::string text = std::string("<bgno>\n") + c.items + "\n<endo>\n";
        CMemoryStream in(text.data(), static_cast<int32_t>(text.size()), 'levl', true, kTextStream);
        SParticleDescriptor descriptor;
        try {
            descriptor.ReadObject(in, true);
            // Unlike FAIL, this does not leave the function, so the remaining cases still run.
            ADD_FAILURE() << c.items;
        } catch (const VRK_BasicException& error) {
            EXPECT_STREQ(error.getMessage(), c.message) << c.items;
        }
    }
}

TEST_F(ParticleTest, ConesFollowTheirAxisDownwardAndSouthward)
{
    struct Case {
        SVector axis;
        int component;  // 0 x, 1 y, 2 z
        double sign;
    };
    for (const Case& c : {Case{{0, -1, 0}, 1, -1.0}, Case{{0, 1, 0}, 1, 1.0}, Case{{0, 0, -1}, 2, -1.0},
             Case{{-1, 0, 0}, 0, -1.0}}) {
        auto g = generator(4.0);
        SParticleDescriptor descriptor = g->GetDescriptor();
        descriptor.velocityMethod = 2;
        descriptor.coneAxis = c.axis;
        descriptor.coneAngle = 0.2;
        descriptor.speed = 1.0;
        CParticle particle;
        g->SetUp(SParticleGeneratorSetup{}, descriptor);
        // Directions are drawn at random within the cone, so several draws are checked.
        for (int i = 0; i < 20; ++i) {
            g->InitParticle(particle);
            const SVector& v = particle.GetVelocity();
            const double along = c.component == 0 ? v.x : c.component == 1 ? v.y : v.z;
            // Multiplying by the sign makes motion along the axis positive for each case; a cone
            // opening the wrong way gives a negative value and fails.
            EXPECT_GT(along * c.sign, 200.0) << c.axis.x << "," << c.axis.y << "," << c.axis.z;
        }
    }
}

TEST_F(ParticleTest, TheColourIndexComesFromTheColourCube)
{
    // Plants a recognisable value in the one cell this colour should look up.
    gColorMap[colorMapIndex(200, 100, 40)] = 77;
    CParticle particle;
    particle.SetColour(200, 100, 40);
    EXPECT_EQ(particle.GetColourIndex(), 77);
    // Each channel is cut to 5 bits: 25 * 1024 + 12 * 32 + 5 = 25989.
    EXPECT_EQ((200 / 8) * 1024 + (100 / 8) * 32 + 40 / 8, colorMapIndex(200, 100, 40));
}

// The places each particle is drawn at: the eye positions the renderer is given.
std::vector<SPosition> gDrawnAt;
EngineVertex gOffScreen{};
// Stands in for the renderer's vertex hook. It notes the eye position at each call and returns a
// vertex flagged as clipped.
EngineVertex* recordVertex(int, int32_t, int32_t, int32_t)
{
    gDrawnAt.push_back(gLatLon->GetEye());
    gOffScreen.sx = static_cast<int32_t>(kClipFlagged);
    return &gOffScreen;
}

TEST_F(ParticleTest, EachParticleIsDrawnAtItsOwnPosition)
{
    auto g = generator(8.0);
    SParticleDescriptor descriptor = g->GetDescriptor();
    descriptor.positionMethod = 2;
    descriptor.sphereRadius = 50.0;
    SParticleGeneratorSetup setup;
    setup.position = g->GetPosition();
    setup.rate = 8.0;
    setup.lifespan = 100.0;
    g->SetUp(setup, descriptor);
    step(*g, 2);
    ASSERT_EQ(g->GetParticleCount(), 4);
    CLatLonOrigin origin;
    CLatLonOrigin* savedOrigin = gLatLon;
    SetVertexHook savedHook = gSetVertexHook;
    gLatLon = &origin;
    gSetVertexHook = &recordVertex;
    gDrawnAt.clear();
    g->DrawAt();
    // The globals are restored before the next ASSERT, which can leave the function while origin,
    // a local, is still installed.
    gLatLon = savedOrigin;
    gSetVertexHook = savedHook;
    ASSERT_EQ(gDrawnAt.size(), 4u);
    // Relies on DrawAt visiting the particles in list order.
    CParticleIter walk(*g->GetParticles());
    for (const SPosition& at : gDrawnAt) {
        const CParticle* particle = walk.next();
        EXPECT_EQ(at, particle->GetPosition());
        // With positions spread over a sphere, a distance above zero shows that the eye was moved
        // to the particle and not left at the generator.
        EXPECT_GT(at.VectorFrom(g->GetPosition()).Length(), 0.0);
    }
}

}  // namespace
