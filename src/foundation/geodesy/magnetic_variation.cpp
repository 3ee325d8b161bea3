#include "foundation/geodesy/magnetic_variation.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/archives/keg_manager.h"
#include "foundation/errors/app_hooks.h"
#include "foundation/geodesy/position.h"
#include "foundation/errors/vrk_exception.h"

namespace {

constexpr int kMaxDegree = 12;
constexpr int kSize = kMaxDegree + 1;
constexpr const char* kModelFolder = "DATA";
constexpr const char* kFileName = "MAGVAR.DAT";
// Marks the model's cached inputs as never used.
constexpr float kNoInput = -1000.0f;

// Mean earth radius and the WGS-84 ellipsoid, km, in single precision as the
// published evaluation keeps them.
constexpr float kEarthRadius = 6371.2f;
constexpr float kSemiMajor = 6378.137f;
constexpr float kSemiMinor = 6356.7523142f;

struct SGeomagneticModel {
    bool loaded = false;
    int maxDegree = kMaxDegree;
    float epoch = 0.0f;
    // Gauss coefficients: g(n, m) at [m][n], h(n, m) at [n][m - 1]; scaled by
    // the Schmidt quasi-normal factors once loaded. rate: their yearly change;
    // timed: the coefficients at the date of the last evaluation.
    float coef[kSize][kSize] = {};
    float rate[kSize][kSize] = {};
    float timed[kSize][kSize] = {};
    // Recursion constants k(n, m) at [m][n], and the factors n + 1 and n.
    float k[kSize][kSize] = {};
    float fn[kSize] = {};
    float fm[kSize] = {};
    // Associated Legendre functions at [n][m] and their derivatives at [m][n],
    // and the pole recursion; sines and cosines of m times the longitude.
    float p[kSize][kSize] = {};
    float dp[kSize][kSize] = {};
    float pp[kSize] = {};
    float sp[kSize] = {};
    float cp[kSize] = {};
    // Geocentric terms of the last latitude and altitude.
    float ct = 0.0f, st = 0.0f, r = 0.0f, ca = 0.0f, sa = 0.0f;
    // The last evaluation's inputs.
    float oldTime = kNoInput, oldAltitude = kNoInput, oldLatitude = kNoInput, oldLongitude = kNoInput;
};

SGeomagneticModel gModel;
// Set when the simulation's first use could not load the model: that failure
// was reported, and the variation is 0 until a load succeeds.
bool gModelUnavailable = false;

CVRKTime computerTime()
{
    CVRKTime now;
    now.SetToNow();
    return now;
}

SimulationTimeHook gSimulationTime = computerTime;

[[noreturn]] void raiseBadFile(int lineNumber, const char* problem)
{
    VRK_RAISE_F(gMsgInternalError, "Magnetic model - %s\\%s line %d: %s", kModelFolder, kFileName, lineNumber,
        problem);
}

// The whole of DATA\MAGVAR.DAT as the archive layer has it.
std::string readCoefficientFile()
{
    FILE* file = kegOpen(kModelFolder, kFileName, "rb");
    if (file == nullptr)
        VRK_RAISE_F(gMsgFileReadError, "Magnetic model - Cannot open %s\\%s", kModelFolder, kFileName);
    // Read no further than the member's end: an archive handle goes on into
    // the next member.
    int32_t size = kegGetFileSize(kModelFolder, kFileName);
    std::string bytes(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), file);
    bytes.resize(got);
    kegClose(file);
    return bytes;
}

// Reads the coefficients into a fresh model and derives its constants; the
// running model is replaced only when the whole file was good.
void loadModel(int maxDegree)
{
    const std::string text = readCoefficientFile();
    SGeomagneticModel model;
    model.maxDegree = maxDegree < 1 ? 1 : (maxDegree > kMaxDegree ? kMaxDegree : maxDegree);

    size_t at = 0;
    int lineNumber = 0;
    bool ended = false;
    while (at < text.size() && !ended) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        if (lineNumber == 1) {
            char name[80] = {};
            if (std::sscanf(line.c_str(), "%f%79s", &model.epoch, name) < 1)
                raiseBadFile(lineNumber, "no model epoch");
            continue;
        }
        if (std::strncmp(line.c_str(), "9999", 4) == 0) {
            ended = true;
            break;
        }
        int n = 0, m = 0;
        float g = 0, h = 0, gRate = 0, hRate = 0;
        if (std::sscanf(line.c_str(), "%d%d%f%f%f%f", &n, &m, &g, &h, &gRate, &hRate) != 6)
            raiseBadFile(lineNumber, "not a coefficient line");
        if (m < 0) raiseBadFile(lineNumber, "negative order");
        // Only orders up to the degree are stored, and a file that goes
        // beyond degree 12 is cut there.
        if (m > n || n > kMaxDegree) continue;
        model.coef[m][n] = g;
        model.rate[m][n] = gRate;
        if (m != 0) {
            model.coef[n][m - 1] = h;
            model.rate[n][m - 1] = hRate;
        }
    }
    if (lineNumber == 0) raiseBadFile(1, "the file is empty");
    if (!ended) raiseBadFile(lineNumber, "the coefficients end without a 9999 line");

    // Schmidt quasi-normalisation: snorm(n, m) at [m][n], built up from
    // snorm(0, 0) = 1 along n and then along m.
    float snorm[kSize][kSize] = {};
    snorm[0][0] = 1.0f;
    model.fm[0] = 0.0f;
    for (int n = 1; n <= model.maxDegree; ++n) {
        snorm[0][n] = snorm[0][n - 1] * static_cast<float>(2 * n - 1) / static_cast<float>(n);
        int j = 2;
        for (int m = 0; m <= n; ++m) {
            model.k[m][n] = static_cast<float>((n - 1) * (n - 1) - m * m) /
                static_cast<float>((2 * n - 1) * (2 * n - 3));
            if (m > 0) {
                float flnmj = static_cast<float>((n - m + 1) * j) / static_cast<float>(n + m);
                snorm[m][n] = snorm[m - 1][n] * std::sqrt(flnmj);
                j = 1;
                model.coef[n][m - 1] *= snorm[m][n];
                model.rate[n][m - 1] *= snorm[m][n];
            }
            model.coef[m][n] *= snorm[m][n];
            model.rate[m][n] *= snorm[m][n];
        }
        model.fn[n] = static_cast<float>(n + 1);
        model.fm[n] = static_cast<float>(n);
    }
    model.k[1][1] = 0.0f;
    model.p[0][0] = 1.0f;
    model.pp[0] = 1.0f;
    model.cp[0] = 1.0f;
    model.sp[0] = 0.0f;
    model.loaded = true;
    gModel = model;
    gModelUnavailable = false;
}

