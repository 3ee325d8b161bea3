// The magnetic variation against the World Magnetic Model 2020's published
// test values, with the coefficient file as DATA\MAGVAR.DAT.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/geodesy/magnetic_variation.h"
#include "foundation/geodesy/position.h"
#include "foundation/errors/app_hooks.h"
#include "foundation/errors/vrk_exception.h"
#include "keg_test_util.h"

namespace {

// Used after the fixture has changed the working folder, so a relative ZAV_TEST_DATA_DIR would be
// looked up inside the scratch folder.
const std::string kWmmFolder = std::string(ZAV_TEST_DATA_DIR) + "/wmm/";

struct SWmmCase {
    float year, heightKm, latitude, longitude;
    float declination, inclination, totalIntensity;
    float declinationRate;  // degrees per year
};

// Reads one case per line and passes over blank lines and those starting with '#'. A line with
// fewer than twelve numbers is dropped without a message, which is why the test that uses all
// cases first checks that there are 50.
std::vector<SWmmCase> readTestValues()
{
    std::vector<SWmmCase> cases;
    std::ifstream in(kWmmFolder + "WMM2020_TEST_VALUES.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        SWmmCase c {};
        // Read only to step over the four columns between the inclination and the total intensity.
        float h, x, y, z;
        fields >> c.year >> c.heightKm >> c.latitude >> c.longitude >> c.declination >> c.inclination >> h >> x
            >> y >> z >> c.totalIntensity >> c.declinationRate;
        if (fields) cases.push_back(c);
    }
    return cases;
}

struct SResult {
    float declination = 0, inclination = 0, totalIntensity = 0, gridVariation = 0;
};

// Evaluates the model already in memory: the first argument is 1 here and 0 in load(), which reads
// the coefficient file instead. Heights are in kilometres, angles in degrees and the date is a
// decimal year.
SResult evaluateAt(float heightKm, float latitude, float longitude, float year)
{
    SResult r;
    evaluateGeomagneticModel(1, 12, heightKm, latitude, longitude, year, r.declination, r.inclination,
        r.totalIntensity, r.gridVariation);
    return r;
}

void load()
{
    float unused = 0;
    evaluateGeomagneticModel(0, 12, 0, 0, 0, 0, unused, unused, unused, unused);
}

// Gives the message of a failed load, or an empty text when it succeeds. Other exception types
// pass through and fail the test.
std::string loadError()
{
    try {
        load();
    } catch (const VRK_WinException& e) {
        return e.getMessage();
    }
    return "";
}

// The date that testTime hands out. The hook reads it at each call, so a test can move the date
// after installing the hook.
CVRKTime gTestTime;
CVRKTime testTime()
{
    return gTestTime;
}

// Gives each test a good coefficient file in its own folder and a freshly loaded model. The model
// lives outside the fixture and outlasts a test, so SetUp has to load it again to replace whatever
// the test before left behind.
class MagneticVariation : public kegtest::ScratchFolder {
protected:
    void SetUp() override
    {
        ScratchFolder::SetUp();
        mCoefficients = kegtest::readFile(kWmmFolder + "WMM2020.COF");
        // readFile gives an empty text when the file cannot be opened, so a missing data file is
        // caught here.
        ASSERT_FALSE(mCoefficients.empty());
        kegtest::writeFile("DATA/MAGVAR.DAT", mCoefficients);
        load();
    }
    void TearDown() override
    {
        // Takes testTime out again, so that the next test does not inherit this one's date.
        setSimulationTimeHook(nullptr);
        ScratchFolder::TearDown();
    }

    // The coefficient file with one line replaced.
    std::string withLine(const std::string& from, const std::string& to) const
    {
        // Works on a copy, so each call starts from the good file. The searched line must match
        // the file's spacing exactly; if it is not found, replace throws std::out_of_range.
        std::string text = mCoefficients;
        size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos);
        return text.replace(at, from.size(), to);
    }

    std::string mCoefficients;
};

TEST_F(MagneticVariation, AgreesWithThePublishedTestValues)
{
    const std::vector<SWmmCase> cases = readTestValues();
    ASSERT_EQ(cases.size(), 50u);
    for (const SWmmCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << " " << c.heightKm << " km " << c.latitude << " "
                                        << c.longitude);
        SResult r = evaluateAt(c.heightKm, c.latitude, c.longitude, c.year);
        // The table gives angles to 0.01 degree and intensities to 0.1 nT;
        // the evaluation runs in single precision.
        EXPECT_NEAR(r.declination, c.declination, 0.011);
        EXPECT_NEAR(r.inclination, c.inclination, 0.011);
        EXPECT_NEAR(r.totalIntensity, c.totalIntensity, 1.0);
        // The coefficients move with their yearly rates: the declination's
        // published yearly change (to 0.1 degree).
        SResult later = evaluateAt(c.heightKm, c.latitude, c.longitude, c.year + 0.1f);
        // The change over a tenth of a year, divided by 0.1, is the yearly rate. Rounding the
        // published rate to 0.1 accounts for up to 0.05 of the tolerance.
        EXPECT_NEAR((later.declination - r.declination) / 0.1f, c.declinationRate, 0.06);
    }
}

