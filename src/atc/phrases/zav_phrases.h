#pragma once
// The simulator's phrase dictionary: the dictionary that also keeps the
// current values the controllers speak (wind, altimeter, frequency ...) and
// fills the symbol of such a variable with the spoken form of its value, in
// the unit the rule asks for, whenever a phrase speaks it.
#include <cstdint>
#include <string>

#include "atc/phrases/phrase_dictionary.h"

class CComm;

class CZavPhrases : public CPhraseDictionary {
public:
    CZavPhrases() = default;

    // Each setter converts the value from its unit into the stored one
    // (integers truncated toward zero).
    void SetWindSpeed(int32_t value, int32_t unit);
    void SetGustSpeed(int32_t value, int32_t unit);
    void SetWindHeading(int32_t degrees) { mWindHeading = degrees; }
    void SetTemperature(int32_t value, int32_t unit);
    void SetDewpoint(int32_t value, int32_t unit);
    void SetAltitude(int32_t value, int32_t unit);
    void SetFlightAltitude(int32_t value, int32_t unit);
    void SetVisibility(int32_t value, int32_t unit);
    void SetFrequency(float megahertz) { mFrequency = megahertz; }
    void SetAltimeter(float value, int32_t unit);

    int32_t GetWindSpeed() const { return mWindSpeed; }
    float GetAltimeter() const { return mAltimeter; }

    // Fills the symbol of a stored value in the requested unit.
    bool ResolveVariable(int32_t speaker, const std::string& name, int32_t unit) override;

    void SayWindSpeed(int32_t speaker, int32_t unit);
    void SayGustSpeed(int32_t speaker, int32_t unit);
    // Three digits, north as 360 ("zero five zero", "three six zero").
    void SayWindHeading(int32_t speaker, int32_t unit);
    void SayTemperature(int32_t speaker, int32_t unit);
    void SayDewpoint(int32_t speaker, int32_t unit);
    void SayVisibility(int32_t speaker, int32_t unit);
    void SayAltitude(int32_t speaker, int32_t unit);
    void SayFlightAltitude(int32_t speaker, int32_t unit);
    void SayFrequency(int32_t speaker, int32_t unit);
    void SayAltimeter(int32_t speaker, int32_t unit);

    // Flight levels from 18,000 feet when asked; below, thousands or
    // hundreds of feet (the rest is dropped), or the feet themselves.
    void SetAltitudeSymbol(int32_t speaker, const std::string& symbol, int32_t feet, bool flightLevel);
    // One even piece per digit or letter (the fragment named by the capital
    // letter); other characters say nothing.
    void SetCharacterSymbol(int32_t speaker, const std::string& symbol, const std::string& text);
    // Digits and the letters C, L and R of a runway designator.
    void SetRunwaySymbol(int32_t speaker, const std::string& symbol, const std::string& designator);
    // The symbol "oclock".
    void SetClockSymbol(int32_t speaker, int32_t position);
    // The symbols "make", "acid" (digits and phonetic letters) and "heavy".
    void SetCallsignSymbols(int32_t speaker, const std::string& make, const std::string& acid, bool heavy);
    // The symbols "site" (the facility's characters; for a centre its area's
    // name, "SAMPLE CENTER", as written) and "service" (the facility type's
    // word, falling; none for a type that is not exactly one facility of the
    // table; a centre's shows the name's last word "CENTER" when it has it).
    void SetSiteSymbols(int32_t speaker, const std::string& facility, const CComm& comm);

private:
    void AddEven(int32_t speaker, CPhraseSymbol& symbol, const std::string& word);
    void AddEvenNumber(CPhraseSymbol& symbol, int32_t number);

    // Every stored value starts at 0.
    int32_t mWindSpeed = 0;     // knots
    int32_t mWindHeading = 0;   // degrees
    int32_t mGustSpeed = 0;     // knots
    int32_t mTemperature = 0;   // Fahrenheit
    float mFrequency = 0.0f;    // MHz
    float mAltimeter = 0.0f;    // inches of mercury
    int32_t mDewpoint = 0;      // Fahrenheit
    int32_t mAltitude = 0;      // feet
    int32_t mVisibility = 0;    // statute miles
    int32_t mFlightAltitude = 0; // feet
};
