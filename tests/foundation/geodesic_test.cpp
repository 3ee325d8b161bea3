// Great-circle distances, courses and destinations checked against geod (from
// Debian's proj-bin) run on a sphere of the engine's earth radius. geod is a
// required test tool: without it these tests fail.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "foundation/geodesy/position.h"
#include "foundation/math/units.h"
#include "engine_pi.h"

namespace {

using geodesy_test::kEnginePi;

// Runs geod with the given options on the input lines and returns the numbers
// of each output line; an empty result when geod could not be run.
std::vector<std::vector<double>> runGeod(const std::string& options, const std::vector<std::string>& lines) {
  char inputPath[] = "/tmp/zav_geod_XXXXXX";
  const int fd = mkstemp(inputPath);
  if (fd < 0) return {};
  std::string input;
  for (const std::string& line : lines) input += line + "\n";
  const bool written = write(fd, input.data(), input.size()) == static_cast<ssize_t>(input.size());
  close(fd);
  std::vector<std::vector<double>> rows;
  if (written) {
    char radius[64];
    std::snprintf(radius, sizeof radius, "%.10f", kEarthRadiusFeet * kMetresPerFoot);
    const std::string command = std::string("geod +a=") + radius + " +b=" + radius +
                                " +units=m -f %.12f -F %.6f " + options + " < " + inputPath;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[512];
      while (std::fgets(buffer, sizeof buffer, pipe)) {
        std::istringstream fields(buffer);
        std::vector<double> row;
        double v;
        while (fields >> v) row.push_back(v);
        rows.push_back(row);
      }
      if (pclose(pipe) != 0) rows.clear();
    }
  }
  unlink(inputPath);
  return rows;
}

std::string degreesText(double a, double b, double c, double d) {
  char text[160];
  std::snprintf(text, sizeof text, "%.12f %.12f %.12f %.12f", a, b, c, d);
  return text;
}

SPosition fromDegrees(double latitude, double longitude) {
  return SPosition(latitude * 3600.0, longitude * 3600.0, 0.0);
}

// Difference of two angles in radians, taken the short way round.
double angleDifference(double a, double b) {
  double d = std::fmod(a - b, 2 * kEnginePi);
  if (d > kEnginePi) d -= 2 * kEnginePi;
  if (d < -kEnginePi) d += 2 * kEnginePi;
  return d;
}

struct SPair {
  double lat1, lon1, lat2, lon2;
  // The course comes from an arc cosine, which magnifies rounding where its
  // argument nears 1 (courses along a meridian); next to a pole the cosine of
  // the latitude in its divisor magnifies it again.
  double courseTolerance = 1e-7;
};

const SPair kPairs[] = {
    {0, 0, 0, 1},                  // one degree along the equator
    {0, 0, 1, 0},                  // due north
    {0, 0, -1, 0},                 // due south
    {51.4775, -0.4614, 40.6398, -73.7789},
    {40.6398, -73.7789, 51.4775, -0.4614},
    {-33.9461, 151.1772, 37.6189, -122.375},  // across the Pacific and the date line
    {10, 179.5, -10, -179.5},      // across the date line
    {-5, -179.9, 5, 179.9},        // across the date line westward
    {0, 179.9, 0, -179.9},         // along the equator over the date line
    {60, 170, 65, -160},
    {45, 0, 90, 0},                // to the north pole
    {-45, 30, -90, 0},             // to the south pole
    {89.9, 10, -30, -170, 2e-6},   // from near the pole, over it
    {89.999, 0, 89.999, 90},       // around the pole
    {-89.5, 45, -89.5, -135},      // across the south pole
    {80, 0, 80, 180},              // over the pole between opposite meridians
    {0, 0, 0.5, 179.5},            // nearly antipodal
    {30, 45, -29.9, -134.8},       // nearly antipodal, off the equator
    {12.3456, 78.9, 12.3457, 78.9001},  // a few metres
    {-70, -60, 70, 120.5},
};

TEST(Geodesic, DistancesAndCoursesAgreeWithGeod) {
  std::vector<std::string> lines;
  for (const SPair& p : kPairs) lines.push_back(degreesText(p.lat1, p.lon1, p.lat2, p.lon2));
  const auto rows = runGeod("-I", lines);
  ASSERT_EQ(rows.size(), lines.size())
      << "geod (Debian package proj-bin) must be installed to check great-circle distances";
  for (size_t i = 0; i < rows.size(); ++i) {
    const SPair& p = kPairs[i];
    ASSERT_EQ(rows[i].size(), 3u) << lines[i];
    const SPosition a = fromDegrees(p.lat1, p.lon1), b = fromDegrees(p.lat2, p.lon2);
    const double geodFeet = rows[i][2] / kMetresPerFoot;
    EXPECT_NEAR(a.DistanceTo(b), geodFeet, 1e-4 + geodFeet * 1e-12) << lines[i];
    const double geodCourse = rows[i][0] * kEnginePi / 180.0;
    const double course = a.BearingTo(b);
    EXPECT_GE(course, 0.0) << lines[i];
    EXPECT_LE(course, 2 * kEnginePi) << lines[i];
    EXPECT_NEAR(angleDifference(course, geodCourse), 0.0, p.courseTolerance) << lines[i];
    // PolarVectorTo shares the course.
    EXPECT_NEAR(angleDifference(a.PolarVectorTo(b).heading, geodCourse), 0.0, p.courseTolerance)
        << lines[i];
  }
}

struct SMove {
  double lat, lon, courseDegrees, distanceFeet;
};

const SMove kMoves[] = {
    {0, 0, 90, 364560.0},
    {51.4775, -0.4614, 288, 11000000.0},
    {-33.9, 151.2, 60, 38000000.0},   // beyond a quarter of the earth
    {10, 179.5, 135, 2000000.0},      // over the date line
    {60, 179, 45, 6561679.79},
    {85, 0, 60, 3937007.87},          // passes the pole's side: over 90 degrees of longitude
    {88, 30, 100, 1968503.94},
    {-87, -170, -80, 2952755.91},
    {80, 0, 90, 1640419.95},
    {45, 10, 0, 16404199.5},          // due north, over the pole
    {-20, -40, 200, 50000000.0},
};

TEST(Geodesic, DestinationsAgreeWithGeod) {
  std::vector<std::string> lines;
  for (const SMove& m : kMoves)
    lines.push_back(degreesText(m.lat, m.lon, m.courseDegrees, m.distanceFeet * kMetresPerFoot));
  const auto rows = runGeod("", lines);
  ASSERT_EQ(rows.size(), lines.size())
      << "geod (Debian package proj-bin) must be installed to check great-circle destinations";
  for (size_t i = 0; i < rows.size(); ++i) {
    const SMove& m = kMoves[i];
    ASSERT_EQ(rows[i].size(), 3u) << lines[i];
    SPosition p;
    p.SetFromRangeBearing(fromDegrees(m.lat, m.lon), m.distanceFeet, m.courseDegrees * kEnginePi / 180.0);
    EXPECT_NEAR(p.latitude / 3600.0, rows[i][0], 1e-8) << lines[i];
    const double lonDifference =
        angleDifference(p.longitude.value() / 3600.0 * kEnginePi / 180.0, rows[i][1] * kEnginePi / 180.0);
    EXPECT_NEAR(lonDifference * std::cos(rows[i][0] * kEnginePi / 180.0), 0.0, 1e-9) << lines[i];
  }
}

}  // namespace
