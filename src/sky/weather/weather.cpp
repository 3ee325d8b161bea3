/*
 * Holds the global observations and a default status, and computes from them the weather for each
 * registered CObjectWeatherData. Every such object carries its own clones of observations within
 * range, weighted by the inverse of their distance; AddObjectWeatherData builds that set and
 * UpdateObjectWeatherData adjusts it as the object moves. The mean values, wind, status and
 * atmosphere are worked out from the clones, mostly with the default status as fallback. Since
 * objects read clones, a change of the global list reaches them only through ReattachAll or the
 * gradual update, and their cached results only once marked stale.
 */
#include "sky/weather/weather.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <strings.h>

#include "foundation/archives/keg_file_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/math/math_util.h"
#include "foundation/streams/tagged_stream.h"
#include "platform/assertion.h"
#include "scenery/polygons/whole_file.h"
#include "sim/air.h"
#include "sky/weather/nws_report_file.h"
#include "sky/weather/object_weather_data.h"

// Must point to a weather before a CObjectWeatherData is constructed; its constructors raise
// otherwise.
CWeather* gWeather = nullptr;

namespace {

constexpr const char* kWeatherFolder = "metar";
constexpr double kDegreesToRadians = 3.14159265358979323846 / 180.0;
constexpr double kWeatherInchesOfMercuryPerPound = 0.01414; // inHg per lb/ft²
constexpr double kWeatherRankineOffset = 459.67;

// Callers carry on after their test as if the name or stream were good, so this must not return.
[[noreturn]] void raiseForFile(const char* name, const char* userMessage)
{
    VRKStr text("Could not open file <<1>>");
    text.substitute(name);
    VRK_RAISE(text.getText(), userMessage);
}

// Weather files named by situations stay inside the folder "metar": an
// absolute name, a drive or a step up to the parent is refused.
bool isConfinedName(const char* name)
{
    if (!name || !*name || name[0] == '/' || name[0] == '\\' || std::strchr(name, ':')) return false;
    const std::string text(name);
    size_t start = 0;
    // Compares whole parts between separators of either kind: "a/../b" is refused, "a..b" passes.
    // The bound includes size(), so an empty part after a trailing separator is handled too; start
    // then becomes size() + 1 and ends the loop.
    while (start <= text.size()) {
        size_t end = text.find_first_of("/\\", start);
        if (end == std::string::npos) end = text.size();
        if (text.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

// Distance used for weighting: never below 1 ft, so that an object at the
// station itself gets a finite weight.
double weightingDistance(const SPosition& from, const SPosition& to)
{
    return std::max(1.0, from.DistanceTo(to));
}

bool isSet(int32_t value) { return value != kUnsetInteger; }

// The value of one kind in a status; false when the status does not give it.
bool statusValue(const CWeatherStatus& status, int kind, double& value)
{
    // For a known kind the value is written even when it is unset, so callers averaging it must
    // test the result first.
    switch (kind) {
    case kMeanVisibility:
        value = status.visibility;
        return status.visibility != kUnsetVisibility;
    case kMeanTemperature: value = status.temperature; return isSet(status.temperature);
    case kMeanDewPoint: value = status.dewPoint; return isSet(status.dewPoint);
    case kMeanAltimeter:
        value = status.altimeter;
        return status.altimeter != kUnsetAltimeter;
    case kMeanWindSpeed: value = status.windSpeed; return isSet(status.windSpeed);
    case kMeanWindHeading: value = status.windHeading; return isSet(status.windHeading);
    case kMeanWindGust: value = status.windGust; return isSet(status.windGust);
    default: return false;
    }
}

SVector windVector(double speed, double headingDegrees)
{
    const double angle = headingDegrees * kDegreesToRadians;
    // Heading 0 lies along z and 90 along x, with y the vertical: 10 kt at 90 degrees gives x = 10
    // and z = 0, apart from rounding.
    return SVector(speed * std::sin(angle), 0.0, speed * std::cos(angle));
}

// The vector lengthened by `extra` along its own direction.
SVector lengthened(const SVector& vector, double extra)
{
    const double length = vector.Length();
    // A zero vector has no direction to lengthen, and the division below would fail; a calm mean
    // wind therefore stays calm whatever the gust.
    if (length <= 0.0) return vector;
    return vector * ((length + extra) / length);
}

} // namespace

CWeather::CWeather()
{
    // These values serve where no observation is in range, until a file or SetWeatherStatus
    // replaces them.
    defaultStatus.temperature = 70;
    defaultStatus.windHeading = 90;
    defaultStatus.windSpeed = 0;
    defaultStatus.windGust = 0;
    defaultStatus.altimeter = 29.92;
    defaultStatus.cloudLayerCount = 0;
}

CWeather::~CWeather()
{
    ClearObservations();
    defaultStatus.Clear();
    // The object data belong to their owners.
    objectData.removeAll();
}

void CWeather::Reset()
{
    ClearObservations();
    defaultStatus.Clear();
}

void CWeather::ClearObservations()
{
    observations.deleteElements();
    // With the global list now empty, this strips the objects of their clones too, so that they
    // fall back on the default status. The marks set next make them drop results cached from the
    // old observations.
    ReattachAll();
    InvalidateAll();
}

void CWeather::LoadReports(const char* fileName)
{
    // Runs before the file is opened: when the reading raises, the old weather is already gone,
    // while the name is still the old one.
    Reset();
    readNwsReportFile(fileName, observations);
    name = fileName;
    DSTypedIterator<CWeatherObservation> walk(observations);
    while (CWeatherObservation* observation = walk.next()) {
        // AddObjectWeatherData measures distances to every observation, so none without a position
        // may stay in the list.
        if (observation->hasPosition) continue;
        observations.remove(observation);
        delete observation;
    }
    // Gives the objects clones of the new observations. The stale marks set by Reset still stand,
    // as no value was asked for in between.
    ReattachAll();
}

void CWeather::LoadWeatherFile(const char* fileName)
{
    // Also catches a null name, which is replaced by an empty one for the message.
    if (!isConfinedName(fileName)) raiseForFile(fileName ? fileName : "", gMsgFileReadError);
    CKegFileStream stream(kWeatherFolder, fileName, "rb", 'wthr', false, kTextStream);
    if (!stream.IsOpen()) raiseForFile(fileName, gMsgFileReadError);
    name = fileName;
    // Each 'obsr' tag adds to the list, which this method does not empty first. The held sets are
    // not rebuilt here; objects take up the new observations through UpdateObjectWeatherData.
    ReadObject(stream, true);
}

void CWeather::SaveWeatherFile(const char* fileName)
{
    if (!isConfinedName(fileName)) raiseForFile(fileName ? fileName : "", gMsgFileWriteError);
    // Written whole to a temporary file first: a failure keeps the old file.
    if (!writeObjectFile(kWeatherFolder, fileName, *this, STag('wthr'), true, kTextStream))
        raiseForFile(fileName, gMsgFileWriteError);
}

void CWeather::SetWeatherStatus(const CWeatherStatus& status)
{
    defaultStatus = status;
    // Objects cache values drawn from the default, so they have to ask again.
    InvalidateAll();
}

// Rebuilds the held set from nothing. It takes the first observations in list order that are
// within range, not the nearest ones; the round robin of UpdateObjectWeatherData brings in nearer
// stations afterwards.
void CWeather::AddObjectWeatherData(const SPosition& position, CObjectWeatherData* data)
{
    data->cursor = 0;
    data->ClearObservations();
    data->position = position;
    double sum = 0.0;
    int taken = 0;
    CWeatherObservationIter walk(observations);
    while (taken < kMaxObjectObservations) {
        CWeatherObservation* observation = walk.next();
        if (!observation) break;
        const double distance = weightingDistance(position, observation->position);
        if (distance >= kMaxObservationDistance) continue;
        // A clone is needed because the weight is stored in the observation and differs from
        // object to object. The object's list owns it.
        CWeatherObservation* copy = observation->Clone();
        copy->weight = static_cast<float>(1.0 / distance);
        sum += 1.0 / distance;
        data->observations.add(copy);
        ++taken;
    }
    CWeatherObservationIter weigh(data->observations);
    // Scales the weights to sum to 1: stations at 1000 and 3000 ft get 0.75 and 0.25. With nothing
    // taken the sum is 0, but the loop then has no pass and nothing is divided.
    while (CWeatherObservation* observation = weigh.next())
        observation->weight = static_cast<float>(observation->weight / sum);
    // A second entry for the same object would make UpdateAllTimers advance its timers twice per
    // step.
    if (!objectData.find(data)) objectData.add(data);
}

void CWeather::MoveObjectWeatherData(const SPosition& position, CObjectWeatherData* data)
{
    RemoveObjectWeatherData(data);
    AddObjectWeatherData(position, data);
}

void CWeather::RemoveObjectWeatherData(CObjectWeatherData* data)
{
    objectData.remove(data);
}

// Reweights the held clones, examines a few more global observations, trims to the heaviest and
// scales the weights to sum to 1. No stale marks are set, so cached values follow the new weights
// only when their timers run out.
void CWeather::UpdateObjectWeatherData(const SPosition& position, CObjectWeatherData* data)
{
    data->position = position;
    CWeatherObservationIter held(data->observations);
    while (CWeatherObservation* observation = held.next()) {
        const double distance = weightingDistance(position, observation->position);
        if (distance > kMaxObservationDistance) {
            data->observations.remove(observation);
            delete observation;
            continue;
        }
        // Back to the raw inverse distance: the trim compares held clones with newly added ones,
        // so both must be on the same scale.
        observation->weight = static_cast<float>(1.0 / distance);
    }

    // A few global observations per update, round robin, so that the data
    // works its way toward the nearest stations at a bounded cost.
    const int count = observations.count();
    // Capped at the count, so no observation is examined twice in one update.
    const int examined = std::min(kObservationsPerUpdate, count);
    for (int i = 0; i < examined; ++i) {
        // The list may have shrunk since the last update (the weather map's
        // time filter): the cursor wraps whenever it is at or past the end.
        if (++data->cursor >= count) data->cursor = 0;
        // The cursor counts from 0 and the list from 1. As the cursor is advanced before use, a
        // fresh one over five observations visits indexes 1, 2, 3, 4 and then 0.
        const CWeatherObservation* observation = observations.at(static_cast<uint16_t>(data->cursor + 1));
        // Without this a station would be held twice and count double in the means.
        if (data->HasStation(observation->GetStationId())) continue;
        const double distance = weightingDistance(position, observation->position);
        if (distance >= kMaxObservationDistance) continue;
        CWeatherObservation* copy = observation->Clone();
        copy->weight = static_cast<float>(1.0 / distance);
        data->observations.add(copy);
    }
    if (count > 0) data->TrimObservations();

    double sum = 0.0;
    CWeatherObservationIter total(data->observations);
    while (const CWeatherObservation* observation = total.next()) sum += observation->weight;
    // Nothing is held, so there is nothing to scale and the sum must not be divided by.
    if (sum <= 0.0) return;
    CWeatherObservationIter weigh(data->observations);
    while (CWeatherObservation* observation = weigh.next()) {
        const float w = static_cast<float>(observation->weight / sum);
        VRK_CHECK(w >= 0 && w <= 1.0);
        observation->weight = w;
    }
}

void CWeather::ReattachAll()
{
    // Works from a copy because AddObjectWeatherData appends to objectData, which must not grow
    // under its own walk. The objects keep their order, and their cursors restart at 0.
    CObjectWeatherDataList attached;
    CObjectWeatherDataIter copy(objectData);
    while (CObjectWeatherData* data = copy.next()) attached.add(data);
    objectData.removeAll();
    CObjectWeatherDataIter walk(attached);
    while (CObjectWeatherData* data = walk.next()) AddObjectWeatherData(data->position, data);
}

void CWeather::InvalidateAll()
{
    CObjectWeatherDataIter walk(objectData);
    while (CObjectWeatherData* data = walk.next()) {
        data->visibilityStale = 1;
        data->statusStale = 1;
        data->temperatureStale = 1;
        data->atmosphereStale = 1;
        // The wind does not jump: the next GetWind starts a blend from the present wind to a newly
        // computed target.
        data->windRefresh = 1;
        data->valueStale = kStaleTemperature;
    }
}

void CWeather::UpdateAllTimers(float seconds)
{
    CObjectWeatherDataIter walk(objectData);
    while (CObjectWeatherData* data = walk.next()) data->UpdateTimers(seconds);
}

double CWeather::GetMeanValue(int kind, CObjectWeatherData* data)
{
    // The default is settled first, and an unknown kind raises here, before the observations are
    // looked at.
    double value = 0.0;
    switch (kind) {
    case kMeanWindGust: break; // no gust where no observation gives one
    case kMeanVisibility:
    case kMeanTemperature:
    case kMeanDewPoint:
    case kMeanAltimeter:
    case kMeanWindSpeed:
    case kMeanWindHeading: statusValue(defaultStatus, kind, value); break;
    default: VRK_RAISE("bad member value", gMsgInternalError);
    }
    if (!data || data->observations.isEmpty()) return value;

    double sum = 0.0, weights = 0.0;
    double east = 0.0, north = 0.0; // headings as weighted unit vectors
    CWeatherObservationIter walk(data->observations);
    while (const CWeatherObservation* observation = walk.next()) {
        double x = 0.0;
        // An observation without this value adds no weight either, so the rest are rescaled. With
        // 20 at weight 0.5, 12 at 0.3 and the third unset, the result is 13.6 / 0.8 = 17.
        if (!statusValue(observation->status, kind, x)) continue;
        sum += x * observation->weight;
        weights += observation->weight;
        east += std::sin(x * kDegreesToRadians) * observation->weight;
        north += std::cos(x * kDegreesToRadians) * observation->weight;
    }
    // Observations are held, but none gives this value.
    if (weights <= 0.0) return value;
    // Opposite headings cancel out: 90° and 270° at equal weight leave a vector of almost no
    // length, whose angle means nothing. Such a case falls through to the plain mean, here 180°.
    if (kind == kMeanWindHeading && std::hypot(east, north) > 1e-9 * weights) {
        // 350° and 10° average to 0°, not to 180°.
        double heading = std::atan2(east, north) / kDegreesToRadians;
        // atan2 gives -180° to 180°, so -90° becomes 270°. A tiny negative angle can round to
        // exactly 360 when 360 is added; the next line turns that into 0.
        if (heading < 0.0) heading += 360.0;
        if (heading >= 360.0) heading -= 360.0;
        return heading;
    }
    return sum / weights;
}

SVector CWeather::ComputeWind(const SPosition& position, CObjectWeatherData* data)
{
    // The position is used for this ceiling alone; the distances are already in the weights.
    if (position.altitude > kWindCeiling) return SVector();
    if (data && !data->observations.isEmpty()) {
        SVector sum;
        double weights = 0.0, gusts = 0.0;
        CWeatherObservationIter walk(data->observations);
        while (const CWeatherObservation* observation = walk.next()) {
            const CWeatherStatus& status = observation->status;
            if (!isSet(status.windSpeed)) continue;
            const double heading = isSet(status.windHeading) ? status.windHeading : 0.0;
            // Winds are averaged as vectors, so 10 kt at 90° and 10 kt at 270° with equal weights
            // cancel to a calm.
            sum += windVector(status.windSpeed, heading) * observation->weight;
            weights += observation->weight;
            // Only the gust's excess over the mean wind is added, so that
            // 10 kt gusting 20 never blows harder than 20 kt.
            if (isSet(status.windGust))
                gusts += std::max(0.0, static_cast<double>(status.windGust) - status.windSpeed) * observation->weight;
        }
        // Observations are held but none gives a wind speed: the answer is calm, not the default
        // wind.
        if (weights == 0.0) return SVector();
        const SVector mean = sum * (1.0 / weights);
        // The gust is drawn once per target, not per frame. With 10 kt gusting 20 and a steady 12
        // kt at equal weights, the mean excess is 5 kt, and the draw lies between 0 and 5.
        const double gust = RandomGust(gusts / weights);
        return gust != 0.0 ? lengthened(mean, gust) : mean;
    }
    if (!isSet(defaultStatus.windSpeed)) return SVector();
    double angle = isSet(defaultStatus.windHeading) ? defaultStatus.windHeading : 0.0;
    // Each new target swings around the set heading with a standard deviation of 15°. The angle
    // may leave 0 to 360, which sine and cosine accept.
    if (defaultStatus.windVariable) angle += GaussianRandom() * 15.0;
    SVector wind = windVector(defaultStatus.windSpeed, angle);
    if (isSet(defaultStatus.windGust))
        wind += windVector(RandomGust(defaultStatus.windGust - defaultStatus.windSpeed), angle);
    return wind;
}

CWeatherStatus CWeather::GetNearestStatus(CObjectWeatherData* data)
{
    // The heaviest observation is the nearest, as weights fall with distance; on equal weights the
    // first one wins. With none held, or no data, the default status is used.
    const CWeatherObservation* heaviest = nullptr;
    if (data) {
        CWeatherObservationIter walk(data->observations);
        while (const CWeatherObservation* observation = walk.next())
            if (!heaviest || observation->weight > heaviest->weight) heaviest = observation;
    }
    CWeatherStatus status(heaviest ? heaviest->status : defaultStatus);
    // One station's numbers must not pass for the local ones, which are averaged by GetMeanValue;
    // GetLocalWeatherStatus puts those in.
    status.visibility = kUnsetVisibility;
    status.temperature = kUnsetInteger;
    status.dewPoint = kUnsetInteger;
    status.altimeter = kUnsetAltimeter;
    status.windSpeed = kUnsetInteger;
    status.windHeading = kUnsetInteger;
    status.windGust = kUnsetInteger;
    return status;
}

void CWeather::UpdateAtmosphere(const SPosition&, CObjectWeatherData* data)
{
    // A default without a temperature or altimeter falls back to the
    // standard day's.
    const double defaultTemperature = isSet(defaultStatus.temperature) ? defaultStatus.temperature : 59.0;
    const double defaultAltimeter = defaultStatus.altimeter != kUnsetAltimeter ? defaultStatus.altimeter : 29.92;
    double temperatures = 0.0, temperatureWeights = 0.0;
    double pressures = 0.0, pressureWeights = 0.0;
    // Each station's values are first reduced to sea level by its own elevation, since readings
    // taken at different heights cannot be averaged directly. The data must not be null here,
    // unlike in GetMeanValue.
    CWeatherObservationIter walk(data->observations);
    while (const CWeatherObservation* observation = walk.next()) {
        const CWeatherStatus& status = observation->status;
        // Skips the station's altimeter as well, because the pressure reduction needs the
        // temperature.
        if (!isSet(status.temperature)) continue;
        const float elevation = static_cast<float>(observation->position.altitude);
        temperatures += SeaLevelTemperature(static_cast<float>(status.temperature), elevation) * observation->weight;
        temperatureWeights += observation->weight;
        // A station without an altimeter still counts for the temperature, which is why the two
        // means keep separate weights.
        if (status.altimeter == kUnsetAltimeter) continue;
        pressures += SeaLevelPressureFromAltimeter(static_cast<float>(status.altimeter),
                         static_cast<float>(status.temperature), elevation)
            * observation->weight;
        pressureWeights += observation->weight;
    }
    const double temperature = temperatureWeights > 0.0
        ? temperatures / temperatureWeights
        : SeaLevelTemperature(static_cast<float>(defaultTemperature), 0.0f);
    const double pressure = pressureWeights > 0.0
        ? pressures / pressureWeights
        : SeaLevelPressureFromAltimeter(static_cast<float>(defaultAltimeter), static_cast<float>(defaultTemperature), 0.0f);
    // Converts to the atmosphere's units: 59 °F becomes 518.67 °R, and 29.92 inHg becomes about
    // 2116 lb/ft².
    data->atmosphere.SetSeaLevelConditions(temperature + kWeatherRankineOffset, pressure / kWeatherInchesOfMercuryPerPound);
}

int CWeather::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'dfwt': {
        // Read into a local first: if the stream breaks off, the old default stays whole.
        // SetWeatherStatus then also marks the objects stale.
        CWeatherStatus status;
        status.ReadObject(stream, true);
        SetWeatherStatus(status);
        return kTagHandled;
    }
    case 'obsr': {
        // Owned here until the list takes it: a stream that breaks off
        // inside the observation throws out of its reading.
        std::unique_ptr<CWeatherObservation> observation(new (std::nothrow) CWeatherObservation);
        if (!observation) VRK_RAISE("No memory for new weather observation", gMsgOutOfMemory);
        observation->ReadObject(stream, true);
        observations.add(observation.release());
        return kTagHandled;
    }
    default: return CStreamableObject::ReadTag(tag, stream);
    }
}

void CWeather::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    // The kind of stream decides what is written: a 'levl' stream gets only the default status, a
    // 'wthr' stream only the observations, and others nothing beyond the base class's tags.
    // ReadTag accepts both tags from either.
    const STag kind = stream.GetStreamTag();
    if (kind == 'levl') {
        stream.WriteTag('dfwt', " --- default weather  ");
        defaultStatus.WriteObject(stream);
        return;
    }
    if (kind != 'wthr') return;
    CWeatherObservationIter walk(observations);
    while (CWeatherObservation* observation = walk.next()) {
        stream.WriteTag('obsr', " --- observation  ");
        observation->WriteObject(stream);
    }
}

