/*
 * Checks the conversion of station coordinates to seconds of arc, the splitting of
 * semicolon-separated lines, and the station database end to end. A text table under metar is
 * built into a key file and an entry file under data. A second database object then opens the pair
 * and answers lookups by station identifier. Each key carries the byte offset of its entry, so the
 * two files are only valid together. The remaining cases feed in missing, malformed and cut files
 * and compare the exact error text or expect a miss.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "foundation/errors/vrk_exception.h"
#include "sky/weather/weather_station_database.h"
#include "raised_message.h"
#include "support/temp_folder.h"

namespace {

// The rows differ on purpose: a CRLF ending, an empty second coordinate pair, seconds given or
// left out, and a last row without the closing semicolon. Elevation is the twelfth field, so the
// empty fields before it must still be counted.
constexpr const char* kStations =
    "KOAK;72;493;Oakland;CA;United States;4;37-43N;122-13W;37-44N;122-13W;3;;\r\n"
    "KSFO;72;494;San Francisco;CA;United States;4;37-37-08N;122-22-30W;;;5;\n"
    "KSJC;72;494;San Jose;CA;United States;4;37-22N;121-56W;;;18\n";

} // namespace

TEST(WeatherStationDatabase, CoordinateTable)
{
    // Results are seconds of arc: 37 * 3600 + 45 * 60 = 135900.
    EXPECT_EQ(latitudeFromText("37-45N"), 135900.0);
    // West longitudes are taken from the full circle: 1296000 - (122 * 3600 + 42 * 60) = 854280.
    // South latitudes, by contrast, come out negative.
    EXPECT_EQ(longitudeFromText("122-42W"), 854280.0);
    EXPECT_EQ(latitudeFromText("33-56-30S"), -122190.0);
    EXPECT_EQ(longitudeFromText("151-10E"), 544200.0);
}

TEST(WeatherStationDatabase, CoordinateErrors)
{
    EXPECT_EQ(raisedBy([] { latitudeFromText(""); }),
        "Can't convert  to a latitude | An internal error has occurred.");
    EXPECT_EQ(raisedBy([] { latitudeFromText("3745N"); }), "Degrees must be present | An internal error has occurred.");
    // Minutes need two digits; a single one is refused, not read as 2.
    EXPECT_EQ(raisedBy([] { longitudeFromText("1-2W"); }),
        "Can't convert 1-2W to a longitude | An internal error has occurred.");
    EXPECT_EQ(raisedBy([] { latitudeFromText("37-45"); }), // no room for the hemisphere letter
        "Can't convert 37-45 to a latitude | An internal error has occurred.");
    EXPECT_EQ(raisedBy([] { latitudeFromText("37-4N"); }),
        "Can't convert 37-4N to a latitude | An internal error has occurred.");
}

TEST(WeatherStationDatabase, SplitAtSemicolon)
{
    // Each call cuts the returned field and its semicolon off the front of the line, so the order
    // of calls is the order of fields. An exhausted line keeps giving empty text, which is how a
    // short row ends up with empty fields.
    std::string line = "KSEA;72;;x";
    EXPECT_EQ(splitAtSemicolon(line), "KSEA");
    EXPECT_EQ(splitAtSemicolon(line), "72");
    EXPECT_EQ(splitAtSemicolon(line), "");
    EXPECT_EQ(splitAtSemicolon(line), "x");
    EXPECT_EQ(line, "");
    EXPECT_EQ(splitAtSemicolon(line), "");
}

TEST(WeatherStationDatabase, BuildWritesKeysAndEntriesAndLookupFindsThem)
{
    test_support::TempFolder folder;
    test_support::CurrentFolder inside(folder.path());
    folder.write("metar/nsd_cccc.txt", kStations);
    folder.write("data/.keep", "");
    // Argument 1 constructs without opening the station files, which do not exist yet; argument 0
    // below opens the default pair at once.
    CWeatherStationDatabase builder(1);
    builder.Build("nsd_cccc.txt", "wthrkey.bin", "wthrdb.bin");

    const std::string keys = folder.read("data/wthrkey.bin");
    const std::string entries = folder.read("data/wthrdb.bin");
    // The first key's offset follows the entry file's 'bgno' and 'whte'; an
    // entry with a four-character identifier takes 61 bytes.
    const std::string firstKey = std::string("<wthk>\0<bgno>\0<wthk>\0KOAK\0<fptr>\0", 33) + std::string("\x0e\0\0\0", 4);
    // Skips the 7 bytes of the opening tag and its zero. Explicit lengths are needed because the
    // expected text holds zero bytes.
    EXPECT_EQ(keys.substr(7, firstKey.size()), firstKey);
    // The second offset is 14 + 7 + 61 = 82, or 0x52: one entry and one tag further on.
    EXPECT_NE(keys.find(std::string("KSFO\0<fptr>\0\x52\0\0\0", 16)), std::string::npos);
    EXPECT_EQ(entries.size(), 7u + 3 * (7 + 61) + 7);
    EXPECT_EQ(entries.substr(0, 21), std::string("<bgno>\0<whte>\0<bgno>\0", 21));

    CWeatherStationDatabase database(0);
    EXPECT_EQ(database.GetKeys().count(), 3);
    CWeatherStationEntry entry;
    ASSERT_TRUE(database.Lookup("KSFO", entry));
    EXPECT_STREQ(entry.icao.getText(), "KSFO");
    EXPECT_DOUBLE_EQ(entry.position.latitude, 37 * 3600 + 37 * 60 + 8);
    EXPECT_DOUBLE_EQ(entry.position.longitude.value(), 1296000 - (122 * 3600 + 22 * 60 + 30));
    EXPECT_DOUBLE_EQ(entry.position.altitude, 5.0);
    for (const char* id : {"KOAK", "KSJC"}) EXPECT_TRUE(database.Lookup(id, entry)) << id;
    entry.icao = "same";
    // KSEA sorts between two keys, AAAA before the first and ZZZZ after the last. A miss must also
    // leave the caller's entry as it was.
    EXPECT_FALSE(database.Lookup("KSEA", entry));
    EXPECT_FALSE(database.Lookup("AAAA", entry));
    EXPECT_FALSE(database.Lookup("ZZZZ", entry));
    EXPECT_STREQ(entry.icao.getText(), "same");
}

TEST(WeatherStationDatabase, BadFilesAreErrorsOrMisses)
{
    test_support::TempFolder folder;
    test_support::CurrentFolder inside(folder.path());
    EXPECT_EQ(raisedBy([] { CWeatherStationDatabase database(0); }),
        "Could not open file wthrkey.bin | A file could not be opened for reading.");
    EXPECT_EQ(raisedBy([] { CWeatherStationDatabase(1).Build("none.txt", "k.bin", "d.bin"); }),
        "Could not open file none.txt | A file could not be opened for reading.");
    // The row ends after seven fields, so the latitude in the eighth is empty. The failed build
    // must not leave a key file.
    folder.write("metar/bad.txt", "KSEA;1;2;x;y;z;4\n");
    folder.write("data/.keep", "");
    EXPECT_EQ(raisedBy([] { CWeatherStationDatabase(1).Build("bad.txt", "k.bin", "d.bin"); }),
        "Can't convert  to a latitude | An internal error has occurred.");
    EXPECT_FALSE(std::filesystem::exists(folder.file("data/k.bin")));
    // A key pointing outside the entry file finds nothing.
    folder.write("metar/k.bin", std::string("<bgno>\0<wthk>\0<bgno>\0<wthk>\0KSEA\0<fptr>\0\x40\0\0\0<endo>\0<endo>\0", 58));
    // The entry file is 14 bytes long, while the key points to offset 0x40, or 64.
    folder.write("metar/d.bin", std::string("<bgno>\0<endo>\0", 14));
    CWeatherStationDatabase database(1);
    database.Open("k.bin", "d.bin");
    CWeatherStationEntry entry;
    EXPECT_FALSE(database.Lookup("KSEA", entry));
}

TEST(WeatherStationDatabase, AKeyFileThatFailsToReadLeavesNothingBehind)
{
    // Found by fuzzing: two length bytes, then the key file and the entry
    // file. The keys read before the failure must not leak.
    std::ifstream file(std::string(ZAV_TEST_DATA_DIR) + "/crashes/station_database/leak.bin", std::ios::binary);
    const std::string input((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The two length bytes are read next; an input file that could not be opened gives empty text
    // and stops here.
    ASSERT_GT(input.size(), 2u);
    // Low byte first: 0x10 0x01 gives 272. The cast to uint8_t keeps bytes above 0x7F from being
    // sign-extended.
    const size_t keyLength = static_cast<uint8_t>(input[0]) | static_cast<size_t>(static_cast<uint8_t>(input[1])) << 8;
    test_support::TempFolder folder;
    folder.write("metar/wthrkey.bin", input.substr(2, keyLength));
    folder.write("metar/wthrdb.bin", input.substr(2 + keyLength));
    test_support::CurrentFolder inside(folder.path());
    EXPECT_EQ(raisedBy([] { CWeatherStationDatabase database(0); }),
        "Stream corrupt. Cannot process next tag line [Memory]. | An internal error has occurred.");
}
