/*
 * Turns current values into the symbols that phrase rules speak. Each value setter converts to one
 * fixed unit and only stores the result; when a rule names the value, ResolveVariable picks the
 * method that converts it to the rule's unit and rewrites the symbol. Callsign, runway, clock,
 * site and spelled symbols are unknown to ResolveVariable, so their setters write the symbol at
 * once and must run before the phrase that uses it is built.
 */
#include "atc/phrases/zav_phrases.h"

#include <cctype>
#include <cstdio>

#include "foundation/errors/vrk_exception.h"
#include "foundation/math/units.h"
#include "foundation/text/vrk_str.h"
#include "platform/assertion.h"
#include "scenery/navigation/comm.h"

namespace {

// The two decimals are kept even when zero, so 118.3 becomes "118.30" and its last zero is a piece
// of its own when spelled.
std::string twoDecimals(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%3.2f", value);
    return text;
}

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }
// The cast matters because isalpha is undefined for the negative values a plain char can hold.
bool isLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// The word of each facility type; a type of several bits, or of none in the
// table, has none.
int32_t serviceFragment(int32_t type)
{
    switch (type) {
    case 1: return 1760;
    case 2: return 1110;
    case 4: return 1300;
    case 8: return 1030;
    case 16: return 1180;
    case 32: return 1580;
    case 64: return 1090;
    case 256:
    case 512: return 2510;
    default: return -1;
    }
}

constexpr int32_t kCentreFacility = 64;

} // namespace

// The stored value is whole knots, so a speed given in another unit is already rounded to an
// integer before it is converted again for speaking. The Say methods must name the same stored
// unit as these setters.
void CZavPhrases::SetWindSpeed(int32_t value, int32_t unit) { mWindSpeed = convertUnitsToInt(value, unit, kUnitKnots); }
void CZavPhrases::SetGustSpeed(int32_t value, int32_t unit) { mGustSpeed = convertUnitsToInt(value, unit, kUnitKnots); }
void CZavPhrases::SetTemperature(int32_t value, int32_t unit)
{
    mTemperature = convertUnitsToInt(value, unit, kUnitFahrenheit);
}
void CZavPhrases::SetDewpoint(int32_t value, int32_t unit) { mDewpoint = convertUnitsToInt(value, unit, kUnitFahrenheit); }
void CZavPhrases::SetAltitude(int32_t value, int32_t unit) { mAltitude = convertUnitsToInt(value, unit, kUnitFeet); }
void CZavPhrases::SetFlightAltitude(int32_t value, int32_t unit)
{
    mFlightAltitude = convertUnitsToInt(value, unit, kUnitFeet);
}
void CZavPhrases::SetVisibility(int32_t value, int32_t unit)
{
    mVisibility = convertUnitsToInt(value, unit, kUnitStatuteMiles);
}
void CZavPhrases::SetAltimeter(float value, int32_t unit)
{
    // Kept as a float, unlike the other converted values, because the two decimals are spoken.
    mAltimeter = static_cast<float>(convertUnits(value, unit, kUnitInHg));
}

bool CZavPhrases::ResolveVariable(int32_t speaker, const std::string& name, int32_t unit)
{
    using Say = void (CZavPhrases::*)(int32_t, int32_t);
    struct SVariable {
        const char* name;
        Say say;
    };
    // A name here must equal the symbol name its method writes, since the caller looks for the
    // symbol under the name it asked for. The match is exact, including case.
    static const SVariable kVariables[] = {
        { "wind_speed", &CZavPhrases::SayWindSpeed },
        { "gust_speed", &CZavPhrases::SayGustSpeed },
        { "wind_heading", &CZavPhrases::SayWindHeading },
        { "altitude", &CZavPhrases::SayAltitude },
        { "frequency", &CZavPhrases::SayFrequency },
        { "temperature", &CZavPhrases::SayTemperature },
        { "altimeter", &CZavPhrases::SayAltimeter },
        { "visibility", &CZavPhrases::SayVisibility },
        { "flight_altitude", &CZavPhrases::SayFlightAltitude },
        { "dewpoint", &CZavPhrases::SayDewpoint },
    };
    for (const SVariable& variable : kVariables) {
        if (name == variable.name) {
            (this->*variable.say)(speaker, unit);
            return true;
        }
    }
    return false;
}

