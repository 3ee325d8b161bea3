// The taxi-guidance arrows of a 900 ft segment drawn by an airport's frame
// through the software renderer into a 16-bit frame, seen from above with
// north up, compared with a golden image: three chevrons 225 ft apart,
// pointing north.
#include <gtest/gtest.h>

#include "foundation/geodesy/lat_lon_origin.h"
#include "globe/globe_draw_state.h"
#include "render/pipeline/pipeline.h"
#include "render/scene_fixture.h"
#include "render/pipeline/view_transform.h"
#include "scenery/airports/airport.h"
#include "scenery/airports/runway_draw.h"

namespace {

class TaxiArrowGoldenTest : public scene::SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        gGlobeDrawState = SGlobeDrawState {};
        // Other tests of the program replace these.
        gRunwayViewer = [] { return gGlobeDrawState.viewer; };
        gRunwayDrawPolygon = drawPolygon;
        frame(16, 320, 240);
        buildViewMatrix(16384, 0, 0);
        // A white paint texture, as the runway markings use.
        render_test::writeFile(root_ / "art" / "white.raw", std::vector<uint8_t>(64 * 64, 1));
        std::vector<uint8_t> palette(768, 0);
        palette[3] = palette[4] = palette[5] = 250;
        render_test::writeFile(root_ / "art" / "white.act", palette);
    }
    void TearDown() override
    {
        gGlobeDrawState = SGlobeDrawState {};
        gLatLon->SetOrigin(SPosition());
        SceneTest::TearDown();
    }
};

TEST_F(TaxiArrowGoldenTest, ChevronsOfA900FootSegment)
{
    const SPosition start(144000.0, 997200.0, 0.0);
    const SPosition end = start.OffsetBy(SVector {0.0, 0.0, 900.0});
    SPosition eye = start.OffsetBy(SVector {0.0, 0.0, 450.0});
    eye.altitude = 600.0;
    gGlobeDrawState.viewer = eye;
    gLatLon->SetOrigin(eye);

    CAirport airport;
    airport.SetPosition(start);
    airport.UpdateExtents();
    airport.AddTaxiArrow(start, end);
    airport.DrawContents();
    EXPECT_EQ(airport.GetTaxiArrowCount(), 0);
    EXPECT_EQ(golden::compareWithGolden("../scenery/taxi_arrows_900ft_16", capture()), "");
}

}  // namespace
