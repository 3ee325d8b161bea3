/*
 * Reads points from a serial digitizing tablet and turns them into latitudes and longitudes
 * through four calibrated chart corners. Bytes are gathered into text lines, a line is parsed into
 * tablet x and y, and the position is averaged from projections onto the edges at each corner.
 * Calibration therefore has two halves: clicks give the corners their tablet coordinates, then
 * typed text or a built-in chart gives them their positions, in that order. The corners are also
 * what the tagged calibration file holds. Bit 0 of mFlags records an open port, and reading and
 * calibrating do nothing without it.
 */
#include "shell/devices/digitizer.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/streams/file_stream.h"
#include "foundation/archives/keg_file_stream.h"
#include "foundation/geodesy/position.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/text/vrk_str.h"
#include "platform/path.h"
#include "platform/replace_file.h"
#include "render/draw2d/console_font.h"
#include "render/input/console_input.h"
#include "render/video/frame_buffer.h"
#include "render/pipeline/span_fill.h"
#include "shell/startup/engine_globals.h"
#include "shell/startup/settings.h"
#include "shell/app/vrk_app.h"

namespace {

constexpr const char* kSource = "core/pad";
// Saving and loading both pass this tag to their stream, so changing it in one place only would
// make existing calibration files unreadable.
constexpr STag kCalibrationStreamTag = 'spad';
// How long one wait for the tablet lasts before the window is served again.
constexpr int kWaitSliceMs = 50;
constexpr int kLineHeight = kConsoleGlyphRows;
constexpr int kPositionTextLength = 80;

// The line comes from the caller's __LINE__, so the report points at the failing check and not at
// this helper.
[[noreturn]] void raisePad(const char* message, int line)
{
    raiseException(message, gMsgInternalError, kSource, line);
}

// Bounds are kept as degree-minute-second text and parsed when the chart is applied. Four bounds
// are enough because a chart's edges follow parallels and meridians.
struct SChart {
    const char* name;
    const char* lowerLatitude;
    const char* upperLatitude;
    const char* leftLongitude;
    const char* rightLongitude;
};

constexpr SChart kCharts[] = {
    {"sjc", "37-21-00N", "37-22-00N", "121-56-00W", "121-55-00W"},
    {"sfo", "37-36-00N", "37-38-00N", "122-23-00W", "122-22-00W"},
    {"dtw", "42-12-00N", "42-14-00N", "83-22-00W", "83-20-00W"},
};

// The loop stops at the first terminator, and the last comparison is true only if both texts ended
// together: "SJC" matches "sjc", but "sj" does not. The casts matter because tolower is undefined
// for negative char values.
bool sameNameIgnoringCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    return *a == *b;
}

// Typed corners and built-in charts both go through here, so their longitudes are wrapped alike
// and can be subtracted from one another.
double longitudeOf(const char* text)
{
    return SLongitude::Wrap(SPosition::ParseLongitude(text));
}

void showLine(int line, const char* text)
{
    drawText(text, 0, line * kLineHeight);
    showFrameAndPumpMessages();
}

// The text before the first comma as a latitude, after it as a longitude.
void parseCornerText(const char* text, SPadCoord& corner)
{
    // Cleared first, so text without a comma leaves the corner at 0, 0. The tablet x and y are not
    // touched. In "37-21-00N,121-56-00W" the part before the comma goes to the latitude parser and
    // the rest to the longitude parser.
    corner.lat = 0.0;
    corner.lon = 0.0;
    const char* comma = std::strchr(text, ',');
    if (!comma) return;
    const std::string latitude(text, comma);
    corner.lat = SPosition::ParseLatitude(latitude.c_str());
    corner.lon = longitudeOf(comma + 1);
}

}  // namespace

void parseTabletLine(const char* line, double& x, double& y)
{
    double readX = 0.0;
    double readY = 0.0;
    int button = 0;
    x = 0.0;
    y = 0.0;
    // All three fields must convert, though the button is then ignored: "12.5,300,1" gives 12.5
    // and 300, while "12.5,300" leaves both outputs 0.
    if (std::sscanf(line, "%lf,%lf,%d", &readX, &readY, &button) != 3) return;
    // sscanf accepts "nan" and "inf" as numbers, and one of those would spread through every later
    // projection.
    if (!std::isfinite(readX) || !std::isfinite(readY)) return;
    x = readX;
    y = readY;
}

