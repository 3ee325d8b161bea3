/*
 * Moves observations to and from tagged streams, copies them and ranks them by weight. ReadTag and
 * WriteTags handle the same four fields, of which the position is optional: hasPosition is set
 * when its tag is read and decides whether it is written. The status is a nested object that reads
 * and writes itself.
 */
#include "sky/weather/weather_observation.h"

#include <new>

#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/tagged_stream.h"

CWeatherObservation::~CWeatherObservation() = default;

// Copies the observation's own fields and leaves the base class part alone. A field added to the
// class must be added here too, or Clone loses it.
CWeatherObservation& CWeatherObservation::operator=(const CWeatherObservation& other)
{
    if (this == &other) return *this;
    weight = other.weight;
    time = other.time;
    position = other.position;
    hasPosition = other.hasPosition;
    status = other.status;
    return *this;
}

int CWeatherObservation::EndRead()
{
    return status.EndRead();
}

int CWeatherObservation::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'lpos':
        stream.ReadPosition(position);
        hasPosition = true;
        return kTagHandled;
    case 'stat': status.ReadObject(stream, true); return kTagHandled;
    case 'time': stream.ReadTime(time); return kTagHandled;
    case 'wght': stream.ReadFloat(weight); return kTagHandled;
    default: return CStreamableObject::ReadTag(tag, stream);
    }
}

void CWeatherObservation::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    const STag kind = stream.GetStreamTag();
    // Other kinds of stream get only the base class's tags.
    if (kind != 'levl' && kind != 'wthr') return;
    stream.WriteTag('wght', " --- weight relative to others (0..1)  ");
    stream.WriteFloat(weight);
    stream.WriteTag('time', " --- Observation time  ");
    stream.WriteTime(time);
    stream.WriteTag('stat', " --- weather status ");
    status.WriteObject(stream);
    if (hasPosition) {
        stream.WriteTag('lpos', " --- observation position");
        stream.WritePosition(position);
    }
}

CWeatherObservation* CWeatherObservation::Clone() const
{
    CWeatherObservation* copy = new (std::nothrow) CWeatherObservation;
    if (!copy) VRK_RAISE("No memory for new CWeatherObservation", gMsgOutOfMemory);
    *copy = *this;
    return copy;
}

// Weights 0.7 and 0.2 compare as -1, 0.2 and 0.7 as 1, and equal weights as 0.
int CWeatherObservationFilter::compare(void* a, void* b)
{
    const float first = static_cast<CWeatherObservation*>(a)->weight;
    const float second = static_cast<CWeatherObservation*>(b)->weight;
    if (first > second) return -1;
    return first == second ? 0 : 1;
}