void CZavPhrases::SayWindSpeed(int32_t speaker, int32_t unit)
{
    SetSymbolNumber(speaker, "wind_speed", convertUnitsToInt(mWindSpeed, kUnitKnots, unit));
}
void CZavPhrases::SayGustSpeed(int32_t speaker, int32_t unit)
{
    SetSymbolNumber(speaker, "gust_speed", convertUnitsToInt(mGustSpeed, kUnitKnots, unit));
}
// A wind direction is said as its three digits, as a heading is, and north
// as 360: "three six zero", "zero five zero"; never "zero" or "fifty".
void CZavPhrases::SayWindHeading(int32_t speaker, int32_t)
{
    // The remainder lies between -359 and 359, and adding 360 to zero or less brings it into 1 to
    // 360: -10 gives 350, 360 gives 0 and then 360, 725 gives 5 and is spelled "005".
    int32_t degrees = mWindHeading % 360;
    if (degrees <= 0) degrees += 360;
    char digits[8];
    std::snprintf(digits, sizeof digits, "%03d", static_cast<int>(degrees));
    SetSymbolSpelled(speaker, "wind_heading", digits);
}
void CZavPhrases::SayTemperature(int32_t speaker, int32_t unit)
{
    SetSymbolNumber(speaker, "temperature", convertUnitsToInt(mTemperature, kUnitFahrenheit, unit));
}
void CZavPhrases::SayDewpoint(int32_t speaker, int32_t unit)
{
    SetSymbolNumber(speaker, "dewpoint", convertUnitsToInt(mDewpoint, kUnitFahrenheit, unit));
}
void CZavPhrases::SayVisibility(int32_t speaker, int32_t unit)
{
    SetSymbolNumber(speaker, "visibility", convertUnitsToInt(mVisibility, kUnitStatuteMiles, unit));
}
void CZavPhrases::SayAltitude(int32_t speaker, int32_t unit)
{
    SetAltitudeSymbol(speaker, "altitude", convertUnitsToInt(mAltitude, kUnitFeet, unit), false);
}
void CZavPhrases::SayFlightAltitude(int32_t speaker, int32_t unit)
{
    SetAltitudeSymbol(speaker, "flight_altitude", convertUnitsToInt(mFlightAltitude, kUnitFeet, unit), true);
}
void CZavPhrases::SayFrequency(int32_t speaker, int32_t)
{
    SetSymbolSpelled(speaker, "frequency", twoDecimals(mFrequency));
}
void CZavPhrases::SayAltimeter(int32_t speaker, int32_t unit)
{
    SetSymbolSpelled(speaker, "altimeter", twoDecimals(convertUnits(mAltimeter, kUnitInHg, unit)));
}

void CZavPhrases::AddEven(int32_t speaker, CPhraseSymbol& symbol, const std::string& word)
{
    // A word the speaker lacks is still added, as fragment -1; callers that want nothing said must
    // test before calling.
    AddEvenNumber(symbol, FragmentNumber(speaker, word));
}

void CZavPhrases::AddEvenNumber(CPhraseSymbol& symbol, int32_t number)
{
    symbol.specifiers.push_back(std::make_unique<CPhraseFragmentSpecifier>(number, kInflectionEven));
}

void CZavPhrases::SetAltitudeSymbol(int32_t speaker, const std::string& symbolName, int32_t feet, bool flightLevel)
{
    // 17999 is the last value said in feet. 18000 becomes 180, said as "flight level" and then one
    // rising, eight even and zero falling.
    if (flightLevel && feet > 17999) {
        CPhraseSymbol& symbol = GetSymbol(symbolName);
        AddEven(speaker, symbol, "flight level");
        std::vector<std::string> digits;
        for (char c : std::to_string(feet / 100)) digits.push_back(GetDigitWord(c));
        AddRun(speaker, symbol, digits);
        return;
    }
    // Values below 100 keep no scale word. 12000 is said as the digits of 12, then "thousand" and
    // "feet"; 800 as eight, "hundred", "feet".
    const char* scale = nullptr;
    int32_t spoken = feet;
    if (feet >= 1000) {
        spoken = feet / 1000;
        scale = "thousand";
    } else if (feet >= 100) {
        spoken = feet / 100;
        scale = "hundred";
    }
    SetSymbolNumber(speaker, symbolName, spoken);
    // FindSymbol and not GetSymbol, which would empty the number just written. The dereference
    // relies on SetSymbolNumber having left a symbol of this name.
    CPhraseSymbol& symbol = *FindSymbol(symbolName);
    if (scale) AddEven(speaker, symbol, scale);
    symbol.specifiers.push_back(std::make_unique<CPhraseText>(" "));
    AddEven(speaker, symbol, "feet");
}

