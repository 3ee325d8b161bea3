/*
 * Turns the text of one weather report into an SMetarReport and, as a separate later step,
 * converts that report into the units and fields of a CWeatherStatus. decodeMetar resets the
 * report, splits the text at spaces and hands the tokens to CMetarDecoder. Its run() walks a fixed
 * sequence of groups and offers the current token to the parser of each in turn. A parser that
 * recognises the token writes to the shared report; one that does not sends the same token on to
 * the next group. Tokens after "RMK" go to decodeRemark, and FromDecodedReport expects a report
 * that decodeMetar has already filled.
 */
#include "sky/weather/metar_report.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>
#include <strings.h>

#include "foundation/math/units.h"
#include "sky/weather/metar_tokens.h"

namespace {

using namespace metar;

// The numeric order is the order in which groups are tried: run() moves on with ++state and
// compares states with <. A new group therefore has to stand at its place in the report, and needs
// a case in offer(), plus one in full() if it may repeat.
enum EState {
    kReportType,
    kStation,
    kNil,
    kCorrection,
    kDateTime,
    // NIL and COR are accepted on either side of the date and time, so each has two states that
    // set the same flag.
    kNilAgain,
    kAuto,
    kCorrectionAgain,
    kWind,
    kVariableDirection,
    kCavok,
    kVisibility,
    kRunwayVisualRange,
    kPresentWeather,
    kPartialObscuration,
    kSkyCondition,
    kTemperature,
    kAltimeter,
    // Not a group but the end of the walk, so it must stay last. run() handles it before calling
    // offer().
    kPastLastGroup,
};

// Walks the tokens of one report once and fills the caller's report in place. The tokens are
// views, so both the text behind them and the report must outlive the decoder.
class CMetarDecoder {
public:
    CMetarDecoder(std::vector<Token> tokens, SMetarReport& report) : mTokens(std::move(tokens)), mReport(report) {}

    int run();

private:
    // Each parser answers the number of tokens it took (0: no match).
    size_t offer(int state, size_t at);
    bool reportType(Token token);
    bool station(Token token);
    bool dateTime(Token token);
    bool wind(Token token);
    bool variableDirection(Token token);
    size_t visibility(size_t at);
    bool runwayVisualRange(Token token);
    bool presentWeather(Token token);
    bool partialObscuration(Token token);
    bool skyCondition(Token token);
    bool temperature(Token token);
    bool altimeter(Token token);
    // How many tokens a repeating state may still take.
    bool full(int state) const;

