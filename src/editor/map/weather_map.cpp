/*
 * Shows weather reports on the coastline map and handles the commands that load, save, filter and
 * display them. Two sources are used: the observations in gWeather supply the labels and arrows at
 * the stations, while mapWeather holds the weather worked out for the centre of the screen and
 * supplies the status lines and the centre arrow. Draw refreshes mapWeather and then draws the
 * overlays whose flags are set, but only over a region. Most commands need gWeather and do nothing
 * without it, though their words are still used up.
 */
#include "editor/map/weather_map.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "foundation/errors/vrk_exception.h"
#include "foundation/text/vrk_str.h"
#include "foundation/time/vrk_time.h"
#include "render/draw2d/console_font.h"
#include "render/images/color_tables.h"
#include "render/video/frame_buffer.h"
#include "sky/weather/object_weather_data.h"
#include "sky/weather/weather.h"
#include "sky/weather/weather_station_database.h"

namespace {

constexpr const char* kStationList = "nsd_cccc.txt";
constexpr const char* kStationKeys = "wthrkey.bin";
constexpr const char* kStationEntries = "wthrdb.bin";
constexpr const char* kReportFile = "nwsmetar.txt";
constexpr float kMapWindPeriod = 6.0f;
constexpr uint32_t kStationLineColour = 255;
constexpr uint32_t kRangeColour = 253;
constexpr int kValueColour = 255;
constexpr double kLeastLineWeight = 0.1;
// Arrow length: a tenth of the speed (knots) times 259,000 ft.
constexpr double kArrowFeetPerKnot = 259000.0 / 10.0;
// At 25,900 feet per knot this hides the centre arrow for winds below about 0.19 knots.
constexpr double kLeastCentreArrow = 5000.0;
// Equal to 300 statute miles.
constexpr double kRangeRadius = 1584000.0;  // feet, the reach of an observation
constexpr double kDegreesToRadians = 3.14159265358979 / 180.0;
constexpr int kWeatherMapStatusLine = 11;  // pixels between the status lines, as the base map's
constexpr int kStatusLeft = 7;

void utcNow(CVRKTime& now) { now.SetToNow(); }

// An empty word, a sign or a decimal point makes this false. The cast is needed because isdigit is
// undefined for negative char values.
bool isWholeNumber(const VRKStr& word)
{
    const char* text = word.getText();
    if (!*text) return false;
    for (; *text; ++text)
        if (!std::isdigit(static_cast<unsigned char>(*text))) return false;
    return true;
}

// The words of a line that a command used, taken off its front.
VRKStr afterWords(VRKStr line, int count)
{
    for (int i = 0; i < count; ++i) line.splitFirstWord();
    return line;
}

}  // namespace

// FilterByAge reads the time through this pointer, so another clock can be put in its place. It is
// called without a check and must not be null.
WeatherMapClock gWeatherMapClock = &utcNow;

int temperatureBandColour(double temperature)
{
    if (temperature >= 90.0) return 249;
    if (temperature >= 80.0) return 1;
    if (temperature >= 70.0) return 251;
    if (temperature >= 60.0) return 3;
    if (temperature >= 50.0) return 250;
    if (temperature >= 40.0) return 2;
    if (temperature >= 30.0) return 252;
    return 4;
}

CWeatherMap::CWeatherMap()
{
    prompt = "weather> ";
    // The centre must be set first, because mapWeather is built from it. The map owns mapWeather
    // and deletes it in the destructor.
    centre = ScreenCentre();
    mapWeather = new CObjectWeatherData(centre);
    mapWeather->SetWindPeriod(kMapWindPeriod);
}

CWeatherMap::~CWeatherMap() { delete mapWeather; }

SPosition CWeatherMap::ScreenCentre() const { return ScreenToPosition(gFrameBuffer.xSize / 2, gFrameBuffer.ySize / 2); }

