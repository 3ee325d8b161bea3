#pragma once
// CAirportBeacon: the rotating airport beacon. Its articulated model
// "beach.arm" has a part "light" that turns at the beacon's rate and carries
// the lenses, which flash white, green or yellow in the pattern that tells
// the kind of airport. By day it shows only under an overcast sky.
#include <cstdint>

#include "scenery/objects/model_object.h"

class CObjectWeatherBase;

// Gestalt of both airport objects, the beacon and the windsock: visible,
// simulated, with models.
inline constexpr uint32_t kAirportObjectGestalt = kGestaltVisible | kGestaltSimulated | kGestaltHasModels;

inline constexpr int32_t kDefaultLensSequence = 2;
// 65536 / seconds per turn: 5 seconds a turn, 12 turns a minute.
inline constexpr int32_t kDefaultTurnRate = 13107;

// What one lens flash shows: its light value (0..65535) and its size in
// pixels; size 0 draws nothing.
struct SLensFlash {
    int32_t brightness = 0;
    int32_t size = 0;
};

// The flash of a lens at a view depth (1/256 ft) whose axis points toward
// the eye by the cosine `toward` (1 straight at the eye, 0 edge-on), in a
// visibility of so many feet.
SLensFlash lensFlash(int32_t depth, double toward, double visibilityFeet);

// The lens textures of a colour sequence, the first at the light part's
// heading and the rest spaced evenly round; how many (0 for an unknown sequence).
int lensTextures(int32_t sequence, const char* textures[3]);

// Draws one lens turned by `turn` (65536 a turn) about the part's vertical
// axis. Tests record the lenses by replacing it.
extern void (*gBeaconLensHook)(const char* texture, int32_t turn);

class CAirportBeacon : public CModelObject {
public:
    CAirportBeacon();
    // Takes the weather data out of the global weather.
    ~CAirportBeacon() override;

    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    CWorldObject* Clone() const override;
    void Animate() override;
    void Initialize() override;
    void AddFiles(StringList& files) override;

    // Attaches the lens drawing to the part "light" of the model.
    void PrepareParts();
    // The part's callback: the lenses of the sequence, when they show.
    void DrawLenses();
    // Whether the lenses show now: always at night, by day under an overcast
    // layer above the beacon.
    bool IsShowing() const;

    void SetLensSequence(int32_t sequence) { mLensSequence = sequence; }
    int32_t GetLensSequence() const { return mLensSequence; }
    void SetTurnRate(int32_t rate) { mTurnRate = rate; }
    int32_t GetTurnRate() const { return mTurnRate; }
    uint16_t GetAngle() const { return mAngle; }
    // The lens sequence of the nearest loaded airport (its beacon type, 7
    // read as 2); unchanged without one.
    void SetLensFromAirport();
    CObjectWeatherBase* GetWeatherData() const { return mWeather; }

private:
    bool mLightAttached = false;
    int32_t mLensSequence = kDefaultLensSequence;
    int32_t mTurnRate = kDefaultTurnRate;
    uint16_t mAngle = 0; // 1/65536 of a turn
    CObjectWeatherBase* mWeather = nullptr;
};

// Gives the factory its creators of beacons ('wobj'/'becn') and windsocks
// ('wobj'/'wdsk').
void registerAirportObjectTypes();

// The weather data of an airport object at a position through the
// simulation's weather hook (null without one), and its removal.
CObjectWeatherBase* createAirportObjectWeather(const SPosition& position);
void deleteAirportObjectWeather(CObjectWeatherBase*& weather);