    std::vector<Token> mTokens;
    SMetarReport& mReport;
    // Counts tokens taken as present weather, not the codes inside them. run() uses it to decide
    // whether a partial obscuration may follow.
    int mWeatherTokens = 0;
};

// Each pass either raises the state or consumes tokens, so the loop ends. With "KJFK 121651Z",
// "KJFK" is refused as a report type and taken as the station; "121651Z" is then refused as NIL
// and COR before the date parser takes it.
int CMetarDecoder::run()
{
    int state = kReportType;
    int lastMatched = kReportType;
    size_t at = 0;
    while (at < mTokens.size() && mTokens[at] != "RMK") {
        if (state == kPastLastGroup) {
            // A token no group from here on accepts is skipped, and the next
            // one is offered again from the group that matched last.
            ++at;
            // After the station has matched, the walk resumes at kNil rather than kStation,
            // because a miss in kStation would end the decoding. For later groups it resumes at
            // the group itself, so a second token of that kind can still match.
            state = lastMatched < kNil ? kNil : lastMatched;
            continue;
        }
        const size_t taken = offer(state, at);
        if (taken == 0) {
            // The station is the one mandatory group: it must be the first token or directly
            // follow the report type. A miss in any other state just moves on.
            if (state == kStation) return kMetarNoStation;
            // Partial obscurations are tried only once weather has been seen. "FEW000" after "FG"
            // is stored as an obscuration, but without weather it becomes an ordinary sky group of
            // height 0.
            if (state == kPresentWeather && mWeatherTokens == 0)
                state = kSkyCondition;
            else
                ++state;
            continue;
        }
        at += taken;
        lastMatched = state;
        // full() answers true for groups that occur once, so they advance after one match. The
        // repeating ones keep their state until their array is filled.
        if (full(state)) ++state;
    }
    // Reached without a station when the tokens run out early or "RMK" comes first, as in a report
    // holding only "METAR".
    if (!mReport.stationId[0]) return kMetarNoStation;
    // The first ++at steps over "RMK". If the body ended without one, at becomes size + 1 and the
    // loop does not run. Progress depends on decodeRemark answering at least 1.
    for (++at; at < mTokens.size();) at += decodeRemark(mTokens, at, mReport.remarks);
    return kMetarDecoded;
}

bool CMetarDecoder::full(int state) const
{
    switch (state) {
    case kRunwayVisualRange: return mReport.runwayVisualRangeCount >= MAX_RUNWAY_VISUAL_RANGE_GROUPS;
    case kPresentWeather: return mReport.weatherCount >= kMaxWeatherGroups;
    case kPartialObscuration: return mReport.partialObscurationCount >= 2;
    case kSkyCondition: return mReport.skyGroupCount >= kMaxSkyGroups;
    default: return true;
    }
}

// Answers how many tokens the group took, which is 1 for a match except for a visibility split
// over two tokens. The refusal of full groups below also keeps the array indexes in range, since
// the runway, obscuration and sky parsers write at their count without checking it.
size_t CMetarDecoder::offer(int state, size_t at)
{
    const Token token = mTokens[at];
    // A repeating group that is full takes no more, also when the walk comes
    // back to it after a skipped token.
    if (full(state) && (state == kRunwayVisualRange || state == kPresentWeather
                        || state == kPartialObscuration || state == kSkyCondition))
        return 0;
    switch (state) {
    case kReportType: return reportType(token);
    case kStation: return station(token);
    case kNil:
    case kNilAgain:
        if (token != "NIL") return 0;
        mReport.nil = true;
        return 1;
    case kCorrection:
    case kCorrectionAgain:
        if (token != "COR") return 0;
        mReport.corrected = true;
        return 1;
    case kAuto:
        if (token != "AUTO") return 0;
        mReport.automatic = true;
        return 1;
    case kDateTime: return dateTime(token);
    case kWind: return wind(token);
    case kVariableDirection: return variableDirection(token);
    case kCavok:
        if (token != "CAVOK") return 0;
        mReport.cavok = true;
        return 1;
    case kVisibility: return visibility(at);
    case kRunwayVisualRange: return runwayVisualRange(token);
    case kPresentWeather: return presentWeather(token);
    case kPartialObscuration: return partialObscuration(token);
    case kSkyCondition: return skyCondition(token);
    case kTemperature: return temperature(token);
    case kAltimeter: return altimeter(token);
    default: return 0;
    }
}

bool CMetarDecoder::reportType(Token token)
{
    if (token != "METAR" && token != "SPECI") return false;
    copyField(mReport.reportType, token);
    return true;
}

// Four characters, a letter followed by letters or digits. "METAR" and "SPECI" have five, so they
// cannot be mistaken for a station.
bool CMetarDecoder::station(Token token)
{
    if (token.size() != 4 || !std::isalpha(static_cast<unsigned char>(token[0]))) return false;
    for (char c : token.substr(1))
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    copyField(mReport.stationId, token);
    return true;
}

// The trailing Z is optional and is dropped before the digits are counted. "121651Z" gives day 12,
// hour 16, minute 51; the four-digit form "1651Z" leaves the day unset.
bool CMetarDecoder::dateTime(Token token)
{
    if (!token.empty() && token.back() == 'Z') token.remove_suffix(1);
    if (!isDigits(token) || (token.size() != 4 && token.size() != 6)) return false;
    if (token.size() == 6) {
        mReport.day = toInt(token.substr(0, 2));
        token.remove_prefix(2);
    }
    mReport.hour = toInt(token.substr(0, 2));
    mReport.minute = toInt(token.substr(2, 2));
    return true;
}

// Splits the token at the unit, then at a G. "18015G25KT" gives body "18015" and gust "25", hence
// direction 180, speed 15, gust 25. "VRB05KT" leaves the direction unset. Nothing is written until
// the checks have passed, so a refused token leaves the wind as it was.
bool CMetarDecoder::wind(Token token)
{
    if (token.size() <= 6) return false;
    size_t unitAt = Token::npos;
    Token unit;
    for (const char* candidate : {"KMH", "KT", "MPS"}) {
        unitAt = token.find(candidate);
        if (unitAt != Token::npos) {
            unit = candidate;
            break;
        }
    }
    if (unitAt == Token::npos) return false;
    Token body = token.substr(0, unitAt);
    Token gust;
    const size_t g = body.find('G');
    if (g != Token::npos) {
        gust = body.substr(g + 1);
        body = body.substr(0, g);
        if (gust.size() < 2 || gust.size() > 3 || !isDigits(gust)) return false;
        if (body.size() < 5 || body.size() > 6) return false;
    }
    const bool variable = body.substr(0, 3) == "VRB";
    Token speed;
    if (variable) {
        speed = body.substr(3);
        if (speed.size() < 2 || speed.size() > 3 || !isDigits(speed)) return false;
    } else {
        // Three digits of direction and at least one of speed. The size check also keeps substr(3)
        // from giving an empty speed.
        if (!isDigits(body) || body.size() < 4) return false;
        speed = body.substr(3);
    }
    SMetarWind& out = mReport.wind;
    copyField(out.units, unit);
    out.variable = variable ? 1 : 0;
    if (!variable) out.direction = toInt(body.substr(0, 3));
    out.speed = toInt(speed);
    if (!gust.empty()) out.gust = toInt(gust);
    return true;
}

bool CMetarDecoder::variableDirection(Token token)
{
    // matchPattern reads up to a NUL, which a token does not have, so the token is copied into a
    // string first. It also ignores text left over after the pattern, which is why the length of 7
    // is checked here.
    const std::string text(token);
    if (token.size() != 7 || !matchPattern(text.c_str(), "ddd'V'ddd")) return false;
    mReport.variableFrom = toInt(token.substr(0, 3));
    mReport.variableTo = toInt(token.substr(4, 3));
    return true;
}

// Metre visibilities come in steps: 50 m to 500, 100 m to 3000, 500 m to
// 9999, and 9999 itself for ten kilometres or more.
bool validMetres(int32_t metres)
{
    if (metres == 9999) return true;
    if (metres >= 50 && metres <= 500) return metres % 50 == 0;
    if (metres > 500 && metres <= 3000) return metres % 100 == 0;
    if (metres > 3000 && metres < 9999) return metres % 500 == 0;
    return false;
}

// Tries the statute-mile and kilometre forms before the bare four-digit metres. Each form writes
// its own field, and FromDecodedReport later chooses between them.
size_t CMetarDecoder::visibility(size_t at)
{
    const Token token = mTokens[at];
    // Less than a quarter mile is stored as 0 miles, which still counts as a given value, unlike
    // the unset sentinel.
    if (token == "M1/4SM" || token == "<1/4SM") {
        mReport.visibilityMiles = 0.0f;
        return 1;
    }
    if (token.size() > 2 && token.substr(token.size() - 2) == "KM") {
        const Token number = token.substr(0, token.size() - 2);
        if (!isDigits(number)) return 0;
        mReport.visibilityKilometres = static_cast<float>(toInt(number));
        return 1;
    }
    if (token.size() > 2 && token.substr(token.size() - 2) == "SM") {
        float miles = 0.0f;
        if (!milesValue(token.substr(0, token.size() - 2), miles)) return 0;
        mReport.visibilityMiles = miles;
        return 1;
    }
    // A whole number and a fraction can stand in two tokens: "1 1/2SM" gives 1 + 0.5 = 1.5 miles
    // and takes both. The slash is required in the second token so that a lone number is not added
    // to a separate whole-mile value.
    if (isDigits(token) && at + 1 < mTokens.size()) {
        const Token next = mTokens[at + 1];
        float fraction = 0.0f;
        if (next.size() > 2 && next.substr(next.size() - 2) == "SM" && next.find('/') != Token::npos
            && milesValue(next.substr(0, next.size() - 2), fraction)) {
            mReport.visibilityMiles = static_cast<float>(toInt(token)) + fraction;
            return 2;
        }
    }
    // Four digits with an optional compass direction, such as "4000NE". Any other ending refuses
    // the token.
    if (token.size() >= 4 && isDigits(token.substr(0, 4))) {
        const Token direction = token.substr(4);
        bool known = direction.empty();
        for (const char* name : {"NE", "NW", "SE", "SW", "N", "S", "E", "W"})
            known = known || direction == name;
        const int32_t metres = toInt(token.substr(0, 4));
        if (!known || !validMetres(metres)) return 0;
        mReport.visibilityMetres = static_cast<float>(metres);
        copyField(mReport.visibilityDirection, direction);
        return 1;
    }
    return 0;
}

// R, two digits and optional runway letters, "/", optional M or P, the
// range, optionally V and the upper range, then FT.
bool CMetarDecoder::runwayVisualRange(Token token)
{
    if (token.size() < 3 || token[0] != 'R' || token.substr(token.size() - 2) != "FT") return false;
    const size_t slash = token.find('/');
    if (slash == Token::npos || slash < 3) return false;
    const Token designator = token.substr(1, slash - 1);
    if (!isDigits(designator.substr(0, 2))) return false;
    for (char c : designator.substr(2))
        if (!std::isalpha(static_cast<unsigned char>(c))) return false;
    // Cuts off the final "FT". The slash stands before those two letters, so the length cannot go
    // below zero.
    Token ranges = token.substr(slash + 1, token.size() - slash - 3);
    SMetarRunwayVisualRange group;
    // Removes a leading M or P and records it for the whole group, whichever of the two ranges
    // carried it.
    auto sign = [&](Token& text) {
        if (!text.empty() && text[0] == 'M') {
            group.lessThan = true;
            text.remove_prefix(1);
        } else if (!text.empty() && text[0] == 'P') {
            group.moreThan = true;
            text.remove_prefix(1);
        }
    };
    sign(ranges);
    const size_t v = ranges.find('V');
    if (v == Token::npos) {
        if (!isDigits(ranges)) return false;
        group.single = toInt(ranges);
    } else {
        Token lower = ranges.substr(0, v);
        Token upper = ranges.substr(v + 1);
        sign(upper);
        if (!isDigits(lower) || !isDigits(upper)) return false;
        group.variable = true;
        group.lower = toInt(lower);
        group.upper = toInt(upper);
    }
    copyField(group.designator, designator);
    mReport.runwayVisualRanges[mReport.runwayVisualRangeCount++] = group;
    return true;
}

// One token may hold several codes run together. "+TSRA" is stored as "+TS" and "RA": a sign
// belongs only to the code directly after it, and a sign with no code behind it is refused.
bool CMetarDecoder::presentWeather(Token token)
{
    Token rest = token;
    if (rest.empty()) return false;
    while (!rest.empty()) {
        Token sign;
        if (rest[0] == '+' || rest[0] == '-') {
            sign = rest.substr(0, 1);
            rest.remove_prefix(1);
        }
        const char* found = nullptr;
        for (const char* code : kWeatherCodes) {
            if (rest.substr(0, std::strlen(code)) == code) {
                found = code;
                break;
            }
        }
        if (!found) return false;
        // Once the array is full, further codes are still checked and consumed but no longer
        // stored.
        if (mReport.weatherCount < kMaxWeatherGroups) {
            std::string text(sign);
            text += found;
            copyField(mReport.weather[mReport.weatherCount++], text);
        }
        rest.remove_prefix(std::strlen(found));
    }
    ++mWeatherTokens;
    return true;
}

bool CMetarDecoder::partialObscuration(Token token)
{
    for (const char* form : {"FEW///", "SCT///", "BKN///", "FEW000", "SCT000", "BKN000"}) {
        if (token != form) continue;
        copyField(mReport.partialObscurations[mReport.partialObscurationCount++], token);
        return true;
    }
    return false;
}

// Fills the next free sky group. "BKN025CB" gives type "BKN", height text "025", cloud type "CB"
// and 25 * 30 = 750 metres, taking a hundred feet as 30 metres.
bool CMetarDecoder::skyCondition(Token token)
{
    SSkyGroup& group = mReport.skyGroups[mReport.skyGroupCount];
    if (token == "CLR" || token == "SKC") {
        copyField(group.type, token);
        ++mReport.skyGroupCount;
        return true;
    }
    // Vertical visibility has its own field and uses up no sky group: "VV003" gives 3 * 30 = 90
    // metres.
    if (token.size() == 5 && token.substr(0, 2) == "VV" && isDigits(token.substr(2))) {
        mReport.verticalVisibility = toInt(token.substr(2)) * 30;
        return true;
    }
    Token type;
    for (const char* cover : {"FEW", "SCT", "BKN", "OVC"})
        if (token.substr(0, 3) == cover) type = token.substr(0, 3);
    // Also accepts a digit with CU or SC in place of the cover, as in "3CU025", where the type
    // becomes "3CU".
    if (type.empty() && token.size() >= 3 && std::isdigit(static_cast<unsigned char>(token[0]))
        && (token.substr(1, 2) == "CU" || token.substr(1, 2) == "SC"))
        type = token.substr(0, 3);
    if (type.empty()) return false;
    // A type was found, so the token has at least three characters and this substr cannot throw.
    // The check on the height then guarantees six for substr(6).
    const Token height = token.substr(3, 3);
    if (height.size() != 3 || !isDigits(height)) return false;
    const Token cloudType = token.substr(6);
    for (char c : cloudType)
        if (!std::isalpha(static_cast<unsigned char>(c))) return false;
    copyField(group.type, type);
    copyField(group.heightText, height);
    copyField(group.cloudType, cloudType);
    const int32_t hundreds = toInt(height);
    group.heightMetres = hundreds == 999 ? 30000 : hundreds * 30;
    ++mReport.skyGroupCount;
    return true;
}

// One side of a temperature group: "MM" missing, "M" and digits below zero,
// plain digits. Answers false for anything else.
bool celsius(Token text, bool& missing, bool& negative, int32_t& value)
{
    missing = text == "MM";
    negative = false;
    if (missing) return true;
    if (!text.empty() && text[0] == 'M') {
        negative = true;
        text.remove_prefix(1);
    }
    if (text.size() > 3 || !isDigits(text)) return false;
    value = toInt(text);
    return true;
}

// "M05/M10" gives -5 and -10, and "15/" gives 15 with the dew point unset. A missing side leaves
// its sentinel but the token still counts as taken.
bool CMetarDecoder::temperature(Token token)
{
    const size_t slash = token.find('/');
    if (slash == Token::npos || token.find('/', slash + 1) != Token::npos) return false;
    const Token left = token.substr(0, slash);
    Token right = token.substr(slash + 1);
    bool missing = false, negative = false;
    int32_t value = 0;
    if (!celsius(left, missing, negative, value)) return false;
    const bool temperatureHasM = !left.empty() && left[0] == 'M';
    // Computed before the right side is parsed, because that call reuses missing, negative and
    // value.
    int32_t temperature = missing ? kUnsetInteger : (negative ? -value : value);
    int32_t dewPoint = kUnsetInteger;
    if (right.empty()) {
        if (token.size() > (temperatureHasM ? 4u : 3u)) return false;
    } else if (celsius(right, missing, negative, value)) {
        // Reached for forms such as "12/-03", which gives a dew point of -3. It is not tried when
        // the temperature itself starts with M.
        if (!missing) dewPoint = negative ? -value : value;
    } else if (!temperatureHasM && right.size() > 1 && right.size() <= 4 && isDigits(right.substr(1))) {
        // Any one character before the digits stands for the minus sign.
        dewPoint = -toInt(right.substr(1));
    } else {
        return false;
    }
    mReport.temperature = temperature;
    mReport.dewPoint = dewPoint;
    return true;
}

bool CMetarDecoder::altimeter(Token token)
{
    if (token.size() < 5 || (token[0] != 'A' && token[0] != 'Q')) return false;
    const Token rest = token.substr(1);
    // At least four digits, then at most two more characters: the end mark
    // many feeds put after the last group ("A2992=", "Q1013="), a line end,
    // or a fraction (".5").
    const size_t digits = std::min(rest.find_first_not_of("0123456789"), rest.size());
    if (digits < 4 || rest.size() - digits > 2) return false;
    // "A2992" becomes 2992 * 0.01 = 29.92 inches, while "Q1013" is kept as whole hectopascals. A
    // fraction is dropped, so "Q1013.5" gives 1013.
    if (token[0] == 'A') {
        mReport.altimeterA = true;
        mReport.altimeterInches = toInt(rest.substr(0, 4)) * 0.01;
    } else {
        mReport.altimeterQ = true;
        mReport.altimeterHectopascals = toInt(rest.find('.') != Token::npos ? rest.substr(0, 4) : rest.substr(0, digits));
    }
    return true;
}

// Handles the letters that stand for exactly one character; matchPattern itself deals with m and
// quotes. c is unsigned because the ctype functions are undefined for negative values other than
// EOF. An unknown letter matches nothing.
bool matchClass(char pattern, unsigned char c)
{
    switch (pattern) {
    case 'a': return std::isalpha(c);
    case 'c': return std::isalnum(c);
    case 'd': return std::isdigit(c);
    case 'g': return std::isgraph(c);
    case 'i': return std::islower(c);
    case 'u': return std::isupper(c);
    case 'n': return std::iscntrl(c);
    case 't': return std::ispunct(c);
    case 'p': return std::isprint(c);
    case 'w': return std::isspace(c);
    case 's': return c == ' ';
    default: return false;
    }
}

} // namespace