void evaluate(float altitude, float latitude, float longitude, float time, float& declination,
    float& inclination, float& totalIntensity, float& gridVariation)
{
    SGeomagneticModel& g = gModel;
    const float a2 = kSemiMajor * kSemiMajor;
    const float b2 = kSemiMinor * kSemiMinor;
    const float c2 = a2 - b2;
    const float a4 = a2 * a2;
    const float b4 = b2 * b2;
    const float c4 = a4 - b4;
    const float dtr = static_cast<float>(3.14159265359 / 180.0);

    const float dt = time - g.epoch;
    const float rlon = longitude * dtr;
    const float rlat = latitude * dtr;
    const float srlon = std::sin(rlon);
    const float srlat = std::sin(rlat);
    const float crlon = std::cos(rlon);
    const float crlat = std::cos(rlat);
    const float srlat2 = srlat * srlat;
    const float crlat2 = crlat * crlat;
    g.sp[1] = srlon;
    g.cp[1] = crlon;

    // Geodetic latitude and altitude to geocentric colatitude and radius.
    const bool placeChanged = altitude != g.oldAltitude || latitude != g.oldLatitude;
    if (placeChanged) {
        float q = std::sqrt(a2 - c2 * srlat2);
        float q1 = altitude * q;
        float q2 = ((q1 + a2) / (q1 + b2)) * ((q1 + a2) / (q1 + b2));
        g.ct = srlat / std::sqrt(q2 * crlat2 + srlat2);
        g.st = std::sqrt(1.0f - g.ct * g.ct);
        float r2 = altitude * altitude + 2.0f * q1 + (a4 - c4 * srlat2) / (q * q);
        g.r = std::sqrt(r2);
        float d = std::sqrt(a2 * crlat2 + b2 * srlat2);
        g.ca = (altitude + d) / g.r;
        g.sa = c2 * crlat * srlat / (g.r * d);
    }
    if (longitude != g.oldLongitude) {
        for (int m = 2; m <= g.maxDegree; ++m) {
            g.sp[m] = g.sp[1] * g.cp[m - 1] + g.cp[1] * g.sp[m - 1];
            g.cp[m] = g.cp[1] * g.cp[m - 1] - g.sp[1] * g.sp[m - 1];
        }
    }
    const bool timeChanged = time != g.oldTime;

    const float aor = kEarthRadius / g.r;
    float ar = aor * aor;
    float br = 0.0f, bt = 0.0f, bp = 0.0f, bpp = 0.0f;
    for (int n = 1; n <= g.maxDegree; ++n) {
        ar *= aor;
        for (int m = 0; m <= n; ++m) {
            // Unnormalised associated Legendre functions and their derivatives
            // by recursion.
            if (placeChanged) {
                if (n == m) {
                    g.p[n][m] = g.st * g.p[n - 1][m - 1];
                    g.dp[m][n] = g.st * g.dp[m - 1][n - 1] + g.ct * g.p[n - 1][m - 1];
                } else if (n == 1 && m == 0) {
                    g.p[n][m] = g.ct * g.p[n - 1][m];
                    g.dp[m][n] = g.ct * g.dp[m][n - 1] - g.st * g.p[n - 1][m];
                } else if (n > 1) {
                    if (m > n - 2) {
                        g.p[n - 2][m] = 0.0f;
                        g.dp[m][n - 2] = 0.0f;
                    }
                    g.p[n][m] = g.ct * g.p[n - 1][m] - g.k[m][n] * g.p[n - 2][m];
                    g.dp[m][n] = g.ct * g.dp[m][n - 1] - g.st * g.p[n - 1][m] - g.k[m][n] * g.dp[m][n - 2];
                }
            }
            // The coefficients at the date.
            if (timeChanged) {
                g.timed[m][n] = g.coef[m][n] + dt * g.rate[m][n];
                if (m != 0) g.timed[n][m - 1] = g.coef[n][m - 1] + dt * g.rate[n][m - 1];
            }
            // The terms of the spherical-harmonic expansions.
            const float par = ar * g.p[n][m];
            float temp1, temp2;
            if (m == 0) {
                temp1 = g.timed[m][n] * g.cp[m];
                temp2 = g.timed[m][n] * g.sp[m];
            } else {
                temp1 = g.timed[m][n] * g.cp[m] + g.timed[n][m - 1] * g.sp[m];
                temp2 = g.timed[m][n] * g.sp[m] - g.timed[n][m - 1] * g.cp[m];
            }
            bt -= ar * temp1 * g.dp[m][n];
            bp += g.fm[m] * temp2 * par;
            br += g.fn[n] * temp1 * par;
            // At a geographic pole the longitude component has its own
            // recursion.
            if (g.st == 0.0f && m == 1) {
                g.pp[n] = n == 1 ? g.pp[n - 1] : g.ct * g.pp[n - 1] - g.k[m][n] * g.pp[n - 2];
                bpp += g.fm[m] * temp2 * ar * g.pp[n];
            }
        }
    }
    bp = g.st == 0.0f ? bpp : bp / g.st;

    // Geocentric to geodetic: north x, east y, down z.
    const float bx = -bt * g.ca - br * g.sa;
    const float by = bp;
    const float bz = bt * g.sa - br * g.ca;
    const float bh = std::sqrt(bx * bx + by * by);
    totalIntensity = std::sqrt(bh * bh + bz * bz);
    declination = std::atan2(by, bx) / dtr;
    inclination = std::atan2(bz, bh) / dtr;

    // Grid variation near the poles.
    gridVariation = -999.0f;
    if (std::fabs(latitude) >= 55.0f) {
        if (latitude > 0.0f && longitude >= 0.0f) gridVariation = declination - longitude;
        if (latitude > 0.0f && longitude < 0.0f) gridVariation = declination + std::fabs(longitude);
        if (latitude < 0.0f && longitude >= 0.0f) gridVariation = declination + longitude;
        if (latitude < 0.0f && longitude < 0.0f) gridVariation = declination - std::fabs(longitude);
        if (gridVariation > 180.0f) gridVariation -= 360.0f;
        if (gridVariation < -180.0f) gridVariation += 360.0f;
    }

    g.oldTime = time;
    g.oldAltitude = altitude;
    g.oldLatitude = latitude;
    g.oldLongitude = longitude;
}

} // namespace