TEST_F(MagneticVariation, RepeatedAndInterleavedCallsAgree)
{
    // The model keeps the last place, longitude and date: each must be
    // recomputed when it changes, whatever the order of the calls.
    const std::vector<SWmmCase> cases = readTestValues();
    std::vector<float> first;
    for (const SWmmCase& c : cases) first.push_back(evaluateAt(c.heightKm, c.latitude, c.longitude, c.year).declination);
    // Goes back through the cases, so each one follows a different neighbour than in the first
    // pass. The second of the two equal calls finds place and date unchanged, and both must match
    // the first pass exactly.
    for (size_t i = cases.size(); i-- > 0;) {
        const SWmmCase& c = cases[i];
        EXPECT_EQ(evaluateAt(c.heightKm, c.latitude, c.longitude, c.year).declination, first[i]);
        EXPECT_EQ(evaluateAt(c.heightKm, c.latitude, c.longitude, c.year).declination, first[i]);
    }
}

TEST_F(MagneticVariation, PositionUsesTheSimulationDate)
{
    // Row: 2020.0, 28 km, 89 N, 121 W, declination -112.41. The engine's
    // date 1 January 2020 is the decimal year 2020 + 1/365.
    gTestTime.SetDate(1, 1, 2020);
    setSimulationTimeHook(testTime);
    // A position takes arc seconds and feet: 1296000 is the full circle, 360 * 3600, so 121 W is
    // stored as 239 degrees east, and 28000 m is divided by 0.3048.
    SPosition place(89 * 3600.0, 1296000.0 - 121 * 3600.0, 28000.0 / 0.3048);
    EXPECT_NEAR(place.GetMagneticVariation(), -112.41, 0.02);
    EXPECT_FLOAT_EQ(static_cast<float>(computeMagneticVariation(place)),
        evaluateAt(28.0f, 89.0f, -121.0f, 2020.0f + 1.0f / 365.0f).declination);

    // Row: 2020.5, 6 km, 36 S, 137 W, declination 20.16; 2 July is day 184
    // of 2020, the decimal year 2020.504.
    SPosition south(-36 * 3600.0, 1296000.0 - 137 * 3600.0, 6000.0 / 0.3048);
    // The month comes first. The hook is still installed and now gives this date.
    gTestTime.SetDate(7, 2, 2020);
    EXPECT_NEAR(south.GetMagneticVariation(), 20.16, 0.02);
}

TEST_F(MagneticVariation, LongitudeZeroIsEvaluatedAsMinus360)
{
    gTestTime.SetDate(3, 1, 2021);
    setSimulationTimeHook(testTime);
    // 1 March 2021 is day 31 + 28 + 1 = 60, so the year is about 2021.164.
    const float year = 2021.0f + static_cast<float>(gTestTime.GetDayOfYear()) / 365.0f;
    SPosition greenwich(51.5 * 3600.0, 0.0, 0.0);
    const double atZero = evaluateAt(0.0f, 51.5f, 0.0f, year).declination;
    EXPECT_NEAR(greenwich.GetMagneticVariation(), atZero, 1e-3);
    // Both longitudes are the same meridian, but single precision gives slightly different
    // results. The looser check above accepts either; this one holds only if the position passes
    // -360.
    EXPECT_FLOAT_EQ(static_cast<float>(greenwich.GetMagneticVariation()),
        evaluateAt(0.0f, 51.5f, -360.0f, year).declination);
}

TEST_F(MagneticVariation, KeepsTheLoadedModel)
{
    const float before = evaluateAt(0, 40, -100, 2021).declination;
    // With the file gone, an equal result can only come from the model in memory.
    std::filesystem::remove("DATA/MAGVAR.DAT");
    SPosition place(40 * 3600.0, 1296000.0 - 100 * 3600.0, 0.0);
    EXPECT_NO_THROW(place.GetMagneticVariation());
    EXPECT_EQ(evaluateAt(0, 40, -100, 2021).declination, before);
}

TEST_F(MagneticVariation, StopsAtTheFirst9999Line)
{
    // Either added line would show if it were read: the first is no coefficient line and would
    // raise, the second would replace the coefficient of degree 1, order 0.
    kegtest::writeFile("DATA/MAGVAR.DAT", mCoefficients + "this line is not read\n 1 0 1 2 3 4\n");
    const float before = evaluateAt(0, 40, -100, 2021).declination;
    EXPECT_EQ(loadError(), "");
    EXPECT_EQ(evaluateAt(0, 40, -100, 2021).declination, before);

    // Without its terminating lines the file is cut short.
    std::string cut = mCoefficients.substr(0, mCoefficients.find("9999"));
    kegtest::writeFile("DATA/MAGVAR.DAT", cut);
    EXPECT_NE(loadError().find("without a 9999 line"), std::string::npos) << loadError();
}