// Matches from the start of the text and succeeds when the pattern is used up, so trailing text is
// allowed. Callers needing an exact match must check the length themselves.
bool matchPattern(const char* text, const char* pattern)
{
    if (!text || !pattern) return false;
    while (*pattern) {
        if (*pattern == '\'') {
            if (!pattern[1] || *text != pattern[1]) return false;
            ++text;
            // Steps over the quote, the character and the closing quote. A pattern without the
            // closing quote is tolerated and advances by two.
            pattern += pattern[2] == '\'' ? 3 : 2;
            continue;
        }
        if (!*text) return false;
        if (*pattern == 'm') {
            if (!std::isspace(static_cast<unsigned char>(*text))) return false;
            while (std::isspace(static_cast<unsigned char>(*text))) ++text;
            ++pattern;
            continue;
        }
        if (!matchClass(*pattern, static_cast<unsigned char>(*text))) return false;
        ++text;
        ++pattern;
    }
    return true;
}

int decodeMetar(const char* text, SMetarReport& report)
{
    // Done before the text is examined, so values from an earlier decode do not survive even when
    // there is no text.
    report = SMetarReport();
    if (!text || !*text) return kMetarNoText;
    // Over-long reports are cut: 8095 characters, 499 tokens.
    const Token whole(text, strnlen(text, kMaxReportCharacters));
    std::vector<Token> tokens;
    size_t start = 0;
    while (start <= whole.size() && tokens.size() < static_cast<size_t>(kMaxReportTokens)) {
        size_t end = whole.find(' ', start);
        if (end == Token::npos) end = whole.size();
        // Repeated, leading and trailing spaces yield no empty tokens. Only the space separates,
        // so a line end stays attached to its token.
        if (end > start) tokens.push_back(whole.substr(start, end - start));
        start = end + 1;
    }
    if (tokens.empty()) return kMetarNoText;
    return CMetarDecoder(std::move(tokens), report).run();
}