// Up to four words are read ahead from copies to recognise a command. Each branch then strips from
// the original line just the words it used and passes the remainder to the base map; a line that
// matches nothing goes there whole. The base map has its own "load", so only "load weather" is
// caught here.
void CWeatherMap::ExecuteCommand(const VRKStr& line)
{
    VRKStr rest(line);
    const VRKStr word = rest.splitFirstWord();
    VRKStr words(rest);
    const VRKStr second = words.splitFirstWord();
    const VRKStr third = words.splitFirstWord();
    const VRKStr fourth = words.splitFirstWord();
    if (word == "load" && second == "weather") {
        if (gWeather) gWeather->LoadWeatherFile(third.getText());
        CWorldCoastlineMap::ExecuteCommand(afterWords(line, 3));
        return;
    }
    if (word == "save") {
        if (gWeather) gWeather->SaveWeatherFile(second.getText());
        CWorldCoastlineMap::ExecuteCommand(afterWords(line, 2));
        return;
    }
    if (word == "filter" && second == "time") {
        FilterByAge(third, fourth);
        CWorldCoastlineMap::ExecuteCommand(afterWords(line, 4));
        return;
    }
    if (word == "parse" && second == "station") {
        CWeatherStationDatabase database(1);
        database.Build(kStationList, kStationKeys, kStationEntries);
        CWorldCoastlineMap::ExecuteCommand(afterWords(line, 2));
        return;
    }
    if (word == "parse" && second == "metar") {
        // The default file is used only when the line ends after "metar", because any further word
        // is taken as a file name. The count of words stripped below follows the same test.
        if (gWeather) gWeather->LoadReports(third.getLength() > 0 ? third.getText() : kReportFile);
        CWorldCoastlineMap::ExecuteCommand(afterWords(line, third.getLength() > 0 ? 3 : 2));
        return;
    }
    if (word == "set" && second == "wind" && third == "period") {
        char* end = nullptr;
        // The end pointer must reach the end of the word, which refuses "6s". The finite test
        // refuses "inf", which strtod accepts and which would pass as above 0.
        const double seconds = std::strtod(fourth.getText(), &end);
        // Anything but a number above 0 leaves the period as it was.
        if (fourth.getLength() > 0 && end && *end == '\0' && seconds > 0.0 && std::isfinite(seconds))
            mapWeather->SetWindPeriod(static_cast<float>(seconds));
        CWorldCoastlineMap::ExecuteCommand(afterWords(line, 4));
        return;
    }
    if (word == "test" && second == "1") {
        latitudeFromText("37-45N");
        longitudeFromText("122-42W");
        CWorldCoastlineMap::ExecuteCommand(afterWords(line, 2));
        return;
    }
    if (word == "toggle") {
        // The pointer stays null for an unknown name, and the line then falls through to the base
        // map unchanged.
        int32_t* toggle = nullptr;
        if (second == "names") toggle = &showNames;
        else if (second == "temp") toggle = &showTemperatures;
        else if (second == "wind") toggle = &showWind;
        else if (second == "pressures") toggle = &showPressures;
        else if (second == "visibility" || second == "vis") toggle = &showVisibility;
        if (toggle) {
            *toggle = !*toggle;
            CWorldCoastlineMap::ExecuteCommand(afterWords(line, 2));
            return;
        }
    }
    CWorldCoastlineMap::ExecuteCommand(line);
}

// Deletes observations older than a duration such as "2 hours". The amount must be all digits, and
// the text is parsed before anything is removed, so a bad unit leaves the observations intact.
void CWeatherMap::FilterByAge(const VRKStr& amount, const VRKStr& unit)
{
    if (!gWeather || !isWholeNumber(amount)) return;
    SDuration limit;
    const std::string text = std::string(amount.getText()) + " " + unit.getText();
    try {
        limit.Parse(VRKStr(text.c_str()));
    } catch (const VRK_BasicException&) {
        // A text that is no duration removes nothing.
        return;
    }
    CVRKTime now;
    gWeatherMapClock(now);
    CWeatherObservationIter walk(gWeather->observations);
    while (CWeatherObservation* observation = walk.next()) {
        // Only a strictly greater age is removed: with a limit of 2 hours, a report exactly 2
        // hours old stays, and so does one dated later than now.
        if (!(now - observation->time > limit)) continue;
        gWeather->observations.remove(observation);
        delete observation;
    }
    // Draw walks mapWeather's own list of observations, so it has to be refreshed after the
    // deletions and before the next frame.
    gWeather->InvalidateAll();
    gWeather->MoveObjectWeatherData(centre, mapWeather);
}

