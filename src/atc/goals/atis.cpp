/*
 * Composes a spoken weather report for a site and queues it again whenever the frequency is clear
 * and no controller message waits. Update decides when to speak and collects the weather and the
 * time, ComposeBroadcast fills the subscription's msg, and Say queues a copy. The phrase symbols
 * are shared state of the dictionary, so a value has to be set before the phrase that speaks it is
 * added. Values marked as unset leave their phrases out.
 */
#include "atc/goals/atis.h"

#include <cstdio>
#include <string>

#include "atc/atc_site.h"
#include "atc/atc_subscription.h"
#include "atc/goals/atc_top.h"
#include "atc/phrases/phrase_dictionary.h"
#include "atc/phrases/zav_phrases.h"
#include "atc/radio_transmission_list.h"
#include "foundation/math/units.h"
#include "foundation/time/vrk_time.h"
#include "scenery/airports/airport.h"
#include "scenery/navigation/comm.h"
#include "sim/situation.h"
#include "sky/weather/weather_status.h"

namespace {

// The frequency the broadcast sends pilots to: clearance delivery, else the
// tower; 0 for none.
double atisContactFrequency(const CATCSite& site)
{
    CComm found;
    // A clearance delivery with frequency 0 counts as none, and the tower is tried next.
    if (site.FindComm(kCommClearance, found) && found.GetFrequency(0) != 0.0) return found.GetFrequency(0);
    if (site.FindComm(kCommTower, found)) return found.GetFrequency(0);
    return 0.0;
}

const char* atisIntensityFragment(int32_t intensity)
{
    // Moderate is tested first and wins when both bits are set; with neither bit the answer is
    // light.
    if (intensity & kWeatherModerate) return "moderate";
    if (intensity & kWeatherHeavy) return "heavy";
    return "light";
}

} // namespace

CGoalATIS::CGoalATIS(CATCSubscription* subscription) { CGoalATIS::Start(subscription); }

void CGoalATIS::Start(CATCSubscription* subscription)
{
    CATCGoal::Start(subscription);
    broadcastTimer = 0.0f;
    repeatInterval = 0.0f;
    ChooseVoice(2, kCommATIS);
}

void CGoalATIS::AddATISPhrase(int32_t phrase) { atc->AddPhrase(atc->msg, phrase, STag('atis'), -1); }