void CZavPhrases::SetCharacterSymbol(int32_t speaker, const std::string& symbolName, const std::string& text)
{
    CPhraseSymbol& symbol = GetSymbol(symbolName);
    // Letters get their letter names here, not the phonetic words of a callsign, and every piece
    // is even. Other characters add nothing.
    for (char c : text) {
        if (isDecimalDigit(c)) AddEven(speaker, symbol, GetDigitWord(c));
        else if (isLetter(c)) AddEven(speaker, symbol, GetLetterName(c));
    }
}

void CZavPhrases::SetRunwaySymbol(int32_t speaker, const std::string& symbolName, const std::string& designator)
{
    CPhraseSymbol& symbol = GetSymbol(symbolName);
    for (char c : designator) {
        // The side letter is accepted in either case and has a fixed fragment number, so only
        // digits need the speaker's names: "27L" gives two, seven and fragment 1400.
        switch (std::toupper(static_cast<unsigned char>(c))) {
        case 'C': AddEvenNumber(symbol, 1080); break;
        case 'L': AddEvenNumber(symbol, 1400); break;
        case 'R': AddEvenNumber(symbol, 1605); break;
        default:
            if (isDecimalDigit(c)) AddEven(speaker, symbol, GetDigitWord(c));
            break;
        }
    }
}

void CZavPhrases::SetClockSymbol(int32_t speaker, int32_t position)
{
    // GetSymbol empties the symbol first, so it holds one piece however often the position
    // changes.
    AddEven(speaker, GetSymbol("oclock"), GetClockWord(position));
}

void CZavPhrases::SetCallsignSymbols(int32_t speaker, const std::string& make, const std::string& acid, bool heavy)
{
    CPhraseSymbol& makeSymbol = GetSymbol("make");
    const int32_t makeNumber = FragmentNumber(speaker, make);
    if (makeNumber == 1000) platform::checkFailed("fragSpec->number != 1000", ZAV_SOURCE_FILE, __LINE__);
    // A make the speaker has no fragment for leaves the symbol empty, so the previous aircraft's
    // make is not said.
    if (makeNumber >= 0) AddEvenNumber(makeSymbol, makeNumber);

    CPhraseSymbol& acidSymbol = GetSymbol("acid");
    for (char c : acid) {
        if (isDecimalDigit(c)) AddEven(speaker, acidSymbol, GetDigitWord(c));
        else if (isLetter(c)) AddEven(speaker, acidSymbol, GetPhoneticWord(c));
    }

    // Emptied even when the aircraft is not heavy; otherwise the word would carry over from an
    // earlier callsign.
    CPhraseSymbol& heavySymbol = GetSymbol("heavy");
    if (heavy) AddEven(speaker, heavySymbol, "heavy");
}

void CZavPhrases::SetSiteSymbols(int32_t speaker, const std::string& facility, const CComm& comm)
{
    CPhraseSymbol& site = GetSymbol("site");
    CPhraseSymbol& service = GetSymbol("service");
    const int32_t number = serviceFragment(comm.GetType());
    if (comm.GetType() == kCentreFacility) {
        // A centre has no field to spell: it is called by its own name
        // ("SAMPLE CENTER"), written as the area gives it. The service word
        // voices the name's last word when that is the word "center".
        std::string name = comm.GetName().getText();
        std::string last;
        // "SAMPLE CENTER" splits at its last blank into site text "SAMPLE" and service text
        // "CENTER". A name that is only "CENTER" is erased whole and adds no site text. With any
        // other last word the name stays complete and the service fragment keeps its own text.
        const size_t blank = name.find_last_of(' ');
        const std::string tail = blank == std::string::npos ? name : name.substr(blank + 1);
        if (VRKStr(tail.c_str()).compare("CENTER", false) == 0) {
            last = tail;
            name.erase(blank == std::string::npos ? 0 : blank);
        }
        if (!name.empty()) site.specifiers.push_back(std::make_unique<CPhraseText>(name));
        service.specifiers.push_back(std::make_unique<CPhraseFragmentSpecifier>(number, kInflectionDown, last));
        return;
    }
    for (char c : facility) {
        const std::string word = GetCharacterName(c);
        // Characters without a fragment name are dropped here, since AddEven would add them as
        // fragment -1.
        if (word != "not found") AddEven(speaker, site, word);
    }
    // A facility type without a word leaves the service symbol empty, as GetSymbol has already
    // cleared the former one.
    if (number >= 0)
        service.specifiers.push_back(std::make_unique<CPhraseFragmentSpecifier>(number, kInflectionDown));
}