void CWeatherMap::Draw()
{
    CWorldCoastlineMap::Draw();
    mapWeather->UpdatePosition(centre);
    centre = ScreenCentre();
    // frameTime is 16.16 fixed point: 65536 is 1.0 and 32768 becomes 0.5. The timers advance in
    // the world view too, as the return comes after this.
    mapWeather->UpdateTimers(frameTime / 65536.0f);
    if (world) return;
    gColor = kStationLineColour;
    CWeatherObservationIter walk(mapWeather->observations);
    while (const CWeatherObservation* observation = walk.next()) {
        // A line links the centre to each station that has a position, a temperature and a weight
        // above 0.1, showing which reports count noticeably towards the local weather.
        if (observation->status.temperature == kUnsetInteger || !observation->hasPosition ||
            observation->weight <= kLeastLineWeight)
            continue;
        DrawLatLonLine(centre, observation->position);
    }
    if (showWind) DrawWindArrows();
    if (showTemperatures) DrawTemperatures();
    if (showNames) DrawNames();
    if (showPressures) DrawPressures();
    if (showVisibility) DrawVisibilities();
}

// The heading is in degrees clockwise from north, so the sine gives the x offset and the cosine
// the z offset. Speed 10 at heading 90 gives 259,000 feet along x and practically none along z.
// The caller sets gColor.
void CWeatherMap::DrawArrow(const SPosition& from, double speed, double heading)
{
    const double length = speed * kArrowFeetPerKnot;
    const double radians = heading * kDegreesToRadians;
    DrawLatLonLine(from, from.OffsetBy(SVector(length * std::sin(radians), 0.0, length * std::cos(radians))));
}

void CWeatherMap::DrawRangeCircle()
{
    if (!showCentre) return;
    gColor = kRangeColour;
    DrawCircle(centre, kRangeRadius);
}

// A negative colour selects the drawing call that centres the text itself and takes no colour;
// otherwise half the text width is subtracted here.
void CWeatherMap::DrawLabel(const SPosition& at, const char* text, int colour)
{
    int32_t x = 0, y = 0;
    LatLonToScreen(at, x, y);
    if (colour < 0)
        drawTextColoredCentered(text, x, y);
    else
        drawStringColored(text, x - getEngineTextWidth(text) / 2, y, colour);
}

// Passes each observation inside the region to the callback. Outcode 0 includes the edges, so a
// station exactly on the border is shown. Callbacks still have to test for unset values
// themselves.
void CWeatherMap::ForEachShown(const std::function<void(const CWeatherObservation&)>& draw)
{
    // Overlays are drawn only over a region, and only where it shows.
    if (!gWeather || world) return;
    CWeatherObservationIter walk(gWeather->observations);
    while (const CWeatherObservation* observation = walk.next())
        if (observation->hasPosition && Outcode(observation->position) == 0) draw(*observation);
}

void CWeatherMap::DrawWindArrows()
{
    gColor = kStationLineColour;
    ForEachShown([this](const CWeatherObservation& observation) {
        const CWeatherStatus& status = observation.status;
        if (status.windSpeed == kUnsetInteger || status.windHeading == kUnsetInteger) return;
        DrawArrow(observation.position, status.windSpeed, status.windHeading);
    });
    if (world || !showCentre) return;
    // This sets gColor to the range colour and DrawArrow does not change it, so the centre arrow
    // differs in colour from the station arrows. Swapping the order would lose that.
    DrawRangeCircle();
    const double speed = mapWeather->GetWindSpeed();
    if (speed * kArrowFeetPerKnot > kLeastCentreArrow) DrawArrow(centre, speed, mapWeather->GetWindHeading());
}

void CWeatherMap::DrawTemperatures()
{
    ForEachShown([this](const CWeatherObservation& observation) {
        const int32_t temperature = observation.status.temperature;
        if (temperature == kUnsetInteger) return;
        char text[16];
        std::snprintf(text, sizeof text, "%d", temperature);
        DrawLabel(observation.position, text, temperatureBandColour(temperature));
    });
    if (!world) DrawRangeCircle();
}

void CWeatherMap::DrawNames()
{
    ForEachShown([this](const CWeatherObservation& observation) {
        DrawLabel(observation.position, observation.GetStationId(), -1);
    });
}

