/*
 * Writes weather observations to a stream and reads them back, then checks copying and sorting.
 * The position is optional: hasPosition decides whether it is written, and reading must restore
 * that flag as well as the values. The list test sorts through a filter that compares weights.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "foundation/streams/memory_stream.h"
#include "sim/sim_stream.h"
#include "sky/weather/weather_observation.h"

namespace {

using sim_test::readObject;
using sim_test::writeObject;


} // namespace

TEST(WeatherObservation, RoundTripsWithAndWithoutPosition)
{
    for (int32_t mode : {kTextStream, kBinaryStream}) {
        for (bool positioned : {false, true}) {
            CWeatherObservation observation;
            observation.weight = 0.25f;
            // Month, day, year: 12 June 2026.
            observation.time.SetDate(6, 12, 2026);
            observation.time.SetTime(12, 53, 0, 0);
            std::strcpy(observation.status.stationId, "KSEA");
            observation.status.windSpeed = 12;
            if (positioned) {
                // Arc seconds again: 47.6 and -122.3 degrees times 3600.
                observation.position = SPosition(171360.0, -440280.0, 433.0, 1);
                observation.hasPosition = true;
            }
            const std::string bytes = writeObject(observation, 'wthr', mode);
            // The lpos tag can be searched for in both modes, as it stands as plain characters
            // even in the binary stream.
            EXPECT_EQ(bytes.find("lpos") != std::string::npos, positioned);
            CWeatherObservation back;
            readObject(back, bytes, 'wthr', mode);
            SCOPED_TRACE(std::to_string(mode) + (positioned ? " positioned" : ""));
            EXPECT_EQ(back.hasPosition, positioned);
            // 0.25 has an exact binary form, so it can be compared without a tolerance.
            EXPECT_EQ(back.weight, 0.25f);
            EXPECT_STREQ(back.GetStationId(), "KSEA");
            EXPECT_EQ(back.status.windSpeed, 12);
            // Neither time being earlier than the other means they are equal.
            EXPECT_FALSE(back.time < observation.time || observation.time < back.time);
            EXPECT_EQ(back.time.hour, 12);
            if (positioned) {
                EXPECT_DOUBLE_EQ(back.position.latitude, 171360.0);
                EXPECT_DOUBLE_EQ(back.position.altitude, 433.0);
            }
        }
    }
}

TEST(WeatherObservation, WritesNothingIntoOtherStreams)
{
    CWeatherObservation observation;
    // The stream is of kind sveh, not the wthr used above, so WriteObject must leave out the
    // weight tag.
    CMemoryStream stream(1 << 12, 'sveh', true, kTextStream);
    observation.WriteObject(stream);
    const std::string text(stream.GetBuffer(), static_cast<size_t>(stream.GetPosition()));
    EXPECT_EQ(text.find("wght"), std::string::npos) << text;
}

TEST(WeatherObservation, CloneCopiesEverything)
{
    CWeatherObservation observation;
    observation.weight = 0.5f;
    observation.hasPosition = true;
    observation.position.latitude = 3.0;
    observation.status.runwayVisualRangeCount = 1;
    observation.status.runwayVisualRanges[0].minRange = 600.0f;
    // The caller owns the clone, so it goes straight into a unique_ptr.
    std::unique_ptr<CWeatherObservation> copy(observation.Clone());
    EXPECT_EQ(copy->weight, 0.5f);
    EXPECT_TRUE(copy->hasPosition);
    EXPECT_EQ(copy->position.latitude, 3.0);
    EXPECT_EQ(copy->status.runwayVisualRanges[0].minRange, 600.0f);
    copy->ClearPosition();
    EXPECT_FALSE(copy->hasPosition);
}

TEST(WeatherObservation, FilterSortsHeaviestFirst)
{
    CWeatherObservation a, b, c;
    a.weight = 0.2f;
    b.weight = 0.5f;
    c.weight = 0.3f;
    CWeatherObservationList list;
    // A reference list does not own its items, which lets it hold objects from the stack.
    EXPECT_TRUE(list.isReferenceList());
    list.add(&a);
    list.add(&b);
    list.add(&c);
    CWeatherObservationFilter filter;
    // The filter supplies the order, so it must be set before sort.
    list.setFilter(&filter);
    list.sort();
    // Positions count from 1.
    EXPECT_EQ(list.at(1), &b);
    EXPECT_EQ(list.at(2), &c);
    EXPECT_EQ(list.at(3), &a);
    EXPECT_EQ(filter.compare(&a, &a), 0);
    // The filter was declared after the list and is destroyed first, so it is detached here to
    // leave no dangling pointer.
    list.setFilter(nullptr);
}
