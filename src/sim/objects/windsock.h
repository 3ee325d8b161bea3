#pragma once
// CWindsock: the airport windsock. It turns with the wind at its own place
// and stretches out further the stronger the wind blows: a pole model and
// four sock models, from limp ("sck4") to fully out ("sck1").
#include <cstdint>

#include "scenery/objects/model_object.h"

class CObjectWeatherBase;

// Beyond this view depth (two miles, 1/256 ft) the windsock is not drawn.
inline constexpr int32_t kWindsockFarDepth = 2703359;

class CWindsock : public CModelObject {
public:
    static constexpr int kModelCount = 5;
    // The models by tag: the pole, then the socks from fully out to limp.
    static const char* const kModelTags[kModelCount];
    static const char* const kModelFiles[kModelCount];

    CWindsock();
    // Removes and deletes the weather data and the models.
    ~CWindsock() override;

    CWorldObject* Clone() const override;
    void Animate() override;
    void DrawModel() override;
    void Initialize() override;
    void AddFiles(StringList& files) override;

    // The sock's tag for a range: 0 "sck4" .. 3 "sck1"; any other range
    // raises "Illegal range".
    static const char* SockTag(int32_t range);

    int32_t GetWindDirection() const { return mDirection; }
    int32_t GetWindRange() const { return mRange; }
    CObjectWeatherBase* GetWeatherData() const { return mWeather; }

private:
    CModelManagerInterface* ModelByTag(const char* tag) const;

    CModelManagerInterface* mModels[kModelCount] = {};
    int32_t mDirection = 0; // 1/65536 of a turn
    int32_t mRange = 0;     // 0..3
    CObjectWeatherBase* mWeather = nullptr;
};
