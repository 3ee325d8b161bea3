// Flying from the command line, as a script does it: zavedit started in a
// fresh makesample folder with /fly or /fly:H and a frame count flies the
// sample aircraft headless and prints where it ended, one line each; a key
// script presses the key table's keys; a height or a key script it cannot
// use is refused with exit code 2 before anything starts; an aircraft file
// that is missing or damaged fails the run naming the file; and the editor's
// world is taken back from world\edittemp.sit at the end; the last frame shows
// the sky, the traffic weather's clouds and the ground in their colours.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/geodesy/position.h"
#include "foundation/text/vrk_str.h"
#include "render/golden_image.h"
#include "sim/sample_airport.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace {

using test_support::ProgramResult;

class ZaveditFlight : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // One sample folder for the suite; each test flies in a copy.
        sSample = new test_support::TempFolder;
        test_support::ProgramRun make{PROGRAM_MAKESAMPLE, {sSample->file("sample")}, "", "", 300};
        const ProgramResult made = test_support::runProgram(make);
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }
    static void TearDownTestSuite()
    {
        delete sSample;
        sSample = nullptr;
    }
    void SetUp() override
    {
        std::filesystem::copy(sSample->file("sample"), mTemp.file("data"), std::filesystem::copy_options::recursive);
        // Headless, silent, and the program's lock in a folder of the test's.
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::setenv("XDG_RUNTIME_DIR", mTemp.str().c_str(), 1);
    }

    ProgramResult Fly(const std::vector<std::string>& args)
    {
        return test_support::runProgram({PROGRAM_ZAVEDIT, args, mTemp.file("data"), "", 600});
    }

    // The "name: value" lines of a flight's report.
    static std::map<std::string, std::string> Report(const std::string& out)
    {
        std::map<std::string, std::string> lines;
        std::istringstream in(out);
        std::string line;
        while (std::getline(in, line)) {
            const size_t colon = line.find(": ");
            if (colon != std::string::npos) lines[line.substr(0, colon)] = line.substr(colon + 2);
        }
        return lines;
    }
    static double Feet(const std::string& value) { return std::strtod(value.c_str(), nullptr); }
    // "<low> <unit> to <high> <unit>" of a range line.
    static std::pair<double, double> Range(const std::string& value)
    {
        const size_t to = value.find(" to ");
        if (to == std::string::npos) return {0.0, -1.0};
        return {std::strtod(value.c_str(), nullptr), std::strtod(value.c_str() + to + 4, nullptr)};
    }
    // The feet between two "position:" values ("37 34'00.7379"N 121 59'31.8750"W").
    static double FeetApart(const std::string& a, const std::string& b)
    {
        auto degrees = [](const std::string& text, size_t& at) {
            char* end = nullptr;
            const double whole = std::strtod(text.c_str() + at, &end);
            const double minutes = std::strtod(end, &end);
            const double seconds = std::strtod(end + 1, &end);
            at = static_cast<size_t>(end - text.c_str()) + 2;
            return whole + minutes / 60.0 + seconds / 3600.0;
        };
        size_t i = 0;
        size_t j = 0;
        const double north = degrees(a, i) - degrees(b, j);
        const double east = (degrees(a, i) - degrees(b, j)) * std::cos(37.6 * 3.14159265358979 / 180.0);
        constexpr double kFeetPerDegree = 364566.0;
        return std::hypot(north, east) * kFeetPerDegree;
    }

    // The world's files: the situations of the world folder and the globe
    // tiles with their scenery, by their path in the data folder.
    std::map<std::string, std::string> WorldFiles() const
    {
        std::map<std::string, std::string> files;
        for (const char* folder : {"World", "Data"})
            for (const auto& entry : std::filesystem::recursive_directory_iterator(mTemp.file("data/") + folder))
                if (entry.is_regular_file()) {
                    const std::string name = std::filesystem::relative(entry.path(), mTemp.path()).string();
                    files[name] = mTemp.read(name);
                }
        return files;
    }
    bool KeptWorldLeft() const
    {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(mTemp.file("data")))
            if (entry.path().filename() == "edittemp.sit") return true;
        return false;
    }
    // The edit object, where a flight starts, moved in the editor's saved
    // state to `at`.
    void MoveEditObject(const SPosition& at)
    {
        std::string saved = mTemp.read("data/system/editor.sav");
        const size_t item = saved.find("<geop>");
        ASSERT_NE(item, std::string::npos);
        const size_t first = saved.find('\n', item) + 1;
        const size_t second = saved.find('\n', first) + 1;
        const size_t end = saved.find('\n', second);
        VRKStr latitude;
        VRKStr longitude;
        at.FormatLatitude(latitude, false);
        at.FormatLongitude(longitude, false);
        saved.replace(first, end - first,
                      std::string("\t") + latitude.getText() + "\r\n\t" + longitude.getText() + "\r");
        mTemp.write("data/system/editor.sav", saved);
    }
    // The "atc:" lines of a flight's output, in the order heard.
    static std::vector<std::string> HeardATC(const std::string& out)
    {
        std::vector<std::string> heard;
        std::istringstream in(out);
        std::string line;
        while (std::getline(in, line))
            if (line.rfind("atc: ", 0) == 0) heard.push_back(line);
        return heard;
    }
    void SetAircraft(const std::string& setting)
    {
        std::string ini = mTemp.read("data/system/zav.ini");
        const size_t section = ini.find("[Editors]");
        ASSERT_NE(section, std::string::npos);
        ini.insert(ini.find('\n', section) + 1, "flyAircraft=" + setting + "\r\n");
        mTemp.write("data/system/zav.ini", ini);
    }

    test_support::TempFolder mTemp;
    static test_support::TempFolder* sSample;
};