void CWeatherMap::DrawPressures()
{
    ForEachShown([this](const CWeatherObservation& observation) {
        if (observation.status.altimeter == kUnsetAltimeter) return;
        char text[32];
        std::snprintf(text, sizeof text, "%4.2f", observation.status.altimeter);
        DrawLabel(observation.position, text, kValueColour);
    });
    if (!world) DrawRangeCircle();
}

void CWeatherMap::DrawVisibilities()
{
    ForEachShown([this](const CWeatherObservation& observation) {
        if (observation.status.visibility == kUnsetVisibility) return;
        char text[32];
        std::snprintf(text, sizeof text, "%3.0f", observation.status.visibility);
        DrawLabel(observation.position, text, kValueColour);
    });
    if (!world) DrawRangeCircle();
}

// Each entry carries its text, its row counted up from the bottom and a colour, where -1 means the
// default. The row fixes the place on screen, so the order of the entries does not matter. The
// text is copied into the entry, so one buffer serves them all.
std::vector<SWeatherStatusLine> CWeatherMap::StatusLines()
{
    std::vector<SWeatherStatusLine> lines;
    char text[128];
    if (showTemperatures) {
        const double temperature = mapWeather->GetTemperature();
        std::snprintf(text, sizeof text, "Temp: %3.0fF", temperature);
        lines.push_back({text, 7, temperatureBandColour(temperature)});
    }
    if (showWind) {
        const double speed = mapWeather->GetWindSpeed();
        const double gust = mapWeather->GetWindGust();
        // A gust no report gave is unset, not a gust.
        if (gust != speed && gust != 0.0 && gust < kUnsetInteger)
            std::snprintf(text, sizeof text, "Wind: %3.0f KT with gusts to %3.0f KT", speed, gust);
        else
            std::snprintf(text, sizeof text, "Wind: %3.0f KT", speed);
        lines.push_back({text, 11, -1});
    }
    if (showPressures) {
        std::snprintf(text, sizeof text, "Pressure: %4.2f inHg", mapWeather->GetAltimeter());
        lines.push_back({text, 6, -1});
    }
    if (showVisibility) {
        std::snprintf(text, sizeof text, "Vis: %4.2f SM", mapWeather->GetVisibility());
        lines.push_back({text, 8, -1});
    }
    const CWeatherStatus local = mapWeather->GetLocalWeatherStatus(centre);
    uint32_t group = 0;
    std::string precipitation;
    if (local.GetRainGroup(group)) precipitation = "rain";
    if (local.GetSnowGroup(group)) precipitation += ", snow";
    lines.push_back({precipitation, 9, -1});
    static constexpr const char* kCoverage[] = {"Few at %5.0f ", "Scattered at %5.0f ", "Broken at %5.0f ",
        "Overcast at %5.0f "};
    std::string clouds;
    for (int i = 0; i < local.GetCloudLayerCount(); ++i) {
        const SCloudLayer& layer = local.cloudLayers[i];
        // Coverage 2 to 5 selects entries 0 to 3 of the format table, so 4 gives "Broken at".
        // Other values must be skipped, as they would index outside it.
        if (layer.coverage < 2 || layer.coverage > 5) continue;
        std::snprintf(text, sizeof text, kCoverage[layer.coverage - 2], layer.base);
        clouds += text;
    }
    lines.push_back({clouds, 10, -1});
    if (gWeather) {
        std::snprintf(text, sizeof text, "Observations: %d", static_cast<int>(gWeather->observations.count()));
        lines.push_back({text, 1, -1});
    }
    return lines;
}

void CWeatherMap::DrawStatus()
{
    const int32_t bottom = gFrameBuffer.yMax;
    for (const SWeatherStatusLine& line : StatusLines()) {
        // The precipitation and cloud entries are added even when they have no text, so empty ones
        // are passed over here.
        if (line.text.empty()) continue;
        // With yMax 479, row 7 is drawn at 479 - 77 = 402.
        const int32_t y = bottom - line.linesUp * kWeatherMapStatusLine;
        if (line.colour < 0)
            drawText(line.text.c_str(), kStatusLeft, y);
        else
            drawStringColored(line.text.c_str(), kStatusLeft, y, line.colour);
    }
    CWorldCoastlineMap::DrawStatus();
}

void runWeatherEditor()
{
    // The unique_ptr destroys the map, and with it mapWeather, even if Run leaves by an exception.
    auto map = std::make_unique<CWeatherMap>();
    map->Run();
}
