#pragma once
// CWeatherObservation: one weather report pinned to a place and a time, with
// its share in a weighted mean. Lists of observations are always reference
// lists: their owner (the global weather, an object's weather data) deletes
// the observations itself.

#include "foundation/containers/ds_list.h"
#include "foundation/geodesy/position.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/time/vrk_time.h"
#include "sky/weather/weather_status.h"

class CWeatherObservation : public CStreamableObject {
public:
    CWeatherObservation() = default;
    CWeatherObservation(const CWeatherObservation& other) = default;
    CWeatherObservation& operator=(const CWeatherObservation& other);
    ~CWeatherObservation() override;

    int EndRead() override;
    int ReadTag(STag tag, CStream& stream) override;
    void WriteTags(CStream& stream) override;
    virtual void ClearPosition() { hasPosition = false; }

    CWeatherObservation* Clone() const;
    const char* GetStationId() const { return status.stationId; }

    float weight = 0.0f; // 0..1
    CWeatherStatus status;
    CVRKTime time;
    SPosition position;
    bool hasPosition = false;
};

class CWeatherObservationList : public DSTypedList<CWeatherObservation> {
public:
    CWeatherObservationList() : DSTypedList<CWeatherObservation>(true) {}
};
using CWeatherObservationIter = DSTypedIterator<CWeatherObservation>;

// Sorts the heaviest observation first.
class CWeatherObservationFilter : public DSFilter {
public:
    int compare(void* a, void* b) override;
};
