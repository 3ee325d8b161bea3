#pragma once
// CWeatherMap: the command-driven weather tool, a world map at "weather> "
// over which the loaded observations are drawn as lines, numbers, names and
// wind arrows, with the interpolated weather at the map centre in status
// lines. Its commands load and save weather files, parse report files and
// the station list, filter observations by age and toggle the overlays.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "editor/map/world_coastline_map.h"

class CObjectWeatherData;
class CWeatherObservation;
class CVRKTime;

// The current UTC time the age filter measures against; tests fix it.
using WeatherMapClock = void (*)(CVRKTime& now);
extern WeatherMapClock gWeatherMapClock;

// One status line: its text, how many lines up from the status bottom, and
// its palette colour (-1: the console's text colour).
struct SWeatherStatusLine {
    std::string text;
    int linesUp;
    int colour;
};

// The palette colour of a temperature band (degrees F).
int temperatureBandColour(double temperature);

class CWeatherMap : public CWorldCoastlineMap {
public:
    // Needs the global weather (gWeather) for the centre's weather.
    CWeatherMap();
    ~CWeatherMap() override;

    void ProcessInput() override { CWorldCoastlineMap::ProcessInput(); }
    void ExecuteCommand(const VRKStr& line) override;
    void Draw() override;
    void DrawStatus() override;
    virtual void DrawWindArrows();
    virtual void DrawTemperatures();
    virtual void DrawNames();
    virtual void DrawPressures();
    virtual void DrawVisibilities();

    // The weather lines of the status, in drawing order.
    std::vector<SWeatherStatusLine> StatusLines();
    CObjectWeatherData* GetMapWeather() const { return mapWeather; }
    // The range circle and the centre's wind arrow go with the overlays
    // while this base-map setting is on.
    int32_t showCentre = 1;

    int32_t showWind = 0;
    int32_t showTemperatures = 0;
    int32_t showNames = 0;
    int32_t showPressures = 0;
    int32_t showVisibility = 0;
    SPosition centre;
    CObjectWeatherData* mapWeather = nullptr;

private:
    SPosition ScreenCentre() const;
    void FilterByAge(const VRKStr& amount, const VRKStr& unit);
    void DrawRangeCircle();
    // Each observation of the global list with a position the region shows.
    void ForEachShown(const std::function<void(const CWeatherObservation&)>& draw);
    void DrawArrow(const SPosition& from, double speed, double heading);
    // A text centred on a position the map shows.
    void DrawLabel(const SPosition& at, const char* text, int colour);
};

// Mode 5 of the editor: builds the weather map, runs its console and destroys it.
void runWeatherEditor();