double RandomGust(double x)
{
    // Favours weak gusts. With uniform draws, half the results lie below 0.5x, a quarter from 0.5x
    // to 0.75x, an eighth from 0.75x to 0.875x, and the last eighth is x itself. For x = 8, a
    // first draw of 0.25 gives 2. The result never exceeds a positive x.
    const double r1 = RandomFraction();
    if (r1 < 0.5) return r1 * x;
    const double r2 = RandomFraction();
    if (r2 < 0.5) return x * (r2 + 1.0) * 0.5;
    const double r3 = RandomFraction();
    if (r3 >= 0.5) return x;
    return x * (r3 * 0.25 + 0.75);
}

double GaussianRandom()
{
    // The polar method yields two independent normal values at a time; the second is kept for the
    // next call. This pair is shared by all callers.
    static bool held = false;
    static double kept = 0.0;
    if (held) {
        held = false;
        return kept;
    }
    double u = 0.0, v = 0.0, s = 0.0;
    // Draws points in a square until one falls inside the unit circle. The centre is rejected too,
    // as the logarithm and the division below need s above 0.
    do {
        u = 2.0 * RandomFraction() - 1.0;
        v = 2.0 * RandomFraction() - 1.0;
        s = u * u + v * v;
    } while (s >= 1.0 || s == 0.0);
    // The logarithm is negative for s below 1, so the root is real: s = 0.5 gives a factor of
    // about 1.665.
    const double factor = std::sqrt(-2.0 * std::log(s) / s);
    kept = u * factor;
    held = true;
    return v * factor;
}
