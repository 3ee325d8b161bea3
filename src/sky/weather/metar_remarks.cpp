// The remark groups of a METAR report (the section after "RMK"). Each
// parser looks at the tokens from one place on and answers how many it took;
// the first that takes any wins, in the order of decodeRemark. What they
// read fills the report record only: the weather status takes none of it.
#include <string>

#include "sky/weather/metar_report.h"
#include "sky/weather/metar_tokens.h"

namespace metar {

namespace {

// Tries to read one remark group at a fixed place in the token list. Each parser returns the
// number of tokens it took, or 0 when the group is not its own. A parser that returns 0 has
// written nothing to the record, so the next one can try the same tokens; keep to that by checking
// first and storing afterwards.
class CRemarkParser {
public:
    CRemarkParser(const std::vector<Token>& tokens, size_t at, SMetarRemarks& remarks)
        : mTokens(tokens), mAt(at), mRemarks(remarks)
    {
    }

    size_t run();

private:
    // Past the end of the list this gives an empty token, which matches no keyword, so the parsers
    // can look ahead without checking the bounds themselves.
    Token token(size_t offset = 0) const { return mAt + offset < mTokens.size() ? mTokens[mAt + offset] : Token(); }

    size_t tornadic();
    size_t automatedType();
    size_t peakWind();
    size_t windShift();
    size_t namedVisibility(Token name, float& miles);
    size_t variableVisibility();
    size_t secondSiteVisibility();
    size_t lightning();
    size_t thunderstormPlace();
    size_t weatherTimes();
    size_t variableCeiling();
    size_t secondSiteCeiling();
    size_t partialObscuration();
    size_t sectorVisibility();
    size_t hailSize();
    size_t virga();
    size_t variableSkyCover();
    size_t indicator();
    size_t numericGroup();
    size_t dispatchVisualRange();

    // A visibility of one token ("2", "1/2") or two ("1 1/2") from offset on.
    size_t milesAt(size_t offset, float& miles) const;