// Each value is the corner's own plus the edge's change times the fraction dot(edge, AP) / length
// squared. With A at (0,0) and latitude 100, B at (0,10) and latitude 160, the point (3,5) gives
// 50 / 100 = 0.5, so latitude 130. With C at (10,0) and longitudes 200 and 260, the fraction is 30
// / 100 and the longitude 218. The point may lie outside the edges; the fraction is not clamped.
void projectPadPoint(const SPadCoord& point, const SPadCoord& a, const SPadCoord& b, const SPadCoord& c,
    double& lat, double& lon)
{
    const double abX = b.x - a.x;
    const double abY = b.y - a.y;
    const double acX = c.x - a.x;
    const double acY = c.y - a.y;
    const float abLength = static_cast<float>(std::sqrt(abX * abX + abY * abY));
    const float acLength = static_cast<float>(std::sqrt(acX * acX + acY * acY));
    const float abSquare = abLength * abLength;
    const float acSquare = acLength * acLength;
    const double dx = point.x - a.x;
    const double dy = point.y - a.y;
    // Corners that coincide give no edge to project on: the corner's own value stands.
    lat = a.lat;
    lon = a.lon;
    // The finite test also keeps out a square that overflowed float or came from bad coordinates.
    if (abSquare > 0.0f && std::isfinite(abSquare)) lat += (b.lat - a.lat) * ((abY * dy + abX * dx) / abSquare);
    if (acSquare > 0.0f && std::isfinite(acSquare)) lon += (c.lon - a.lon) * ((acY * dy + acX * dx) / acSquare);
}

int SPadCoord::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'xloc': stream.ReadDouble(x); return kTagHandled;
    case 'yloc': stream.ReadDouble(y); return kTagHandled;
    case 'lat_': stream.ReadDouble(lat); return kTagHandled;
    case 'lon_': stream.ReadDouble(lon); return kTagHandled;
    default: return CStreamableObject::ReadTag(tag, stream);
    }
}

void SPadCoord::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    stream.WriteTag('lat_', "---");
    stream.WriteDouble(lat);
    stream.WriteTag('lon_', "----");
    stream.WriteDouble(lon);
    stream.WriteTag('xloc', "----");
    stream.WriteDouble(x);
    stream.WriteTag('yloc', "----");
    stream.WriteDouble(y);
}

CDigitizer::~CDigitizer()
{
    close();
}

void CDigitizer::open()
{
    // The flag stays clear until the port is open and fully configured, so no failure below can
    // leave isOpen() true.
    mFlags &= ~1u;
    if (padComPort == 0) return;
    char name[32];
    std::snprintf(name, sizeof name, "COM%d", static_cast<int>(padComPort));
    if (!mPort.open(name)) {
        mLastError = mPort.lastError();
        raisePad("CDigitizer::open - Bad handle ", __LINE__);
    }
    // The current state is read first because the line settings are applied onto that control
    // block before it is written back.
    mStateResult = mPort.getState(mControlBlock) ? 1 : 0;
    if (!mStateResult) {
        mPort.close();
        raisePad("CDigitizer::open - Unable to get com state", __LINE__);
    }
    const platform::SSerialLine line{padBaudRate, padBits, padParity, padStopBits};
    // The port is set only if the settings could be applied; either failure closes the port again
    // before raising.
    mStateResult = platform::applySerialLine(line, mControlBlock) && mPort.setState(mControlBlock) ? 1 : 0;
    if (!mStateResult) {
        mPort.close();
        raisePad("CDigitizer::open - Unable to set com state", __LINE__);
    }
    mFlags |= 1u;
}

void CDigitizer::close()
{
    if (!isOpen()) return;
    mPort.close();
    mFlags &= ~1u;
}

// A 0 result is ambiguous: it can be a byte from the tablet, a closed port or a quitting program.
// Callers must test gQuit to tell them apart, as readLine does.
char CDigitizer::getChar()
{
    if (!isOpen()) return 0;
    // Waits in slices so that the window stays served and the program can
    // still end while the tablet sends nothing.
    while (!gQuit) {
        char byte = 0;
        const long got = mPort.readWait(&byte, 1, kWaitSliceMs);
        // Negative means the read failed; a slice that passes without a byte falls through to the
        // message pump and waits again.
        if (got < 0) {
            mLastError = mPort.lastError();
            raisePad("CDigitizer::getChar - Digitizer may not be open", __LINE__);
        }
        if (got == 1) return byte;
        pumpFrameMessages();
    }
    return 0;
}