test_support::TempFolder* ZaveditFlight::sSample = nullptr;

TEST_F(ZaveditFlight, WordsItCannotFlyAreRefusedWithExitCodeTwoBeforeAnythingStarts)
{
    mTemp.write("data/bad.keys", "10 Throttle Up\n20 Fly To The Moon\n");
    mTemp.write("data/good.keys", "10 Throttle Up\n");
    struct Case {
        std::vector<std::string> args;
        const char* told;
    };
    const Case cases[] = {
        {{"/fly:abc", "/frames:5"}, "/fly:abc"},
        {{"/fly:", "/frames:5"}, "/fly:"},
        {{"/fly:-100"}, "/fly:-100"},
        {{"/fly", "/keys:missing.keys"}, "missing.keys"},
        {{"/fly", "/keys:bad.keys"}, "bad.keys line 2"},
        {{"/keys:good.keys", "/frames:5"}, "/fly"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.told);
        const ProgramResult r = Fly(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find(c.told), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        // Refused before the engine started: it never shut down.
        EXPECT_EQ(r.err.find("Engine shut down."), std::string::npos) << r.err;
    }
}

TEST_F(ZaveditFlight, TheHelpNamesTheFlightsOptions)
{
    const ProgramResult r = Fly({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    for (const char* option : {"/fly ", "/fly:H", "/keys:FILE", "/frames:N", "/shot:FILE"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

// Over the sample's start position at 3,000 ft the airplane flies on at a
// speed it flies, its height within a thousand feet of the start without
// input; the shot shows the flight.
TEST_F(ZaveditFlight, AFlightInTheAirWithNoInputFliesOnAndPrintsWhereItEnded)
{
    const ProgramResult r = Fly({"/fly:3000", "/frames:300", "/shot:flight.png"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto report = Report(r.out);
    for (const char* line : {"position", "altitude", "height", "speed", "heading", "altitude range", "speed range",
             "engine"})
        EXPECT_EQ(report.count(line), 1u) << line << "\n" << r.out;
    EXPECT_NEAR(Feet(report.at("height")), 3000.0, 1000.0) << r.out;
    EXPECT_GT(Feet(report.at("speed")), 30.0) << r.out;
    EXPECT_NE(report.at("position").find("N "), std::string::npos) << r.out;
    // A PNG of the cockpit.
    const std::string shot = mTemp.read("data/flight.png");
    ASSERT_GT(shot.size(), 24u);
    EXPECT_EQ(shot.substr(1, 3), "PNG");
    // The editor's world came back from edittemp.sit, which is gone.
    EXPECT_FALSE(KeptWorldLeft());
}

// A flight and the way back to the editor through edittemp.sit leave every
// world file of the sample as it was, byte for byte: the scenery of the half
// tile under the edit object, which the editor writes while it flies, too.
TEST_F(ZaveditFlight, AFlightLeavesTheWorldFilesAsTheyWere)
{
    const auto before = WorldFiles();
    ASSERT_FALSE(before.empty());
    const ProgramResult r = Fly({"/fly", "/frames:60"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Report(r.out).count("position"), 1u) << r.out;
    const auto after = WorldFiles();
    for (const auto& [name, bytes] : before) {
        ASSERT_EQ(after.count(name), 1u) << name;
        EXPECT_TRUE(after.at(name) == bytes) << name << " changed:\n" << after.at(name);
    }
    for (const auto& [name, bytes] : after) EXPECT_EQ(before.count(name), 1u) << name << " is new";
}

// Trimmed at 3,000 ft over the sample's start position, two minutes with no
// input hold the altitude and the speed all the way: the report's ranges
// cover every frame from the placing on. The shot shows the level flight.
TEST_F(ZaveditFlight, InTheAirWithNoInputTheTrimmedAirplaneHoldsItsAltitudeAndSpeed)
{
    const ProgramResult r = Fly({"/fly:3000", "/frames:3600", "/shot:level.tga"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const auto report = Report(r.out);
    ASSERT_EQ(report.count("altitude range"), 1u) << r.out;
    ASSERT_EQ(report.count("speed range"), 1u) << r.out;
    const auto altitude = Range(report.at("altitude range"));
    const auto speed = Range(report.at("speed range"));
    // The start lies in each range: within 150 ft and 10 kt of it throughout.
    EXPECT_LE(altitude.second - altitude.first, 150.0) << r.out;
    EXPECT_GE(altitude.second - altitude.first, 0.0) << r.out;
    EXPECT_LE(speed.second - speed.first, 10.0) << r.out;
    EXPECT_GE(speed.first, 90.0) << r.out;
    EXPECT_EQ(report.at("engine").rfind("running", 0), 0u) << r.out;
    EXPECT_GT(mTemp.read("data/level.tga").size(), 640u * 480u);
}

// The E key ("Engine On/Off") stops the running engine and starts it again
// through the sample's checklists, on the ground and in the air.
TEST_F(ZaveditFlight, TheEngineKeyStopsTheEngineAndStartsItAgain)
{
    mTemp.write("data/stop.keys", "30 Engine On/Off\n");
    mTemp.write("data/restart.keys", "30 Engine On/Off\n300 Engine On/Off\n");
    struct Case {
        const char* fly;
        const char* keys;
        const char* state;
    };
    const Case cases[] = {
        {"/fly", "/keys:stop.keys", "off"},
        {"/fly", "/keys:restart.keys", "running"},
        // In the air the stopped engine windmills.
        {"/fly:3000", "/keys:stop.keys", "stopping"},
        {"/fly:3000", "/keys:restart.keys", "running"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fly) + " " + c.keys);
        const ProgramResult r = Fly({c.fly, "/frames:600", c.keys});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto report = Report(r.out);
        ASSERT_EQ(report.count("engine"), 1u) << r.out;
        const std::string engine = report.at("engine");
        EXPECT_EQ(engine.rfind(std::string(c.state) + ",", 0), 0u) << r.out;
        const double rpm = std::strtod(engine.c_str() + engine.find(',') + 1, nullptr);
        if (std::string(c.state) == "running") {
            EXPECT_GT(rpm, 600.0) << r.out;
        }
        if (std::string(c.state) == "off") {
            EXPECT_EQ(rpm, 0.0) << r.out;
        }
    }
}

// The key table's throttle keys by name and by id: thirty seconds at full
// throttle end far higher than thirty seconds with it closed.
TEST_F(ZaveditFlight, AKeyScriptMovesTheThrottle)
{
    mTemp.write("data/full.keys", "# full power\n1 Throttle Full\n");
    mTemp.write("data/off.keys", "1 amit\n");
    const ProgramResult full = Fly({"/fly:3000", "/frames:900", "/keys:full.keys"});
    ASSERT_EQ(full.exitCode, 0) << full.err;
    const ProgramResult off = Fly({"/fly:3000", "/frames:900", "/keys:off.keys"});
    ASSERT_EQ(off.exitCode, 0) << off.err;
    EXPECT_GT(Feet(Report(full.out).at("altitude")), Feet(Report(off.out).at("altitude")) + 500.0)
        << full.out << off.out;
}

// From the sample's edit position on the ground, a minute without input
// leaves the airplane standing on its wheels where it was placed, its engine
// idling against the parking brake in the sample's breeze, with nothing told
// on stderr.
TEST_F(ZaveditFlight, OnTheGroundWithNoInputTheAirplaneRests)
{
    const ProgramResult placed = Fly({"/fly", "/frames:1"});
    ASSERT_EQ(placed.exitCode, 0) << placed.err;
    const ProgramResult r = Fly({"/fly", "/frames:1800"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto report = Report(r.out);
    EXPECT_NEAR(Feet(report.at("height")), 6.0, 3.0) << r.out;
    EXPECT_EQ(Feet(report.at("speed")), 0.0) << r.out;
    EXPECT_LE(FeetApart(report.at("position"), Report(placed.out).at("position")), 1.0) << placed.out << r.out;
    EXPECT_EQ(report.at("engine").rfind("running", 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
}

// On the ground it waits with the throttle closed and the parking brake
// set; the brake let go and the throttle opened, it rolls for takeoff.
TEST_F(ZaveditFlight, FromTheGroundTheBrakeLetGoAndFullThrottleRollIt)
{
    mTemp.write("data/go.keys", "30 Brakes (Parking)\n31 Throttle Full\n");
    const ProgramResult r = Fly({"/fly", "/frames:900", "/keys:go.keys"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_GT(Feet(Report(r.out).at("speed")), 40.0) << r.out;
}

// The user's airplane talks to ATC through the ATC window as a user does:
// the ATC key offers the services, a digit picks one and then the nearest
// facility offering it, com 1 is tuned, and the ATC key opens the
// facility's menu. On SMP's runway the tower clears the airplane for
// takeoff and hears its readback; at 3,000 ft the centre, tuned at once,
// answers by its name about the airplane's flight plan. Each heard line is
// on standard output, in order.
TEST_F(ZaveditFlight, TheFlownAirplaneTunesTheTowerAndTheCentreFromTheATCWindowAndIsAnswered)
{
    struct Case {
        const char* name;
        bool onRunway;
        const char* fly;
        const char* keys;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {"the tower on the runway", true, "/fly",
         // Services: 3 Tower; facilities: 1 KSMP; the tower's menu: 1
         // takeoff clearance; then the readback.
         "30 ATC Menu\n60 ATC Phrase #3\n90 ATC Phrase #1\n120 ATC Menu\n150 ATC Phrase #1\n"
         "450 ATC Menu\n480 ATC Phrase #2\n",
         {"atc: 118.30 N350SP: SMP Tower, N350SP, ready for takeoff",
          "atc: 118.30 SMP: N350SP, SMP Tower, cleared for takeoff, wind ",
          "atc: 118.30 N350SP: N0SP, roger, cleared for takeoff"}},
        {"the centre in the air", false, "/fly:3000",
         // Services in the air: 3 Center; the centre's menu: 1 higher.
         "30 ATC Menu\n60 ATC Phrase #3\n120 ATC Menu\n150 ATC Phrase #1\n",
         {"atc: 132.45 N350SP: SAMPLE CENTER, N350SP, request higher",
          "atc: 132.45 Center: N350SP, SAMPLE CENTER, climb and maintain "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.onRunway) MoveEditObject(sampleAirportPoint());
        mTemp.write("data/atc.keys", c.keys);
        const ProgramResult r = Fly({c.fly, "/frames:750", "/keys:atc.keys"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const std::vector<std::string> heard = HeardATC(r.out);
        // What the airplane hears of its own calls, in order; other
        // traffic on the frequency may come between.
        size_t next = 0;
        for (const std::string& line : heard)
            if (next < c.heard.size() && line.rfind(c.heard[next], 0) == 0) ++next;
        EXPECT_EQ(next, c.heard.size()) << "missing: " << (next < c.heard.size() ? c.heard[next] : "") << "\n"
                                        << r.out;
        std::filesystem::copy_file(sSample->file("sample/system/editor.sav"), mTemp.file("data/system/editor.sav"),
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

// An aircraft file that is not there, or is none, is told naming the file;
// the run fails and the editor's world stays where it was.
TEST_F(ZaveditFlight, AMissingOrDamagedAircraftFailsTheRunNamingItsFile)
{
    mTemp.write("data/World/broken.svh", "this is no vehicle\n");
    struct Case {
        const char* setting;
        const char* told;
    };
    const Case cases[] = {
        {"world\\none.svh", "Cannot fly: world\\none.svh is missing"},
        {"world\\broken.svh", "Cannot fly: world\\broken.svh is damaged"},
        {"elsewhere\\sample.svh", "Cannot fly: elsewhere\\sample.svh is not in the world folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        SetAircraft(c.setting);
        const ProgramResult r = Fly({"/fly", "/frames:5"});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find(c.told), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("altitude:"), std::string::npos) << r.out;
        EXPECT_FALSE(KeptWorldLeft());
        std::filesystem::copy_file(sSample->file("sample/system/zav.ini"), mTemp.file("data/system/zav.ini"),
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

// The sample's two airplanes: its own flies with nothing told; the AI
// traffic's, which carries only the figures the computer flies it by, is
// refused at the start in one line naming it, never a failed check a frame.
TEST_F(ZaveditFlight, EachOfTheSamplesAirplanesFliesOrIsRefusedOnceAtTheStart)
{
    struct Case {
        const char* setting;
        int exitCode;
        const char* told;
    };
    const Case cases[] = {
        {"world\\sample.svh", 0, ""},
        {"world\\aiplane.air", 1, "Cannot fly: world\\aiplane.air has no wings: it is an airplane only the AI traffic flies\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        SetAircraft(c.setting);
        const ProgramResult r = Fly({"/fly", "/frames:300"});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        // The first line of stderr is the whole of what was told; the headless
        // error box repeats it once.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.told) << r.err;
        EXPECT_EQ(r.err.find("Assertion failed"), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("altitude:") != std::string::npos, c.exitCode == 0) << r.out;
        EXPECT_FALSE(KeptWorldLeft());
        std::filesystem::copy_file(sSample->file("sample/system/zav.ini"), mTemp.file("data/system/zav.ini"),
                                   std::filesystem::copy_options::overwrite_existing);
    }
}

// The traffic weather's scattered layer at 3,000 ft, flown under, over and
// seen from the ground: the view above the panel has the sky blue or the
// clouds grey-white at its top (where the clouds stand is the program's own
// random choice), the ground below, and neither a saturated red sheet (the far
// terrain in the last flat colour drawn) nor a black ground (the terrain drawn
// from a cloud's place instead of the camera's).
TEST_F(ZaveditFlight, TheCloudLayerTheSkyAndTheGroundShowInTheirColours)
{
    struct Case {
        const char* fly;
        const char* frames;
    };
    const Case cases[] = {
        {"/fly", "/frames:60"},
        {"/fly:2500", "/frames:5"},
        {"/fly:3500", "/frames:5"},
    };
    // The 3-D view of the sample's cockpit: the rows above its panel.
    constexpr int kViewRows = 250;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fly);
        const ProgramResult r = Fly({c.fly, c.frames, "/shot:view.tga"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const golden::SImage frame = golden::tgaImage(mTemp.read("data/view.tga"));
        ASSERT_EQ(frame.width, 640);
        ASSERT_GE(frame.height, kViewRows);
        size_t red = 0, black = 0, ground = 0, skyTop = 0;
        for (int y = 0; y < kViewRows; ++y)
            for (int x = 0; x < frame.width; ++x) {
                const size_t at = (static_cast<size_t>(y) * frame.width + x) * 3;
                const int cr = frame.rgb[at], cg = frame.rgb[at + 1], cb = frame.rgb[at + 2];
                red += cr >= 64 && cg * 2 < cr && cb * 2 < cr;
                black += cr + cg + cb < 40;
                ground += cg > cr && cg > cb;
                if (y < kViewRows / 4) skyTop += cb >= cr;
            }
        const double pixels = 640.0 * kViewRows;
        EXPECT_LT(red / pixels, 0.005);
        EXPECT_LT(black / pixels, 0.05);
        EXPECT_GT(ground / pixels, 0.03);
        EXPECT_GT(skyTop / (pixels / 4), 0.75);
    }
}

}  // namespace
