// The ground shadow under a fixed light: where it is placed, how long it is,
// how it fades with height, and what it writes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/streams/memory_stream.h"
#include "models/shared/model_install.h"
#include "sky/shadows/shadow.h"

namespace {

// The light source is installed as a plain function address with no context argument, so each test
// passes its light through this global and must set it before calling the shadow.
SVector gLight;
bool fixedLight(SVector& direction)
{
    // A zero vector means there is no light; leaving here also keeps a vector of no length from
    // being normalised.
    if (gLight.LengthSquared() == 0.0) return false;
    direction = gLight.GetNormalized();
    return true;
}

// Light falling at an elevation (degrees) towards +z.
SVector lightAt(double degrees)
{
    const double e = degrees * 3.14159265358979 / 180.0;
    // The vector points the way the light travels, so y is negative for a light above the horizon:
    // 30 degrees gives about (0, -0.5, 0.866).
    return SVector(0.0, -std::sin(e), std::cos(e));
}

class ShadowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The source is a global hook, so it is saved here and put back in TearDown; otherwise
        // later tests would still call fixedLight.
        mSaved = gShadowLightSource;
        gShadowLightSource = &fixedLight;
    }
    void TearDown() override { gShadowLightSource = mSaved; }
    ShadowLightSource mSaved = nullptr;
};

TEST_F(ShadowTest, WithoutLightPlaceAnswersZeroAndKeepsThePosition)
{
    CShadow shadow;
    const SPosition before(10.0, 20.0, 30.0);
    shadow.SetPosition(before);
    const double attitude[3] = {0.0, 1.0, 0.0};
    // No light at all, light exactly level, and light coming up from below the horizon must all
    // give the same answer.
    for (const SVector& light : {SVector(0.0, 0.0, 0.0), lightAt(0.0), lightAt(-5.0)}) {
        gLight = light;
        EXPECT_EQ(shadow.Place(SPosition(1.0, 2.0, 3.0), attitude, 100), 0);
        EXPECT_EQ(shadow.GetPosition(), before);
        EXPECT_EQ(shadow.ShadowLength(100), 0);
    }
}

TEST_F(ShadowTest, ShadowLengthFollowsTheLightsElevation)
{
    struct Case {
        double elevation;
        int height;
        int length;
    };
    // The length is height / tan(elevation), rounded to nearest: 300 / tan(30) = 519.6 becomes
    // 520. Overhead light leaves no length at all.
    for (const Case& c : {Case{10.0, 1000, 5671}, Case{45.0, 100, 100}, Case{30.0, 300, 520}, Case{90.0, 50, 0}}) {
        gLight = lightAt(c.elevation);
        CShadow shadow;
        EXPECT_EQ(shadow.ShadowLength(c.height), c.length) << c.elevation;
    }
}

TEST_F(ShadowTest, PlaceTakesTheHeadingInEngineUnits)
{
    gLight = lightAt(30.0);
    CShadow shadow;
    const double attitude[3] = {0.2, 1.5, -0.3};
    shadow.Place(SPosition(1.0, 2.0, 3.0), attitude, 100);
    // Only the middle element is the heading: 1.5 * 10430 = 15645. All three elements differ, so
    // taking the wrong one fails.
    EXPECT_EQ(shadow.GetHeading(), static_cast<int32_t>(std::rint(1.5 * 10430)));
    EXPECT_EQ(shadow.GetShadowLength(), 173);
}

TEST_F(ShadowTest, TheShadowFadesWithHeightAndGoesAbove563Feet)
{
    EXPECT_EQ(CShadow::TranslucencyAt(100.0), 54636);
    EXPECT_EQ(CShadow::TranslucencyAt(0.0), 65535);
    // The cutoff of 4096 must fall between 563 and 564 feet, which is why this pair tests both
    // sides of it.
    EXPECT_GE(CShadow::TranslucencyAt(563.0), 4096);
    EXPECT_LT(CShadow::TranslucencyAt(564.0), 4096);
}

std::string written(CShadow& shadow, uint32_t kind)
{
    CMemoryStream stream(1 << 14, kind, true, kTextStream);
    shadow.WriteObject(stream);
    // The string takes its length from the stream position, so it holds just what was written,
    // whatever else is in the buffer.
    return std::string(stream.GetBuffer(), static_cast<size_t>(stream.GetPosition()));
}

TEST_F(ShadowTest, TheModelIsWrittenOnlyIntoShadowAndVehicleStreams)
{
    installModels();
    // Two models: the second replaces the first (a leak would show under the sanitizer).
    std::string text = "<modl>\n<bgno>\n<endo>\n<modl>\n<bgno>\n<endo>\n<endo>\n";
    CMemoryStream in(text.data(), static_cast<int32_t>(text.size()), 'shdw', true, kTextStream);
    CShadow shadow;
    shadow.ReadObject(in, false);
    // This has to be an ASSERT: without a manager the writing and cloning checks below would mean
    // nothing.
    ASSERT_NE(shadow.GetModelManager(), nullptr);
    for (uint32_t kind : {uint32_t{'shdw'}, uint32_t{'sveh'}})
        EXPECT_NE(written(shadow, kind).find("---- model manager for shadow ----"), std::string::npos);
    for (uint32_t kind : {uint32_t{'levl'}, uint32_t{'wobj'}}) {
        const std::string other = written(shadow, kind);
        EXPECT_EQ(other.find("modl"), std::string::npos) << other;
        EXPECT_EQ(other.find("geop"), std::string::npos) << other;
    }
    std::unique_ptr<CShadow> copy(shadow.Clone());
    EXPECT_NE(copy->GetModelManager(), nullptr);
    // A clone needs a manager of its own, not a second pointer to the original's.
    EXPECT_NE(copy->GetModelManager(), shadow.GetModelManager());
}

}  // namespace
