/*
 * Reports each differing field of two weather statuses as its own test failure, so one run shows
 * as many differences as possible.
 */
#pragma once
// Field-by-field comparison of two weather statuses for the sky tests.
#include <gtest/gtest.h>

#include "sky/weather/weather_status.h"

// Floating values are compared exactly, so both sides must hold the same bits after a round trip,
// not just close numbers.
inline void expectSameReport(const CWeatherStatus& a, const CWeatherStatus& b)
{
    EXPECT_EQ(a.visibility, b.visibility);
    EXPECT_EQ(a.temperature, b.temperature);
    EXPECT_EQ(a.dewPoint, b.dewPoint);
    EXPECT_EQ(a.altimeter, b.altimeter);
    EXPECT_STREQ(a.stationId, b.stationId);
    EXPECT_EQ(a.windVariable, b.windVariable);
    EXPECT_EQ(a.windHeading, b.windHeading);
    EXPECT_EQ(a.windSpeed, b.windSpeed);
    EXPECT_EQ(a.windGust, b.windGust);
    // The counts use ASSERT because the loops index both arrays by a's count. A mismatch leaves
    // this function at once and skips the later fields, but the calling test goes on.
    ASSERT_EQ(a.cloudLayerCount, b.cloudLayerCount);
    for (int i = 0; i < a.cloudLayerCount; ++i) {
        EXPECT_EQ(a.cloudLayers[i].coverage, b.cloudLayers[i].coverage) << i;
        EXPECT_EQ(a.cloudLayers[i].base, b.cloudLayers[i].base) << i;
        EXPECT_EQ(a.cloudLayers[i].reserved, b.cloudLayers[i].reserved) << i;
        EXPECT_EQ(a.cloudLayers[i].inUse, b.cloudLayers[i].inUse) << i;
    }
    ASSERT_EQ(a.runwayVisualRangeCount, b.runwayVisualRangeCount);
    for (int i = 0; i < a.runwayVisualRangeCount; ++i) {
        const CRunwayVisualRange& x = a.runwayVisualRanges[i];
        const CRunwayVisualRange& y = b.runwayVisualRanges[i];
        EXPECT_EQ(x.rangeModifier, y.rangeModifier) << i;
        EXPECT_EQ(x.minRange, y.minRange) << i;
        EXPECT_EQ(x.maxRange, y.maxRange) << i;
        // The designator is compared as text, because comparing the pointers would fail for equal
        // names.
        EXPECT_STREQ(x.runwayDesignator.getText(), y.runwayDesignator.getText()) << i;
        EXPECT_EQ(x.rangeVaries, y.rangeVaries) << i;
    }
    ASSERT_EQ(a.presentWeatherCount, b.presentWeatherCount);
    for (int i = 0; i < a.presentWeatherCount; ++i) EXPECT_EQ(a.presentWeather[i], b.presentWeather[i]);
}