SimulationTimeHook setSimulationTimeHook(SimulationTimeHook hook)
{
    SimulationTimeHook previous = gSimulationTime;
    gSimulationTime = hook != nullptr ? hook : computerTime;
    return previous == computerTime ? nullptr : previous;
}

void evaluateGeomagneticModel(int entry, int maxDegree, float altitudeKm, float latitude,
    float longitude, float decimalYear, float& declination, float& inclination,
    float& totalIntensity, float& gridVariation)
{
    if (entry != 1) {
        loadModel(maxDegree);
        return;
    }
    // Evaluating needs the coefficients: an entry that comes first loads them.
    if (!gModel.loaded) loadModel(maxDegree);
    evaluate(altitudeKm, latitude, longitude, decimalYear, declination, inclination, totalIntensity,
        gridVariation);
}

double computeMagneticVariation(const SPosition& position)
{
    // East longitudes become angles below -180, west ones below 0: the same
    // meridians for the model.
    const float latitude = static_cast<float>(position.latitude / 3600.0);
    const float longitude = static_cast<float>(position.longitude.value() / 3600.0 - 360.0);
    const float altitude = static_cast<float>(position.altitude * 0.3048 / 1000.0);
    if (!gModel.loaded) {
        // Without its coefficients the simulation goes on with no variation
        // rather than refuse every vehicle it makes ready; the user hears of
        // it once, and later uses do not try the file again.
        if (gModelUnavailable) return 0.0;
        try {
            loadModel(kMaxDegree);
        } catch (VRK_WinException& failure) {
            gModelUnavailable = true;
            reportWinException(failure);
            return 0.0;
        }
    }

    const CVRKTime now = gSimulationTime();
    const float year = static_cast<float>(now.year) + static_cast<float>(now.GetDayOfYear()) / 365.0f;

    float declination = 0, inclination = 0, totalIntensity = 0, gridVariation = 0;
    evaluateGeomagneticModel(1, kMaxDegree, altitude, latitude, longitude, year, declination, inclination,
        totalIntensity, gridVariation);
    return declination;
}

void forgetGeomagneticModel()
{
    gModel = SGeomagneticModel();
    gModelUnavailable = false;
}

double SPosition::GetMagneticVariation() const
{
    return computeMagneticVariation(*this);
}