    // Both the tokens and the record are held by reference and must outlive the parser. mAt stays
    // put during a parse; the parsers count offsets from it.
    const std::vector<Token>& mTokens;
    size_t mAt;
    SMetarRemarks& mRemarks;
};

bool isCompassPoint(Token text)
{
    for (const char* point : {"N", "NE", "E", "SE", "S", "SW", "W", "NW"})
        if (text == point) return true;
    return false;
}

// N, NE ... , ALQDS / ALQS (all quadrants), or a range such as "N-NE" or
// "SW-N".
bool isDirection(Token text)
{
    if (text == "ALQDS" || text == "ALQS") return true;
    const size_t dash = text.find('-');
    if (dash == Token::npos) return isCompassPoint(text);
    // The part after the first dash is tested as a direction again, so a chain such as "N-NE-E"
    // passes. A trailing dash leaves an empty part, which is no compass point, and the text is
    // refused.
    return isCompassPoint(text.substr(0, dash)) && isDirection(text.substr(dash + 1));
}

bool isPlace(Token text)
{
    for (const char* place : {"DSNT", "VC", "VCY", "OVHD", "OHD"})
        if (text == place) return true;
    return false;
}

bool isSecondSite(Token text)
{
    // The length test refuses a bare "RY" that names no runway.
    return (text.substr(0, 2) == "RY" || text.substr(0, 3) == "RWY") && text.size() > 2;
}

bool isCover(Token text)
{
    return text == "FEW" || text == "SCT" || text == "BKN" || text == "OVC";
}

// "hhmm" or "mm".
bool remarkTime(Token text, SMetarRemarkTime& time)
{
    if (!isDigits(text) || (text.size() != 2 && text.size() != 4)) return false;
    // With two digits only the minute is written and the hour keeps the value it had: "0159" gives
    // hour 1 and minute 59, "07" gives minute 7 alone. Nothing is written when the text is
    // refused.
    if (text.size() == 4) time.hour = toInt(text.substr(0, 2));
    time.minute = toInt(text.substr(text.size() - 2));
    return true;
}

// Begin and end times "B..E..", "B..", "E..": the characters taken, 0 when
// the text does not start with one.
size_t timesAt(Token text, SMetarRemarkTime& begin, SMetarRemarkTime& end)
{
    size_t at = 0;
    // B is looked for before E, and either may be absent. "B07E20" takes 3 characters for the
    // beginning and 3 more for the end, so the answer is 6.
    for (char letter : {'B', 'E'}) {
        if (at >= text.size() || text[at] != letter) continue;
        size_t digits = 0;
        while (at + 1 + digits < text.size() && digits < 4
               && std::isdigit(static_cast<unsigned char>(text[at + 1 + digits])))
            ++digits;
        // Any other digit count stops the scan but keeps what was read before it: "B07E2" answers
        // 3. Callers compare the answer with the text length or go on parsing the rest.
        if (digits != 2 && digits != 4) break;
        remarkTime(text.substr(at + 1, digits), letter == 'B' ? begin : end);
        at += 1 + digits;
    }
    return at;
}

// "sTTT": sign digit (1 below zero) and tenths of a degree.
float signedTenths(Token text)
{
    // The text must not be empty. "0261" gives 26.1 and "1017" gives -1.7.
    const float value = static_cast<float>(toInt(text.substr(1))) / 10.0f;
    return text[0] == '1' ? -value : value;
}

} // namespace

size_t CRemarkParser::milesAt(size_t offset, float& miles) const
{
    float whole = 0.0f, fraction = 0.0f;
    const Token first = token(offset);
    if (!milesValue(first, whole)) return 0;
    // A second token is joined only when the first has no slash and the second has one: "1 1/2"
    // gives 1.5 and takes two tokens, while "1/2" stands alone. miles is written only on success,
    // so callers may pass a field of the record.
    if (first.find('/') == Token::npos && token(offset + 1).find('/') != Token::npos
        && milesValue(token(offset + 1), fraction)) {
        miles = whole + fraction;
        return 2;
    }
    miles = whole;
    return 1;
}

size_t CRemarkParser::tornadic()
{
    size_t taken = 0;
    if (token() == "FUNNEL" && token(1) == "CLOUD") {
        copyField(mRemarks.tornadicType, "FUNNEL CLOUD");
        taken = 2;
    } else {
        for (const char* kind : {"TORNADO", "TORNADOS", "TORNADOES", "WATERSPOUT", "WATERSPOUTS"}) {
            if (token() != kind) continue;
            copyField(mRemarks.tornadicType, kind);
            taken = 1;
        }
        if (!taken) return 0;
    }
    const Token times = token(taken);
    // The times must fill the whole token. A lone "E" yields 0 characters here and is left to be
    // read as a direction below. The empty test matters at the end of the list, where 0 characters
    // would equal the length 0 and count a token that does not exist.
    if (!times.empty() && timesAt(times, mRemarks.tornadicBegin, mRemarks.tornadicEnd) == times.size()) ++taken;
    // Distance, direction and movement are each optional but are looked for in this order, and
    // each one found moves taken to the next token.
    if (isDigits(token(taken))) mRemarks.tornadicDistance = toInt(token(taken++));
    if (isDirection(token(taken))) copyField(mRemarks.tornadicDirection, token(taken++));
    if (token(taken) == "MOV" && isDirection(token(taken + 1))) {
        copyField(mRemarks.tornadicMovement, token(taken + 1));
        taken += 2;
    }
    return taken;
}

size_t CRemarkParser::automatedType()
{
    for (const char* type : {"AO1", "AO2", "A01", "A01A", "A02", "A02A", "AOA", "A0A", "AO1A", "AO2A"}) {
        if (token() != type) continue;
        copyField(mRemarks.automatedType, token());
        return 1;
    }
    return 0;
}

// PK WND dddff(f)/(hh)mm.
size_t CRemarkParser::peakWind()
{
    if (token() != "PK" || token(1) != "WND") return 0;
    const Token wind = token(2);
    const size_t slash = wind.find('/');
    // The slash sits after three digits of direction and two or three of speed, so it can only be
    // at 5 or 6. "28045/1955" gives direction 280, speed 45 and the time 19:55.
    if (slash == Token::npos || (slash != 5 && slash != 6) || !isDigits(wind.substr(0, slash))) return 0;
    SMetarRemarkTime time;
    if (!remarkTime(wind.substr(slash + 1), time)) return 0;
    mRemarks.peakWindDirection = toInt(wind.substr(0, 3));
    mRemarks.peakWindSpeed = toInt(wind.substr(3, slash - 3));
    // Both parts come from a fresh time, so a group with minutes alone also puts the hour back to
    // its default.
    mRemarks.peakWindHour = time.hour;
    mRemarks.peakWindMinute = time.minute;
    return 3;
}

// WSHFT (hh)mm, optionally FROPA.
size_t CRemarkParser::windShift()
{
    // The time goes straight into the record, which is sound because remarkTime stores nothing
    // until its checks have passed.
    if (token() != "WSHFT" || !remarkTime(token(1), mRemarks.windShift)) return 0;
    if (token(2) != "FROPA") return 2;
    mRemarks.frontalPassage = true;
    return 3;
}

// TWR VIS vv, SFC VIS vv.
size_t CRemarkParser::namedVisibility(Token name, float& miles)
{
    if (token() != name || token(1) != "VIS") return 0;
    // The two words before the value are added to the count: "TWR VIS 1 1/2" takes 4 tokens.
    const size_t taken = milesAt(2, miles);
    return taken ? 2 + taken : 0;
}

// VIS vvVvv, where either side may be a whole number and a fraction
// ("VIS 1 1/2V2", "VIS 1/2V1 1/2").
size_t CRemarkParser::variableVisibility()
{
    if (token() != "VIS") return 0;
    size_t at = 1;
    float whole = 0.0f;
    // A first token without a V can only be the whole number of the lower bound. "VIS 1 1/2V2"
    // keeps 1 here, reads 1/2 and 2 from the range and stores 1.5 to 2. A direction such as "NE"
    // is no number and is left for sectorVisibility.
    if (token(at).find('V') == Token::npos) {
        if (!isDigits(token(at))) return 0;
        whole = static_cast<float>(toInt(token(at)));
        ++at;
    }
    const Token range = token(at);
    const size_t v = range.find('V');
    if (v == Token::npos) return 0;
    float lowest = 0.0f, highest = 0.0f;
    if (!milesValue(range.substr(0, v), lowest) || !milesValue(range.substr(v + 1), highest)) return 0;
    ++at;
    float fraction = 0.0f;
    // The upper bound may go on in the next token, but only if it is not a fraction already. "VIS
    // 1/2V1 1/2" reads 1 as the upper bound, adds 1/2 and stores 0.5 to 1.5.
    if (range.substr(v + 1).find('/') == Token::npos && token(at).find('/') != Token::npos
        && milesValue(token(at), fraction)) {
        highest += fraction;
        ++at;
    }
    mRemarks.visibilityLowest = whole + lowest;
    mRemarks.visibilityHighest = highest;
    return at;
}

// VIS vv RY11 / RWY28L.
size_t CRemarkParser::secondSiteVisibility()
{
    if (token() != "VIS") return 0;
    float miles = 0.0f;
    const size_t taken = milesAt(1, miles);
    // The runway follows the value, whose length varies: it is token 2 in "VIS 2 RY11" and token 3
    // in "VIS 1 1/2 RWY28L". Without a runway the group is refused.
    if (!taken || !isSecondSite(token(1 + taken))) return 0;
    mRemarks.secondSiteVisibility = miles;
    copyField(mRemarks.secondSiteVisibilityLocation, token(1 + taken));
    return 2 + taken;
}

// (OCNL|FRQ|CNS) LTG(CG|IC|CC|CA)* (DSNT|VC|...) (directions), and VCTS.
size_t CRemarkParser::lightning()
{
    if (token() == "VCTS") {
        mRemarks.thunderstormVicinity = true;
        return 1;
    }
    size_t at = 0;
    const Token frequency = token();
    if (frequency == "OCNL" || frequency == "FRQ" || frequency == "CNS") at = 1;
    const Token word = token(at);
    if (word.substr(0, 3) != "LTG") return 0;
    // The kinds are gathered in locals so that an unknown one can still refuse the group with the
    // record unchanged.
    bool cloudGround = false, inCloud = false, cloudCloud = false, cloudAir = false;
    // The kinds are read two letters at a time, so "LTGICCG" sets in-cloud and cloud-to-ground. An
    // odd letter at the end matches no kind and returns before remove_prefix could run past the
    // end. A plain "LTG" is accepted with no kind set.
    for (Token kinds = word.substr(3); !kinds.empty(); kinds.remove_prefix(2)) {
        const Token kind = kinds.substr(0, 2);
        if (kind == "CG")
            cloudGround = true;
        else if (kind == "IC")
            inCloud = true;
        else if (kind == "CC")
            cloudCloud = true;
        else if (kind == "CA")
            cloudAir = true;
        else
            return 0;
    }
    if (at == 1) copyField(mRemarks.lightningFrequency, frequency);
    mRemarks.lightningCloudGround = cloudGround;
    mRemarks.lightningInCloud = inCloud;
    mRemarks.lightningCloudCloud = cloudCloud;
    mRemarks.lightningCloudAir = cloudAir;
    ++at;
    // Places and directions may be mixed in any order. The last place replaces earlier ones, but
    // the first direction stays, even one stored by an earlier lightning group. The empty token
    // past the end stops the loop.
    while (isPlace(token(at)) || isDirection(token(at)) || token(at) == "AND") {
        if (isPlace(token(at))) copyField(mRemarks.lightningPlace, token(at));
        if (isDirection(token(at)) && !mRemarks.lightningDirection[0])
            copyField(mRemarks.lightningDirection, token(at));
        ++at;
    }
    return at;
}

// TS with its place and directions, and MOV with a direction.
size_t CRemarkParser::thunderstormPlace()
{
    // A place or direction must follow at once, so a lone "TS" is refused.
    if (token() != "TS" || !(isPlace(token(1)) || isDirection(token(1)))) return 0;
    size_t at = 1;
    std::string place;
    while (isPlace(token(at)) || isDirection(token(at)) || token(at) == "AND") {
        // The words are joined with spaces and "AND" is dropped: "TS OHD AND NW MOV E" stores the
        // place "OHD NW" and the movement "E", and takes 6 tokens.
        if (token(at) != "AND") {
            if (!place.empty()) place += ' ';
            place += token(at);
        }
        ++at;
    }
    copyField(mRemarks.thunderstormPlace, place);
    if (token(at) == "MOV" && isDirection(token(at + 1))) {
        copyField(mRemarks.thunderstormMovement, token(at + 1));
        at += 2;
    }
    return at;
}

// Begin and end of weather: one or more runs of a weather code followed by
// B and E times ("RAB07E20SNB20", "TSB0159E30").
size_t CRemarkParser::weatherTimes()
{
    Token rest = token();
    // The runs are collected here first, because a fault late in the token refuses all of it.
    SMetarWeatherTimes found[kMaxWeatherTimes];
    int count = 0;
    while (!rest.empty()) {
        size_t code = 0;
        // B or E ends the code only when a digit follows, so codes that contain these letters stay
        // whole: "BRB05" splits into "BR" and "B05". In "RAB07E20SNB20" the first pass takes "RA"
        // with "B07E20" and the second "SN" with "B20".
        while (code < rest.size()
               && !((rest[code] == 'B' || rest[code] == 'E') && code + 1 < rest.size()
                    && std::isdigit(static_cast<unsigned char>(rest[code + 1])))) {
            const char c = rest[code];
            if (!std::isupper(static_cast<unsigned char>(c)) && c != '+' && c != '-') return 0;
            ++code;
        }
        // A token that starts with a time has no code, and one that runs out without a time is
        // some other word; both are refused.
        if (code == 0 || code >= rest.size()) return 0;
        SMetarWeatherTimes times;
        copyField(times.weather, rest.substr(0, code));
        const size_t taken = timesAt(rest.substr(code), times.begin, times.end);
        if (taken == 0) return 0;
        // Runs beyond the limit are still checked and consumed, but not kept.
        if (count < kMaxWeatherTimes) found[count++] = times;
        rest.remove_prefix(code + taken);
    }
    // The record may already hold times from an earlier group, so its own count limits the copy
    // too.
    for (int i = 0; i < count && mRemarks.weatherTimeCount < kMaxWeatherTimes; ++i)
        mRemarks.weatherTimes[mRemarks.weatherTimeCount++] = found[i];
    return 1;
}

// CIG hhhVhhh.
size_t CRemarkParser::variableCeiling()
{
    const Token range = token(1);
    // The length is tested before range[3] and substr(4), which need that many characters. "CIG
    // 005V010" stores 5 and 10, as coded.
    if (token() != "CIG" || range.size() != 7 || range[3] != 'V' || !isDigits(range.substr(0, 3))
        || !isDigits(range.substr(4)))
        return 0;
    mRemarks.ceilingLowest = toInt(range.substr(0, 3));
    mRemarks.ceilingHighest = toInt(range.substr(4));
    return 2;
}

// CIG hhh RY11.
size_t CRemarkParser::secondSiteCeiling()
{
    // Three digits and a runway tell this group from the seven-character range of variableCeiling.
    if (token() != "CIG" || token(1).size() != 3 || !isDigits(token(1)) || !isSecondSite(token(2))) return 0;
    mRemarks.secondSiteCeiling = toInt(token(1));
    copyField(mRemarks.secondSiteCeilingLocation, token(2));
    return 3;
}

// A present-weather code and the layer it hides: "FG SCT000", "FU BKN020".
size_t CRemarkParser::partialObscuration()
{
    bool known = false;
    for (const char* code : kWeatherCodes) known = known || token() == code;
    const Token layer = token(1);
    // The length test comes before the split into cover and height. "FU BKN020" stores "FU", "BKN"
    // and 20.
    if (!known || layer.size() != 6 || !isCover(layer.substr(0, 3)) || !isDigits(layer.substr(3))) return 0;
    copyField(mRemarks.obscuringWeather, token());
    copyField(mRemarks.obscuringCover, layer.substr(0, 3));
    mRemarks.obscuringHeight = toInt(layer.substr(3));
    return 2;
}

// VIS NE 2 1/2.
size_t CRemarkParser::sectorVisibility()
{
    if (token() != "VIS" || !isDirection(token(1))) return 0;
    float miles = 0.0f;
    // The value starts after the direction and may take two tokens: "VIS NE 2 1/2" stores 2.5 and
    // takes 4.
    const size_t taken = milesAt(2, miles);
    if (!taken) return 0;
    copyField(mRemarks.sectorVisibilityDirection, token(1));
    mRemarks.sectorVisibility = miles;
    return 2 + taken;
}

// GR 1 3/4 (inches), GS 1/4.
size_t CRemarkParser::hailSize()
{
    if (token() != "GR" && token() != "GS") return 0;
    float inches = 0.0f;
    // milesAt only adds a whole number and a fraction, so it serves for inches too: "GR 1 3/4"
    // gives 1.75. Without a size the group is refused.
    const size_t taken = milesAt(1, inches);
    if (!taken) return 0;
    mRemarks.hailSize = inches;
    return 1 + taken;
}

size_t CRemarkParser::virga()
{
    if (token() != "VIRGA") return 0;
    mRemarks.virga = true;
    if (!isDirection(token(1))) return 1;
    copyField(mRemarks.virgaDirection, token(1));
    return 2;
}

// BKN014 V OVC: two covers, the first with or without its height.
size_t CRemarkParser::variableSkyCover()
{
    const Token lower = token();
    const Token upper = token(2);
    if (token(1) != "V" || !isCover(upper)) return 0;
    // The first cover is three letters, or three letters and three digits. In the short form the
    // height in the record is left as it was.
    if (lower.size() != 3 && !(lower.size() == 6 && isDigits(lower.substr(3)))) return 0;
    if (!isCover(lower.substr(0, 3))) return 0;
    copyField(mRemarks.variableSkyLower, lower.substr(0, 3));
    copyField(mRemarks.variableSkyUpper, upper);
    if (lower.size() == 6) mRemarks.variableSkyHeight = toInt(lower.substr(3));
    return 3;
}

// The one-word indicators.
size_t CRemarkParser::indicator()
{
    // Each row ties a word to the flag it sets, through a pointer to member, so a new indicator
    // needs a flag in SMetarRemarks and a row here. The whole token must match.
    const struct {
        const char* word;
        bool SMetarRemarks::*flag;
    } indicators[] = {
        {"PRESFR", &SMetarRemarks::pressureFalling}, {"PRESRR", &SMetarRemarks::pressureRising},
        {"SLPNO", &SMetarRemarks::seaLevelPressureMissing}, {"-X", &SMetarRemarks::obscurationX},
        {"CIGNO", &SMetarRemarks::cigno}, {"NOSPECI", &SMetarRemarks::nospeci}, {"LAST", &SMetarRemarks::last},
        {"PWINO", &SMetarRemarks::pwino}, {"FZRANO", &SMetarRemarks::fzrano}, {"TSNO", &SMetarRemarks::tsno},
        {"$", &SMetarRemarks::maintenance}, {"RVRNO", &SMetarRemarks::rvrno}, {"PNO", &SMetarRemarks::pno},
        {"VISNO", &SMetarRemarks::visno}, {"CHINO", &SMetarRemarks::chino},
    };
    for (const auto& entry : indicators) {
        if (token() != entry.word) continue;
        mRemarks.*entry.flag = true;
        return 1;
    }
    return 0;
}

// The coded numeric groups: SLP, cloud types, SNINCR, snow depth, water
// equivalent, sunshine, precipitation, temperatures and pressure tendency.
size_t CRemarkParser::numericGroup()
{
    // The groups are told apart by length as well as by their first characters: "4/" with three
    // digits is snow depth, while nine digits starting with 4 are the 24-hour temperatures.
    const Token t = token();
    if (t.size() == 6 && t.substr(0, 3) == "SLP" && isDigits(t.substr(3))) {
        // Tenths of a hectopascal without the leading 9 or 10.
        const float tenths = static_cast<float>(toInt(t.substr(3))) / 10.0f;
        // Values below 50 belong to the thousands: "SLP013" gives 1001.3 and "SLP982" gives 998.2.
        // The results run from 950.0 to 1049.9.
        mRemarks.seaLevelPressure = tenths < 50.0f ? 1000.0f + tenths : 900.0f + tenths;
        return 1;
    }
    if (t.size() == 5 && t.substr(0, 2) == "8/") {
        // The three characters are kept as text without a digit test.
        copyField(mRemarks.cloudTypes, t.substr(2));
        return 1;
    }
    if (t == "SNINCR") {
        const Token amounts = token(1);
        const size_t slash = amounts.find('/');
        if (slash == Token::npos || !isDigits(amounts.substr(0, slash)) || !isDigits(amounts.substr(slash + 1)))
            return 0;
        // "SNINCR 2/10" stores an increase of 2 and a depth of 10.
        mRemarks.snowIncrease = toInt(amounts.substr(0, slash));
        mRemarks.snowIncreaseDepth = toInt(amounts.substr(slash + 1));
        return 2;
    }
    if (t.size() == 5 && t.substr(0, 2) == "4/" && isDigits(t.substr(2))) {
        mRemarks.snowDepth = toInt(t.substr(2));
        return 1;
    }
    if (t.size() == 6 && t.substr(0, 3) == "933" && isDigits(t)) {
        // The digits after 933 are tenths: "933036" gives 3.6.
        mRemarks.snowWaterEquivalent = static_cast<float>(toInt(t.substr(3))) / 10.0f;
        return 1;
    }
    if (t.size() == 5 && t.substr(0, 2) == "98" && isDigits(t)) {
        mRemarks.sunshineMinutes = toInt(t.substr(2));
        return 1;
    }
    if (t.size() == 5 && t[0] == 'P' && isDigits(t.substr(1))) {
        // Hundredths: "P0009" gives 0.09.
        mRemarks.hourlyPrecipitation = static_cast<float>(toInt(t.substr(1))) / 100.0f;
        return 1;
    }
    // This form carries no amount. It is taken without storing anything, so that it does not count
    // as skipped.
    if (t == "6////") return 1;
    if (t.size() == 5 && (t[0] == '6' || t[0] == '7') && isDigits(t)) {
        (t[0] == '6' ? mRemarks.precipitation6h : mRemarks.precipitation24h) =
            static_cast<float>(toInt(t.substr(1))) / 100.0f;
        return 1;
    }
    if (t.size() == 9 && t[0] == 'T' && isDigits(t.substr(1))) {
        // Each half has its own sign digit: "T00261015" gives a temperature of 2.6 and a dew point
        // of -1.5.
        mRemarks.hourlyTemperature = signedTenths(t.substr(1, 4));
        mRemarks.hourlyDewPoint = signedTenths(t.substr(5, 4));
        return 1;
    }
    if (t.size() == 5 && t[0] == 'T' && isDigits(t.substr(1))) {
        // The short form has no dew point, and the one in the record is left alone.
        mRemarks.hourlyTemperature = signedTenths(t.substr(1, 4));
        return 1;
    }
    // The second digit is a sign, so only 0 or 1 is accepted there: "11021" stores a maximum of
    // -2.1 and "20012" a minimum of 1.2.
    if (t.size() == 5 && (t[0] == '1' || t[0] == '2') && isDigits(t) && (t[1] == '0' || t[1] == '1')) {
        (t[0] == '1' ? mRemarks.maximumTemperature6h : mRemarks.minimumTemperature6h) = signedTenths(t.substr(1));
        return 1;
    }
    if (t.size() == 9 && t[0] == '4' && isDigits(t) && (t[1] == '0' || t[1] == '1') && (t[5] == '0' || t[5] == '1')) {
        // "400461006" gives a maximum of 4.6 and a minimum of -0.6.
        mRemarks.maximumTemperature24h = signedTenths(t.substr(1, 4));
        mRemarks.minimumTemperature24h = signedTenths(t.substr(5, 4));
        return 1;
    }
    if (t.size() == 5 && t[0] == '5' && isDigits(t)) {
        // "52032" stores tendency 2 and a change of 3.2. The change itself has no sign.
        mRemarks.pressureTendency = t[1] - '0';
        mRemarks.pressureChange = static_cast<float>(toInt(t.substr(2))) / 10.0f;
        return 1;
    }
    return 0;
}

// DVR/(M|P)nnnn(Vnnnn)FT.
size_t CRemarkParser::dispatchVisualRange()
{
    Token t = token();
    if (t.substr(0, 4) != "DVR/" || t.size() < 7 || t.substr(t.size() - 2) != "FT") return 0;
    // The prefix and "FT" make up 6 characters, and the length test above leaves at least one
    // between them: "DVR/P6000FT" becomes "P6000".
    t = t.substr(4, t.size() - 6);
    bool less = false, more = false;
    if (!t.empty() && (t[0] == 'M' || t[0] == 'P')) {
        less = t[0] == 'M';
        more = t[0] == 'P';
        t.remove_prefix(1);
    }
    // A single value and a range go to different fields, and the fields of the other form are not
    // reset. "0600V1000" stores 600 and 1000.
    const size_t v = t.find('V');
    if (v == Token::npos) {
        if (!isDigits(t)) return 0;
        mRemarks.dispatchVisualRange = toInt(t);
    } else {
        if (!isDigits(t.substr(0, v)) || !isDigits(t.substr(v + 1))) return 0;
        mRemarks.dispatchVisualRangeLowest = toInt(t.substr(0, v));
        mRemarks.dispatchVisualRangeHighest = toInt(t.substr(v + 1));
    }
    // Both flags are written each time, so a value without M or P clears those of an earlier
    // group.
    mRemarks.dispatchLessThan = less;
    mRemarks.dispatchMoreThan = more;
    return 1;
}

size_t CRemarkParser::run()
{
    size_t taken = 0;
    // The chain stops at the first parser that answers more than 0, so the later ones never see a
    // group that has been taken.
    if ((taken = tornadic()) || (taken = automatedType()) || (taken = peakWind()) || (taken = windShift())
        || (taken = namedVisibility("TWR", mRemarks.towerVisibility))
        || (taken = namedVisibility("SFC", mRemarks.surfaceVisibility)) || (taken = variableVisibility())
        || (taken = secondSiteVisibility()) || (taken = lightning()) || (taken = thunderstormPlace())
        || (taken = weatherTimes()) || (taken = variableCeiling()) || (taken = secondSiteCeiling())
        || (taken = partialObscuration()) || (taken = sectorVisibility()) || (taken = hailSize())
        || (taken = virga()) || (taken = variableSkyCover()) || (taken = indicator()) || (taken = numericGroup())
        || (taken = dispatchVisualRange()))
        return taken;
    // A token nobody knows is counted and passed over alone, so the next call can start at the
    // token after it.
    ++mRemarks.skipped;
    return 1;
}

size_t decodeRemark(const std::vector<Token>& tokens, size_t at, SMetarRemarks& remarks)
{
    // The parser lives for this one call. The answer is at least 1, so a caller that adds it to
    // its place always moves on.
    return CRemarkParser(tokens, at, remarks).run();
}

} // namespace metar