void CGoalATIS::ComposeBroadcast(const CWeatherStatus& weather, int32_t hours, int32_t minutes)
{
    if (!atc || !gPhrases) return;
    CZavPhrases& phrases = *gPhrases;
    const int32_t speaker = atc->atcSpeakerNumber;
    atc->PrepareControllerMessage(atc->msg);
    // The broadcast has no call-sign header.
    atc->msg.text.clear();
    atc->msg.waves.clear();

    std::string airport;
    if (const CATCSite* site = atc->GetSite(); site && site->GetAirport()) {
        const CAirport& field = *site->GetAirport();
        const VRKStr& faa = field.mFAAIdentifier;
        // A three-character FAA identifier is preferred, otherwise the ICAO one is used. Without a
        // site or an airport the symbol is set to an empty text.
        airport = faa.getLength() == 3 ? faa.getText() : field.mICAOIdentifier.getText();
        if (airport.size() > 32) airport.resize(32);
    }
    phrases.SetCharacterSymbol(speaker, "airport", airport);
    // Hours 0 to 23 give the letters A to X, so 14 gives O. The caller must keep hours in that
    // range.
    const char letter = static_cast<char>('A' + hours);
    phrases.SetSymbolSpelled(speaker, "atis_code", std::string(1, letter));
    atc->atisCode = letter;
    char zulu[16];
    // Minutes are cut down to the half hour: 14:47 becomes 1430 and 14:29 becomes 1400.
    std::snprintf(zulu, sizeof zulu, "%02d%02d", hours, minutes < 30 ? 0 : 30);
    phrases.SetSymbolSpelled(speaker, "zulu_time", zulu);
    AddATISPhrase(1000);

    if (weather.windSpeed != kUnsetInteger) {
        if (weather.windSpeed == 0) {
            AddATISPhrase(1030);
        } else {
            phrases.SetWindSpeed(weather.windSpeed, kUnitKnots);
            // Rounds to the nearest ten degrees: 247 gives 24.7, plus 0.5 is 25.2, cut to 25, so
            // 250 is said.
            phrases.SetWindHeading(static_cast<int32_t>(weather.windHeading / 10.0 + 0.5) * 10);
            const int32_t gust = weather.windGust;
            // A gust is mentioned only above the steady wind: 12 knots gusting 12 is said as plain
            // wind with phrase 1010.
            if (gust != kUnsetInteger && gust > weather.windSpeed && gust != 0) {
                phrases.SetGustSpeed(gust, kUnitKnots);
                AddATISPhrase(1020);
            } else {
                AddATISPhrase(1010);
            }
        }
    }
    if (weather.visibility != kUnsetVisibility) {
        phrases.SetVisibility(static_cast<int32_t>(weather.visibility), kUnitStatuteMiles);
        AddATISPhrase(1040);
    }

    CWeatherStatus copy(weather);
    uint32_t group = 0;
    // Snow and rain share phrase 1130, so both symbols are set anew before each use. When both
    // fall, the phrase is added twice, snow first.
    if (copy.GetSnowGroup(group)) {
        phrases.SetSymbolFragment(speaker, "intensity", atisIntensityFragment(copy.GetPrecipitationIntensity()),
            kInflectionEven);
        phrases.SetSymbolFragment(speaker, "precipitation", "snow", kInflectionDown);
        AddATISPhrase(1130);
    }
    if (copy.GetRainGroup(group)) {
        phrases.SetSymbolFragment(speaker, "intensity", atisIntensityFragment(copy.GetPrecipitationIntensity()),
            kInflectionEven);
        phrases.SetSymbolFragment(speaker, "precipitation", "rain", kInflectionUp);
        AddATISPhrase(1130);
    }

    // The count is limited to the size of the layer array, so a larger value cannot lead the loop
    // past its end.
    const int32_t layers = weather.cloudLayerCount < MAX_CLOUD_LAYERS ? weather.cloudLayerCount : MAX_CLOUD_LAYERS;
    for (int32_t i = 0; i < layers; ++i) {
        const SCloudLayer& layer = weather.cloudLayers[i];
        phrases.SetAltitude(static_cast<int32_t>(layer.base), kUnitFeet);
        if (!layer.inUse) continue;
        // Each coverage from 2 to 5 has its own phrase; a layer with another value goes
        // unmentioned.
        switch (layer.coverage) {
        case 2: AddATISPhrase(1070); break;
        case 3: AddATISPhrase(1060); break;
        case 4: AddATISPhrase(1080); break;
        case 5: AddATISPhrase(1090); break;
        default: break;
        }
    }

    if (weather.temperature != kUnsetInteger) {
        phrases.SetTemperature(weather.temperature, kUnitFahrenheit);
        AddATISPhrase(1100);
        // The dew point is said only after a temperature, and one above the temperature is left
        // out.
        if (weather.dewPoint != kUnsetInteger && weather.dewPoint <= weather.temperature) {
            phrases.SetDewpoint(weather.dewPoint, kUnitFahrenheit);
            AddATISPhrase(1110);
        }
    }
    if (weather.altimeter != kUnsetAltimeter) {
        phrases.SetAltimeter(static_cast<float>(weather.altimeter), kUnitInHg);
        AddATISPhrase(1120);
    }

    // Without a contact frequency the three closing phrases are left out together.
    const double contact = atc->GetSite() ? atisContactFrequency(*atc->GetSite()) : 0.0;
    if (contact != 0.0) {
        AddATISPhrase(1150);
        phrases.SetFrequency(static_cast<float>(contact));
        AddATISPhrase(1160);
        AddATISPhrase(1170);
    }
}

// The base update is not called: this goal runs no sub-goal, and sending from the queue is left to
// the root.
void CGoalATIS::Update(float seconds)
{
    // Without a voice (its file was damaged, and told) there are no words to
    // broadcast: the frequency stays quiet.
    if (!atc || !gFrequencySpectrum || atc->atcSpeakerNumber < 0) return;
    // With an interval of 0 the timer plays no part, and only the clear frequency and the empty
    // queue hold a broadcast back.
    if (repeatInterval > 0.0f) {
        broadcastTimer += seconds;
        if (broadcastTimer < repeatInterval) return;
    }
    if (!gFrequencySpectrum->IsFrequencyClear(atc->frequency, atc->GetTransmitterPosition())) return;
    // One broadcast waits at a time: the root puts it on the air.
    if (!atc->controllerToPilot.IsEmpty()) return;
    // Reset only when a broadcast is really composed. If the interval runs out on a busy
    // frequency, the timer stays past it and the broadcast follows as soon as the way is free.
    broadcastTimer = 0.0f;
    CWeatherStatus weather;
    // Without a site the report is made from a default weather record.
    if (CATCSite* site = atc->GetSite()) weather = site->GetWeatherStatus();
    CVRKTime now;
    if (gSituation) gSituation->GetTimeOfDay(now);
    // The modulo keeps the hour within 0 to 23, which the code letter needs.
    ComposeBroadcast(weather, now.hour % 24, now.min);
    Say();
}