void CDigitizer::readLine(char* buffer)
{
    buffer[0] = '\0';
    if (!isOpen()) return;
    int length = 0;
    for (;;) {
        const char byte = getChar();
        // Tested before the byte is used, since the 0 that getChar returns on quitting would
        // otherwise be stored and the loop would never see a line feed.
        if (gQuit) {
            buffer[0] = '\0';
            return;
        }
        if (byte == '\n') break;
        // Past the line's room the rest up to the line feed is dropped.
        if (length < kTabletLineLength) buffer[length++] = byte;
    }
    // length is at most kTabletLineLength here, so the terminator fits the caller's extra byte. A
    // carriage return before the line feed stays in the text.
    buffer[length] = '\0';
}

// Only x and y are filled; lat and lon stay 0 until getPoint or a calibration step sets them.
SPadCoord CDigitizer::readRawPoint()
{
    SPadCoord point;
    if (!isOpen()) return point;
    char line[kTabletLineLength + 1];
    readLine(line);
    parseTabletLine(line, point.x, point.y);
    return point;
}

SPadCoord CDigitizer::getPoint()
{
    SPadCoord point;
    if (!isOpen()) return point;
    point = readRawPoint();
    // Each row is an origin corner, its neighbour along the latitude edge and its neighbour along
    // the longitude edge, in the order projectPadPoint expects. Swapping the last two would
    // project latitude on the wrong edge.
    const SPadCoord* const quads[4][3] = {
        {&lowerLeft, &upperLeft, &lowerRight},
        {&lowerRight, &upperRight, &lowerLeft},
        {&upperLeft, &lowerLeft, &upperRight},
        {&upperRight, &lowerRight, &upperLeft},
    };
    // Averaging the four estimates evens out corners that were not clicked as an exact rectangle.
    // It relies on all four corners being calibrated, as each has equal weight.
    double latSum = 0.0;
    double lonSum = 0.0;
    for (const auto& quad : quads) {
        double lat = 0.0;
        double lon = 0.0;
        projectPadPoint(point, *quad[0], *quad[1], *quad[2], lat, lon);
        latSum += lat;
        lonSum += lon;
    }
    point.lat = latSum / 4.0;
    point.lon = lonSum / 4.0;
    return point;
}

void CDigitizer::clickCorners()
{
    static const char* const kPrompts[] = {
        "Please click on lower left", "Please click on lower right",
        "Please click on upper left", "Please click on upper right",
    };
    SPadCoord* const corners[] = {&lowerLeft, &lowerRight, &upperLeft, &upperRight};
    // Assigning a raw point replaces the whole corner, which resets its lat and lon to 0.
    // Positions must therefore be entered after this step. The corner array must keep the order of
    // the prompts.
    for (int corner = 0; corner < 4; ++corner) {
        showLine(5 + corner, kPrompts[corner]);
        *corners[corner] = readRawPoint();
    }
}

void CDigitizer::showCheckPoints(int firstLine)
{
    showLine(firstLine - 1, "Please click 3 more times");
    int line = firstLine;
    for (int count = 0; count < 3; ++count) {
        const SPadCoord point = getPoint();
        const SPosition position(point.lat, point.lon, 0.0);
        VRKStr latitude;
        VRKStr longitude;
        position.FormatLatitude(latitude, false);
        position.FormatLongitude(longitude, false);
        char text[kPositionTextLength * 2];
        std::snprintf(text, sizeof text, "%s, %s", latitude.getText(), longitude.getText());
        if ((line + 1) * kLineHeight > gFrameBuffer.ySize) {
            clearFrameBuffer();
            line = 0;
        }
        showLine(line++, text);
    }
}

// Screen rows are fixed: the title on 0, echoes on 1 to 3, click prompts on 5 to 8, questions on
// 10 to 13, and the check heading on 14 with its results from 15.
void CDigitizer::calibrate()
{
    if (!isOpen()) return;
    clearFrameBuffer();
    showLine(0, "Please click 3 times to make sure everything is ok");
    char echo[kTabletLineLength + 1];
    // Echoes the raw lines, unparsed, so the operator can see what the tablet really sends before
    // any corner depends on it.
    for (int count = 0; count < 3; ++count) {
        readLine(echo);
        showLine(1 + count, echo);
    }
    clickCorners();
    static const char* const kAsks[] = {
        "Enter lower left : ", "Enter lower right : ", "Enter upper left : ", "Enter upper right : ",
    };
    SPadCoord* const corners[] = {&lowerLeft, &lowerRight, &upperLeft, &upperRight};
    for (int corner = 0; corner < 4; ++corner) {
        char text[kPositionTextLength + 1] = {};
        inputString(text, kPositionTextLength, 0, (10 + corner) * kLineHeight, kAsks[corner]);
        showFrameAndPumpMessages();
        parseCornerText(text, *corners[corner]);
    }
    showCheckPoints(15);
}