// Values move from the report's units to Fahrenheit, knots, statute miles, feet and inches of
// mercury. Sentinels are tested before the arithmetic, since a converted sentinel would look like
// a real reading.
void CWeatherStatus::FromDecodedReport(const SMetarReport& report)
{
    visibility = report.visibilityMiles;
    temperature = report.temperature;
    dewPoint = report.dewPoint;
    // A Q setting takes precedence when the report has both kinds.
    if (report.altimeterQ && report.altimeterHectopascals != kUnsetInteger)
        altimeter = convertUnits(report.altimeterHectopascals, kUnitMillibars2, kUnitInHg);
    else if (report.altimeterA)
        altimeter = report.altimeterInches;
    else
        altimeter = kUnsetAltimeter;

    // The copy sizes here and below are those of the destination, so the report's arrays must be
    // at least as large.
    std::memcpy(stationId, report.stationId, sizeof stationId);
    std::memcpy(windUnits, report.wind.units, sizeof windUnits);
    windVariable = report.wind.variable != 0;
    windHeading = report.wind.direction;
    windSpeed = report.wind.speed;
    windGust = report.wind.gust;
    std::memcpy(weatherGroups, report.weather, sizeof weatherGroups);
    for (int i = 0; i < kMaxSkyGroups; ++i) skyGroups[i] = report.skyGroups[i];

    // The cast drops the fraction toward zero: 15 becomes 59, and 21 becomes 69 from 69.8.
    if (temperature != kUnsetInteger) temperature = static_cast<int32_t>(temperature * 1.8 + 32.0);
    if (dewPoint != kUnsetInteger) dewPoint = static_cast<int32_t>(dewPoint * 1.8 + 32.0);

    if (strcasecmp(windUnits, "KT") != 0) {
        double factor = 0.0;
        if (strcasecmp(windUnits, "KMH") == 0) factor = 0.5400034560221186;
        if (strcasecmp(windUnits, "MPS") == 0) factor = 1.944012441679627;
        // An empty or unknown unit leaves the factor at 0 and the numbers untouched. Otherwise the
        // result is cut to whole knots: 10 MPS becomes 19, 20 KMH becomes 10.
        if (factor != 0.0) {
            if (windSpeed != kUnsetInteger) windSpeed = static_cast<int32_t>(windSpeed * factor);
            if (windGust != kUnsetInteger) windGust = static_cast<int32_t>(windGust * factor);
        }
    }

    // Metres and then kilometres are consulted only when no miles were given. 9999 metres means
    // ten kilometres or more and is set to 10 miles; 4000 metres gives about 2.49. With none of
    // the three, the visibility stays unset.
    if (visibility == kUnsetVisibility) {
        if (report.visibilityMetres == 9999.0f)
            visibility = 10.0f;
        else if (report.visibilityMetres != kUnsetReal)
            visibility = static_cast<float>(report.visibilityMetres * 3.280839895013123 / 5280.0);
        else if (report.visibilityKilometres != kUnsetReal)
            visibility = static_cast<float>(report.visibilityKilometres * 3280.839895013123 / 5280.0);
    }

    runwayVisualRangeCount = 0;
    for (const SMetarRunwayVisualRange& group : report.runwayVisualRanges) {
        // Groups are stored from the front without gaps, so the first empty designator ends the
        // list.
        if (!group.designator[0]) break;
        CRunwayVisualRange& range = runwayVisualRanges[runwayVisualRangeCount++];
        range.runwayDesignator = group.designator;
        range.minRange = static_cast<float>(group.variable ? group.lower : group.single);
        range.maxRange = static_cast<float>(group.variable ? group.upper : group.single);
        range.rangeVaries = range.minRange != range.maxRange ? 1 : 0;
        // 2 stands for an M, 1 for a P and 3 for neither. M wins if one group carried both.
        range.rangeModifier = group.lessThan ? 2 : (group.moreThan ? 1 : 3);
    }

    // Only the first three sky groups make layers.
    cloudLayerCount = 0;
    for (int i = 0; i < 3; ++i) {
        const SSkyGroup& group = report.skyGroups[i];
        // An empty slot or a CLR group ends the layers, whereas a group without a height is merely
        // passed over.
        if (!group.type[0] || strncasecmp(group.type, "CLR", 3) == 0) break;
        if (group.heightMetres == kUnsetInteger) continue;
        int32_t coverage = 0;
        const char* covers[] = {"FEW", "SCT", "BKN", "OVC"};
        for (int c = 0; c < 4; ++c)
            if (std::strcmp(group.type, covers[c]) == 0) coverage = c + 2;
        AddCloudLayer(coverage, static_cast<float>(group.heightMetres * 3.28083989501), 1500.0f, -1);
    }

    presentWeatherCount = 0;
    uint32_t word = 0;
    // The count is both the index asked for and the slot to fill. It is tested against the limit
    // first, and the first refusal ends the list.
    while (presentWeatherCount < kMaxPresentWeatherWords && ParsePresentWeather(presentWeatherCount, word))
        presentWeather[presentWeatherCount++] = word;
}