TEST_F(MagneticVariation, SkipsCoefficientsItDoesNotStore)
{
    // A file of a higher degree loads cut at degree 12, and an order above
    // its degree is not stored: neither changes the result.
    const float before = evaluateAt(0, 40, -100, 2021).declination;
    // The line is put back together with an extra one after it, so the real coefficient stays and
    // only the extra line could change the result.
    const std::string line = "  2  1    2982.0   -2991.6       -7.1      -30.2";
    for (const char* extra : { " 13  1   -2991.6   -2777.1       -7.0      -12.1",
             " 13 13   -2991.6   -2777.1       -7.0      -12.1",
             "  2  3   -2991.6   -2777.1       -7.0      -12.1" }) {
        SCOPED_TRACE(extra);
        kegtest::writeFile("DATA/MAGVAR.DAT", withLine(line, line + "\n" + extra));
        EXPECT_EQ(loadError(), "");
        EXPECT_EQ(evaluateAt(0, 40, -100, 2021).declination, before);
    }
}

TEST_F(MagneticVariation, RejectsBadFiles)
{
    const float before = evaluateAt(0, 40, -100, 2021).declination;
    const std::string line = "  2  1    2982.0   -2991.6       -7.1      -30.2";
    struct Case {
        std::string replacement;
        const char* expected;
    } cases[] = {
        { "  2 -1   -2991.6   -2777.1       -7.0      -12.1", "line 5: negative order" },
        { "  2  1    2982.0   -2991.6       -7.1", "line 5: not a coefficient line" },
        { "", "line 5: not a coefficient line" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.replacement);
        kegtest::writeFile("DATA/MAGVAR.DAT", withLine(line, c.replacement));
        EXPECT_NE(loadError().find(c.expected), std::string::npos) << loadError();
        // A failed load leaves the model as it was.
        EXPECT_EQ(evaluateAt(0, 40, -100, 2021).declination, before);
    }
    kegtest::writeFile("DATA/MAGVAR.DAT", "");
    EXPECT_NE(loadError().find("empty"), std::string::npos);
}

TEST_F(MagneticVariation, MissingFileRaises)
{
    // SetUp has already loaded a model, but an explicit load opens the file again and so must
    // raise.
    std::filesystem::remove("DATA/MAGVAR.DAT");
    try {
        load();
        FAIL() << "no exception";
    } catch (const VRK_WinException& e) {
        EXPECT_STREQ(e.getMessage(), "Magnetic model - Cannot open DATA\\MAGVAR.DAT");
        EXPECT_STREQ(e.getUserMessageText(), gMsgFileReadError);
    }
}

TEST_F(MagneticVariation, AModelThatCannotBeLoadedIsReportedOnceAndGivesNoVariation)
{
    struct Case {
        const char* name;
        bool present;
        std::string text;
        const char* message;
    } cases[] = {
        { "missing", false, "", "Magnetic model - Cannot open DATA\\MAGVAR.DAT" },
        { "unreadable", true, "2020.0 WMM-2020\n  1  0  oops\n", "Magnetic model - DATA\\MAGVAR.DAT line 2: not a coefficient line" },
    };
    std::vector<std::string> reports;
    // The hook keeps a reference to the local list, so it has to be removed before the test
    // returns.
    setWinExceptionReportHook([&reports](VRK_WinException& e) { reports.push_back(e.getMessage()); });
    SPosition place(40 * 3600.0, 1296000.0 - 100 * 3600.0, 0.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reports.clear();
        std::filesystem::remove("DATA/MAGVAR.DAT");
        if (c.present) kegtest::writeFile("DATA/MAGVAR.DAT", c.text);
        // Drops the model in memory, so the next lookup has to try the file. The two lookups that
        // follow both give 0 but add only one report between them.
        forgetGeomagneticModel();
        EXPECT_EQ(place.GetMagneticVariation(), 0.0);
        EXPECT_EQ(computeMagneticVariation(place), 0.0);
        EXPECT_EQ(reports, std::vector<std::string>{ c.message });

        // A good file loaded later gives the model's variation again.
        kegtest::writeFile("DATA/MAGVAR.DAT", mCoefficients);
        // Loading explicitly ends the failed state; the lookup after it gives a real variation and
        // adds no report.
        load();
        EXPECT_NE(place.GetMagneticVariation(), 0.0);
        EXPECT_EQ(reports.size(), 1u);
    }
    setWinExceptionReportHook({});
}

TEST_F(MagneticVariation, GridVariationNearThePoles)
{
    // Near the north pole the grid variation is the declination minus the longitude, here + 121;
    // near the south pole it is the declination plus the longitude, here - 8. At 43 degrees north
    // there is none, which -999 marks.
    SResult north = evaluateAt(28, 89, -121, 2020);
    EXPECT_NEAR(north.gridVariation, north.declination + 121.0f, 1e-3);
    SResult south = evaluateAt(39, -59, -8, 2020);
    EXPECT_NEAR(south.gridVariation, south.declination - 8.0f, 1e-3);
    EXPECT_EQ(evaluateAt(65, 43, 93, 2020).gridVariation, -999.0f);
}

}  // namespace
