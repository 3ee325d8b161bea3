#pragma once
// CWeatherRadar ('wrdr'): an airborne weather radar with a picture of its
// own. Each update the antenna turns through its sweep; every antenna step
// sends a ray from the aircraft through the terrain, the cloud layers and the
// precipitation of the local weather report and a fixed noise field, and
// paints the returns into the sweep buffer. A second buffer holds the
// annotations (mode texts, range rings, tilt and track read-outs). The
// cockpit gauge sizes both to its screen, forwards its knobs and buttons to
// the controls below and copies the picture to the frame with Blit.
//
// Angles are degrees, distances nautical miles, times seconds, colours
// 0xRRGGBB.
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "avionics/map/navaid_vector_surface.h"
#include "sky/weather/object_weather_data.h"
#include "sky/weather/weather_status.h"
#include "systems/network/dependent.h"

class CWeather;

class CWeatherRadar : public CDependent {
public:
    enum EMode : int32_t { kOff = 0, kStandby = 1, kTest = 2, kOn = 3, kOnPlain = 4 };
    // 0x00RRGGBB words of the overlay that let the sweep show through.
    static constexpr uint32_t kTransparent = 0xAAAAAAAAu;
    static constexpr int32_t kNoiseTableSize = 512;
    // Seconds after power-up: the controls work, the picture is weather.
    static constexpr double kControlsReady = 64.0;
    static constexpr double kWeatherShown = 66.0;
    // Ranges the buttons step through; others set by message stay.
    static constexpr int32_t kMinRange = 1;
    static constexpr int32_t kMaxRange = 240;
    // What the overlay map shows.
    static constexpr int32_t kMapFlags = 0x4D5A;

    CWeatherRadar();
    ~CWeatherRadar() override;
    CWeatherRadar(const CWeatherRadar&) = delete;
    CWeatherRadar& operator=(const CWeatherRadar& other);

    CSubsystem* Clone() override;

    // 'mode' (0-4; others refused).
    int ReadTag(STag tag, CStream& stream) override;
    // The dependent's items and the mode, which a written vehicle would
    // otherwise lose.
    void WriteTags(CStream& stream) override;
    void Update(double dt) override;
    // 'getd'/'setd' of the data tags 'rnge', 'rng.', 'tilt', 'tlt.', 'gain',
    // 'gai.', 'mode' and 'mod+' to this unit; others go to the dependent.
    int ReceiveMessage(int32_t id, int32_t group, EventMessage* message) override;

    bool IsActive() const { return IsOn() != 0; }
    // Active and warmed up past kControlsReady.
    bool IsOperating() const { return IsActive() && warmUp >= kControlsReady; }
    // One of EMode.
    int32_t GetMode() const { return mode; }

    // A new size resets every setting and reallocates both buffers.
    void SetDisplaySize(int32_t newWidth, int32_t newHeight);
    void ResetSettings();
    void FillNoiseTable();
    void ClearBuffers();
    void ClearOverlay();
    void Reset();

    // The gauge's knobs and buttons.
    void ModeUp();
    void ModeDown();
    void RangeUp();
    void RangeDown();
    void TiltUp();
    void TiltDown();
    void TrackLeft();
    void TrackRight();
    void ToggleAlert();
    void ToggleMap();
    void ToggleNavMap();
    void ToggleProfile();
    void BrightnessUp();
    void BrightnessDown();

    // The picture at (x, y) of the frame buffer, inside its clip window;
    // with NAV in plan view and mode 3 the navaid map over it.
    void Blit(int32_t x, int32_t y) const;

    // The combined mode of 'mod+'; the read answers false where no answer
    // is given (mode 4).
    void SetCombinedMode(int32_t setting);
    bool GetCombinedMode(int32_t& setting);

    // The range the picture spans: the test range in test mode.
    int32_t GetDisplayRange() const { return mode == kTest ? testRange : range; }
    // A stored mode outside 0-4 or a range outside 1-240 is refused.
    bool SetMode(int32_t value);
    bool SetRange(int32_t value);

    // The pixel of (angle, distance); false when it lies outside the plot
    // bounds (0 ... width - 2, 0 ... height - 2).
    bool ScreenPoint(double angle, double distance, int32_t& x, int32_t& y) const;
    void PlotRangePoint(double angle, double distance, std::vector<uint32_t>& buffer, uint32_t colour);

    // The reflectivity at a position, the energy it spends taken off.
    double SampleReflectivity(const CWeatherStatus& report, const SPosition& at, double& energy);
    double ValueNoise(double x, double y, double z) const;
    // The report at the owner's position; false without an owner or a
    // published weather.
    bool GetLocalWeather(CWeatherStatus& out);

    // The generator of the noise table and the ground clutter; tests seed
    // it and refill the table.
    void SetRandomSeed(uint32_t seed);

    void AdvanceBeam(double step);
    void DrawRay();
    void DrawOverlay();
    void DrawLabel(double angle, double distance, const char* text, uint32_t colour);
    void DrawText(int32_t x, int32_t y, const char* text, uint32_t colour);

    // The level of a reflectivity: 0 below 0.05 ... 4 from 0.75.
    static int32_t LevelOf(double q);

    uint32_t levelColours[5] = {};
    uint32_t textColour = 0;
    uint32_t cursorColour = 0;
    int32_t sweepWidth = 100;
    double azimuth = -50.0;
    int32_t sweepDirection = 1;
    int32_t ringDots = 20;
    int32_t centreDots = 10;
    int32_t profileHalfAngle = 30;
    double tilt = 0.0;
    int32_t sweepRate = 25;
    int32_t mode = kOn;
    uint8_t alert = 0;
    uint8_t navMap = 0;
    uint8_t profile = 0;
    uint8_t mapFlag = 0;
    int32_t brightness = 255;
    int32_t gain = 50;
    int32_t range = 40;
    int32_t testRange = 80;
    int32_t rings = 4;
    double noiseFreeze = 0.0;
    double track = 0.0;
    double savedTilt = 0.0;
    // Set by a display that shows the picture behind texts of its own.
    int32_t noText = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t pixelCount = 0;
    int32_t halfWidth = 0;
    int32_t halfHeight = 0;
    std::vector<uint32_t> sweepBuffer;
    std::vector<uint32_t> overlayBuffer;
    double noiseTable[kNoiseTableSize] = {};
    double warmUp = 0.0;
    double trackTimer = 16.0;

private:
    void Sweep(double dt);
    // The navaid map over the picture at (x, y), centred on the aircraft at
    // the bottom edge, turned with its heading, out to the range.
    void DrawMapOverlay(int32_t x, int32_t y) const;
    void DrawSampledBeam(double angle, double R, double rayStep);
    // A number from 0 to 32767.
    int32_t NextRandom();

    std::mt19937 random;
    // Made on first use, with the weather it is registered in; its
    // destructor takes it out of the weather again.
    std::unique_ptr<CObjectWeatherData> weatherData;
    // The weather the data is registered in; compared, never followed.
    const CWeather* registeredWith = nullptr;
    CWeatherStatus status;
    // The overlay map, made when it is first shown.
    mutable std::unique_ptr<CNavaidVectorSurface> map;
};