// Same clicks as calibrate, but the corner positions come from a built-in chart and nothing is
// typed.
void CDigitizer::quickCalibrate(const char* chartName)
{
    if (!isOpen()) return;
    clearFrameBuffer();
    showLine(0, "Please click a few times to make sure everything is ok");
    char echo[kTabletLineLength + 1];
    for (int count = 0; count < 3; ++count) {
        readLine(echo);
        showLine(1 + count, echo);
    }
    clickCorners();
    applyChart(chartName);
    showCheckPoints(15);
}

// Writes only latitudes and longitudes, keeping the tablet coordinates that clickCorners stored. A
// null or unknown name changes nothing and gives false.
bool CDigitizer::applyChart(const char* chartName)
{
    for (const SChart& chart : kCharts) {
        if (!chartName || !sameNameIgnoringCase(chartName, chart.name)) continue;
        const double lower = SPosition::ParseLatitude(chart.lowerLatitude);
        const double upper = SPosition::ParseLatitude(chart.upperLatitude);
        const double left = longitudeOf(chart.leftLongitude);
        const double right = longitudeOf(chart.rightLongitude);
        lowerLeft.lat = lower;
        lowerLeft.lon = left;
        lowerRight.lat = lower;
        lowerRight.lon = right;
        upperLeft.lat = upper;
        upperLeft.lon = left;
        upperRight.lat = upper;
        upperRight.lon = right;
        return true;
    }
    return false;
}

int CDigitizer::loadCalibration(const char* fileName)
{
    CKegFileStream stream("data", fileName, "rt", kCalibrationStreamTag, true, kTextStream);
    if (!stream.IsOpen()) return 0;
    ReadObject(stream, true);
    return 1;
}

void CDigitizer::saveCalibration(const char* fileName)
{
    // Written whole first (CR LF line ends, as a text file), then put in
    // place at once, so that a failed save keeps the previous calibration.
    std::string bytes;
    // The stream class writes to a FILE, so the text is made in a temporary file and read back
    // into memory for the replacement.
    std::FILE* scratch = std::tmpfile();
    if (scratch) {
        {
            // The inner block ends the stream's life before the file is flushed and read back.
            CFileStream stream(scratch, kCalibrationStreamTag, true, kTextStream);
            WriteObject(stream);
        }
        std::fflush(scratch);
        // Writing left the position at the end; without going back to the start the read would
        // find nothing.
        std::rewind(scratch);
        char buffer[4096];
        size_t count = 0;
        while ((count = std::fread(buffer, 1, sizeof buffer, scratch)) > 0) bytes.append(buffer, count);
        std::fclose(scratch);
    }
    const std::string name = std::string("data\\") + fileName;
    // Without a temporary file the replacement is not even tried, so an empty text can't overwrite
    // the old calibration.
    if (!scratch || !platform::replaceFileContents(platform::resolvePath(name), bytes))
        raiseExceptionF(gMsgInternalError, kSource, __LINE__, "Could not save file .\\data\\%s", fileName);
}

// Each corner is a nested object that reads its own tags, so the corners may come in any order.
int CDigitizer::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'lwrl': lowerLeft.ReadObject(stream, true); return kTagHandled;
    case 'lwrr': lowerRight.ReadObject(stream, true); return kTagHandled;
    case 'uprl': upperLeft.ReadObject(stream, true); return kTagHandled;
    case 'uprr': upperRight.ReadObject(stream, true); return kTagHandled;
    default: return CStreamableObject::ReadTag(tag, stream);
    }
}

void CDigitizer::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    stream.WriteTag('lwrl', "---- lower left ----");
    lowerLeft.WriteObject(stream);
    stream.WriteTag('lwrr', "---- lower right ----");
    lowerRight.WriteObject(stream);
    stream.WriteTag('uprl', "---- upper left ----");
    upperLeft.WriteObject(stream);
    stream.WriteTag('uprr', "---- upper right ----");
    upperRight.WriteObject(stream);
}
