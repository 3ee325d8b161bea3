/*
 * Runs readNwsReportFile on small report files in a temporary folder and checks the observations
 * it adds to a list. The fixture first builds a database of two weather stations, because a report
 * takes its position from there and one from an unlisted station is dropped. The tests then
 * compare station, time and decoded status, or the error raised for a missing file.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/errors/vrk_exception.h"
#include "sky/weather/metar_report.h"
#include "sky/weather/nws_report_file.h"
#include "sky/weather/weather_station_database.h"
#include "support/temp_folder.h"

namespace {

class NwsReportFileTest : public ::testing::Test {
protected:
    NwsReportFileTest()
    {
        folder.write("metar/nsd_cccc.txt",
            "KOAK;72;493;Oakland;CA;United States;4;37-43N;122-13W;;;3\n"
            "KSEA;72;793;Seattle;WA;United States;4;47-27N;122-18W;;;131\n");
        folder.write("data/.keep", "");
        CWeatherStationDatabase(1).Build("nsd_cccc.txt", "wthrkey.bin", "wthrdb.bin");
    }
    ~NwsReportFileTest() override { observations.deleteElements(); }

    test_support::TempFolder folder;
    // Declared after folder, so the folder exists before it becomes the current one, and this is
    // undone before folder is destroyed. The bare file names in the constructor body and the tests
    // depend on it.
    test_support::CurrentFolder inside{folder.path()};
    CWeatherObservationList observations;
};

} // namespace

TEST_F(NwsReportFileTest, PositionedObservationsWithTheHeaderTime)
{
    folder.write("nwsmetar.txt",
        "KZZZ 121253Z 36010KT 10SM 12/05 A2992\n" // before any header: no time
        "2026/12/12 12:53\n"
        "METAR KSEA 121253Z 36010G20KT 10SM FEW040 BKN250 12/M02 A2992\r\n"
        "METAR KXXX 121253Z 36010KT 10SM 12/05 A2992\n" // not in the database
        "METAR 121253Z 36010KT\n"                      // no station
        "KOAK 121253Z 27005KT 5SM\n"
        "     BR SCT008 15/14 A3001\n");
    readNwsReportFile("nwsmetar.txt", observations);
    // Of the five reports only KSEA and KOAK are kept.
    ASSERT_EQ(observations.count(), 2);
    const CWeatherObservation* seattle = observations.at(1);
    EXPECT_STREQ(seattle->GetStationId(), "KSEA");
    EXPECT_TRUE(seattle->hasPosition);
    // Positions are in seconds of arc: 47-27N becomes 47 * 3600 + 27 * 60 = 170820.
    EXPECT_DOUBLE_EQ(seattle->position.latitude, 47 * 3600 + 27 * 60);
    EXPECT_DOUBLE_EQ(seattle->position.altitude, 131.0);
    EXPECT_EQ(seattle->time.year, 2026);
    // Months count from 0, so the header's 12 reads as 11.
    EXPECT_EQ(seattle->time.month, 11);
    EXPECT_EQ(seattle->time.hour, 12);
    EXPECT_EQ(seattle->time.min, 53);
    EXPECT_NEAR(seattle->status.altimeter, 29.92, 1e-9);
    const CWeatherObservation* oakland = observations.at(2);
    EXPECT_STREQ(oakland->GetStationId(), "KOAK");
    // 15 Celsius is 15 * 9 / 5 + 32 = 59 Fahrenheit. The value stands on the indented line, so
    // this also shows that the line was joined to the KOAK report.
    EXPECT_EQ(oakland->status.temperature, 59);
    EXPECT_EQ(oakland->status.GetCloudLayerCount(), 1);
    EXPECT_NEAR(oakland->status.altimeter, 30.01, 1e-9);
}

TEST_F(NwsReportFileTest, ContinuationLinesGiveTheSameStatusAsOneLine)
{
    folder.write("one.txt", "2026/12/12 12:53\nKSEA 121253Z 36010KT 3SM -RA BKN010 12/05 A2992 RMK AO2 SLP132\n");
    // A leading space or tab marks a line that continues the report above it.
    folder.write("many.txt", "2026/12/12 12:53\nKSEA 121253Z 36010KT\n 3SM -RA\n\tBKN010 12/05\n  A2992\n RMK AO2\n  SLP132\n");
    readNwsReportFile("one.txt", observations);
    ASSERT_EQ(observations.count(), 1);
    const CWeatherObservation* one = observations.at(1);
    CWeatherObservationList many;
    readNwsReportFile("many.txt", many);
    ASSERT_EQ(many.count(), 1);
    const CWeatherObservation* other = many.at(1);
    EXPECT_EQ(one->status.visibility, other->status.visibility);
    EXPECT_EQ(one->status.temperature, other->status.temperature);
    EXPECT_EQ(one->status.altimeter, other->status.altimeter);
    EXPECT_EQ(one->status.presentWeatherCount, other->status.presentWeatherCount);
    EXPECT_EQ(one->status.GetCloudLayerCount(), other->status.GetCloudLayerCount());
    // Pins the count itself, since the comparison above would also pass if both reads had found no
    // clouds.
    EXPECT_EQ(other->status.GetCloudLayerCount(), 1);
    // The fixture's destructor frees only its own list.
    many.deleteElements();
}

TEST_F(NwsReportFileTest, MissingFileIsAnError)
{
    try {
        readNwsReportFile("nothere.txt", observations);
        FAIL() << "nothing raised";
    } catch (const VRK_BasicException& error) {
        EXPECT_STREQ(error.getMessage(), "File nothere.txt not found");
        EXPECT_STREQ(error.getUserMessageText(), "A file could not be opened for reading.");
    }
}
