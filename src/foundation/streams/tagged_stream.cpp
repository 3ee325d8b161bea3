/*
 * Turns typed values into stream items and back, leaving storage to derived classes. Writers hand
 * text to WriteLine or little-endian bytes to WriteBytes, and the readers take them back through
 * ReadLine and ReadBytes. Loading is driven by ReadNextTag: it reads a tag line, calls the
 * object's ReadTag, which calls the typed readers in turn, and leaves unclaimed values to
 * SkipValue. Values carry no type of their own, so each must be read with the counterpart of its
 * writer, in the same order and mode. The line buffer mLine is shared by the text readers and
 * WriteTag, so its content lasts only until the next such call.
 */
#include "foundation/streams/tagged_stream.h"
#include "foundation/streams/stream_idle.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "foundation/streams/byte_order.h"
#include "foundation/text/message_lookup.h"
#include "foundation/geodesy/position.h"
#include "foundation/objects/sender.h"
#include "foundation/streams/stream_number.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/math/vector.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/text/vrk_str.h"
#include "foundation/time/vrk_time.h"

namespace {

constexpr const char* kStreamSourceFile = "core/STREAMIO";

// A text number beyond the type's range is held at its largest value: as an
// infinity it would be written back as "1.#INF", which reads as 1.
template <typename T>
T heldInRange(double number)
{
    // The clamp is done in double, before the cast, because converting a double beyond the float
    // range is not defined by the language. For float, 1e40 comes out as about 3.4e38 and -1e40 as
    // its negative.
    constexpr double kLargest = std::numeric_limits<T>::max();
    return static_cast<T>(std::clamp(number, -kLargest, kLargest));
}

// ReadNextTag sends the idle notification on every 101st call, counted over
// all streams, so that the windows stay alive during long loads.
int gReadNextTagCalls = 0;
// The counter is raised before it is compared, so calls 1 to 100 send nothing and call 101 sends
// and sets it back to 0.
constexpr int kIdleEveryCalls = 101;

// "%lf" with the engine's rounding: six decimals after 17 significant digits.
void appendSixDecimals(std::string& line, double value)
{
    // The largest double has 309 digits before the point; with sign, point, six decimals and the
    // NUL that makes 318 characters, so 400 hold any finite value.
    char text[400];
    formatFixedDecimals(value, 6, text, sizeof text);
    line += text;
}

// Reads up to `count` comma-separated numbers as "%lf,%lf,..." does: stops at
// the first field that is no number or is not preceded by its comma; the
// fields not reached keep their values. Returns the first character after the
// last field read.
const char* scanDoubles(const char* line, double* values, int count)
{
    // With count 3, "1.5,2" sets values[0] to 1.5 and values[1] to 2, finds no second comma,
    // leaves values[2] alone and returns a pointer to the closing NUL.
    const char* p = line;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            if (*p != ',') return p;
            ++p;
        }
        const char* end = nullptr;
        double value = streamToDouble(p, &end);
        // An end equal to the start means that no number stood here. The slot is not touched,
        // which is why callers fill the array beforehand with what should remain.
        if (end == p) return p;
        values[i] = value;
        p = end;
    }
    return p;
}

} // namespace

// Position, length and indentation start at 0. The base Seek, SeekToEnd and AtEnd measure against
// mLength, so until a derived class sets it the stream counts as being at its end.
CStream::CStream(STag streamTag, bool writeComments, int32_t mode)
    : mStreamTag(streamTag)
    , mWriteComments(writeComments)
    , mMode(mode)
{
}

CStream::~CStream() = default;

int32_t CStream::GetPosition()
{
    return mPosition;
}

// Keeps the position within 0 and mLength: with a length of 100, Seek(150) lands on 100 and
// Seek(-5) on 0. Going past the end calls the virtual SeekToEnd, so a derived class's override
// takes part.
void CStream::Seek(int32_t position)
{
    if (position > mLength) {
        SeekToEnd();
        return;
    }
    mPosition = position < 0 ? 0 : position;
}

void CStream::Rewind()
{
    mPosition = 0;
}

void CStream::SeekToEnd()
{
    mPosition = mLength;
}

int32_t CStream::GetLength()
{
    return mLength;
}

void CStream::Reset()
{
    Rewind();
}

bool CStream::AtEnd()
{
    return mPosition >= mLength;
}

// Gives 0 for binary streams and for text without comments, whatever the depth. Otherwise it is
// the depth held at kMaxIndentTabs, so depth 300 gives 255 tabs while mIndent itself goes on
// counting and unwinds correctly.
int CStream::IndentTabs() const
{
    if (!IsText() || !mWriteComments) {
        return 0;
    }
    return mIndent > kMaxIndentTabs ? kMaxIndentTabs : mIndent;
}

// ---------------------------------------------------------------- writers

template <int kCount>
int CStream::WriteLongs(const int32_t (&values)[kCount])
{
    // All fields go out in a single WriteBytes call, four bytes each with the lowest byte first;
    // three fields make 12 bytes.
    unsigned char bytes[kCount * 4];
    for (int i = 0; i < kCount; ++i) storeLE32(bytes + 4 * i, static_cast<uint32_t>(values[i]));
    return WriteBytes(bytes, 4 * kCount);
}

// Every value is assigned even when the stream runs short, because the buffer starts as zeros. If
// 10 of 12 bytes are there, the first two fields are whole, the third has its upper two bytes 0,
// and the result is 0.
template <int kCount>
int CStream::ReadLongs(int32_t (&values)[kCount])
{
    unsigned char bytes[kCount * 4] = {};
    int32_t got = 4 * kCount;
    ReadBytes(bytes, got);
    for (int i = 0; i < kCount; ++i)
        values[i] = static_cast<int32_t>(loadLE32(bytes + 4 * i));
    return got == 4 * kCount ? 1 : 0;
}

// The text form is a single line such as "51.500000,-0.120000,30.000000,1". The binary form is
// three doubles and an int, 28 bytes, in the order in which ReadPosition takes them.
int CStream::WritePosition(const SPosition& value)
{
    if (IsText()) {
        std::string line;
        appendSixDecimals(line, value.latitude);
        line += ',';
        appendSixDecimals(line, value.longitude.value());
        line += ',';
        appendSixDecimals(line, value.altitude);
        line += ',';
        line += std::to_string(value.flag);
        return WriteLine(line.c_str());
    }
    WriteDouble(value.latitude);
    WriteDouble(value.longitude.value());
    WriteDouble(value.altitude);
    return WriteInt(value.flag);
}

// Like a position without the flag: one text line of three numbers, or 24 bytes.
int CStream::WriteVector(const SVector& value)
{
    if (IsText()) {
        std::string line;
        appendSixDecimals(line, value.x);
        line += ',';
        appendSixDecimals(line, value.y);
        line += ',';
        appendSixDecimals(line, value.z);
        return WriteLine(line.c_str());
    }
    WriteDouble(value.x);
    WriteDouble(value.y);
    return WriteDouble(value.z);
}

// Only hours, minutes and seconds are kept. Five past nine is "09:05:00" as text, or three 32-bit
// integers, 12 bytes, in binary.
int CStream::WriteTimeOfDay(const CVRKTime& value)
{
    int32_t fields[3];
    value.GetTime(fields[0], fields[1], fields[2]);
    if (IsText()) {
        char line[40];
        std::snprintf(line, sizeof line, "%02d:%02d:%02d", fields[0], fields[1], fields[2]);
        return WriteLine(line);
    }
    return WriteLongs(fields);
}

// The start goes first, then the end, each as an item of its own; ReadTimeSpan relies on that
// order. Dates are not written.
int CStream::WriteTimeSpan(const CVRKTimeSpan& value)
{
    CVRKTime start;
    CVRKTime end;
    value.Get(start, end);
    WriteTimeOfDay(start);
    return WriteTimeOfDay(end);
}

int CStream::WriteTime(const CVRKTime& value)
{
    if (IsText()) {
        VRKStr line = value.FormatDate();
        line.append(" ");
        line.append(value.FormatTime());
        return WriteLine(line.getText());
    }
    // Three date fields come before four time fields, 28 bytes in all. ReadTime splits the array
    // at the same index, so both must change together.
    int32_t fields[7];
    value.GetDate(fields[0], fields[1], fields[2]);
    value.GetTime(fields[3], fields[4], fields[5], fields[6]);
    return WriteLongs(fields);
}

int CStream::WriteDuration(const SDuration& value)
{
    if (IsText()) return WriteLine(value.Format().getText());
    int32_t fields[7];
    value.Get(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]);
    return WriteLongs(fields);
}

int CStream::WriteString(const VRKStr& value)
{
    // The text as one line, or the text and its NUL.
    return WriteLine(value.getText());
}

int CStream::WriteTagValue(STag value)
{
    const char* text = value.getText();
    if (IsText()) {
        return WriteLine(text);
    }
    // Always the four bytes the reader takes, so that a tag value shorter
    // than four characters keeps the stream in step.
    return WriteBytes(text, 4);
}

// A NUL character becomes an empty line in text, while the binary form is always one byte.
int CStream::WriteChar(char value)
{
    if (IsText()) {
        char line[2] = { value, '\0' };
        return WriteLine(line);
    }
    return WriteBytes(&value, 1);
}

int CStream::WriteDouble(double value)
{
    if (IsText()) {
        char text[kStreamDoubleTextSize];
        formatStreamDouble(value, text);
        return WriteLine(text);
    }
    // The bit pattern is copied with memcpy, the defined way to see a double as an integer, and
    // then stored byte by byte so that the machine's own byte order does not matter.
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    unsigned char bytes[8];
    storeLE64(bytes, bits);
    return WriteBytes(bytes, 8);
}

// Text floats pass through WriteDouble, so both types share one number format; only the binary
// form differs, with 4 bytes instead of 8.
int CStream::WriteFloat(float value)
{
    if (IsText()) {
        return WriteDouble(static_cast<double>(value));
    }
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    unsigned char bytes[4];
    storeLE32(bytes, bits);
    return WriteBytes(bytes, 4);
}

int CStream::WriteLong(int32_t value)
{
    return WriteInt(value);
}

int CStream::WriteInt(int32_t value)
{
    if (IsText()) {
        // The longest value, "-2147483648", takes 11 characters. to_chars writes no terminator, so
        // the range it is given stops one short to keep a place for the NUL.
        char text[16];
        auto result = std::to_chars(text, text + sizeof text - 1, value);
        *result.ptr = '\0';
        return WriteLine(text);
    }
    unsigned char bytes[4];
    storeLE32(bytes, static_cast<uint32_t>(value));
    return WriteBytes(bytes, 4);
}

int CStream::WriteTo(CStream&)
{
    return 0;
}

int CStream::WriteTag(STag tag, const char* comment)
{
    // "<%s> %s" (or "<%s>"), cut at the longest line written, put together
    // by hand: tag lines are a good share of every stream.
    const char* text = tag.getText();
    size_t n = 0;
    mLine[n++] = '<';
    // At most four characters are taken, and fewer when the tag's text ends early, so the brackets
    // always close right behind the tag.
    const size_t tagLength = strnlen(text, 4);
    std::memcpy(mLine + n, text, tagLength);
    n += tagLength;
    mLine[n++] = '>';
    if (mWriteComments && comment) {
        mLine[n++] = ' ';
        // The comment gets what is left of the line: after "<abcd> " n is 7, so at most 501 of its
        // characters are copied, the line ends at 508, and the NUL still fits in mLine.
        const size_t commentLength = strnlen(comment, kMaxWrittenLine - n);
        std::memcpy(mLine + n, comment, commentLength);
        n += commentLength;
    }
    mLine[n] = '\0';
    return WriteLine(mLine);
}

// ---------------------------------------------------------------- readers

int CStream::ReadPosition(SPosition& value)
{
    if (IsText()) {
        if (!ReadLine(mLine, kLineCapacity)) return 1;
        // The current values are put in first, so a line that ends early, such as "51.5", changes
        // the latitude and leaves longitude and altitude as they were.
        double fields[3] = { value.latitude, value.longitude.value(), value.altitude };
        const char* rest = scanDoubles(mLine, fields, 3);
        value.latitude = heldInRange<double>(fields[0]);
        value.longitude = heldInRange<double>(fields[1]);
        value.altitude = heldInRange<double>(fields[2]);
        // The flag follows the third field's comma ("%d").
        if (rest != mLine && *rest == ',') {
            const char* end = nullptr;
            int32_t flag = streamToInt(rest + 1, &end);
            if (end != rest + 1) value.flag = flag;
        }
        return 1;
    }
    // Latitude and longitude are read into plain doubles and assigned at the end, while altitude
    // and flag are read straight into the value. The order of the four reads must stay that of
    // WritePosition.
    double latitude = 0;
    double longitude = 0;
    ReadDouble(latitude);
    ReadDouble(longitude);
    ReadDouble(value.altitude);
    ReadInt(value.flag);
    value.latitude = latitude;
    value.longitude = longitude;
    return 1;
}

int CStream::ReadVector(SVector& value)
{
    if (IsText()) {
        if (!ReadLine(mLine, kLineCapacity)) return 1;
        // Starting from the current components lets a short line replace only those it reaches.
        double fields[3] = { value.x, value.y, value.z };
        scanDoubles(mLine, fields, 3);
        value.x = fields[0];
        value.y = fields[1];
        value.z = fields[2];
        return 1;
    }
    ReadDouble(value.x);
    ReadDouble(value.y);
    ReadDouble(value.z);
    return 1;
}

int CStream::ReadTimeOfDay(CVRKTime& value)
{
    int32_t fields[3] = {};
    if (IsText()) {
        if (!ReadLine(mLine, kLineCapacity)) return 0;
        // "%d:%d:%d": the fields not reached stay 0.
        const char* p = mLine;
        // "12:30" gives 12, 30 and 0: the loop stops at the missing second colon. An empty line
        // gives midnight and still counts as read.
        for (int i = 0; i < 3; ++i) {
            if (i > 0) {
                if (*p != ':') break;
                ++p;
            }
            const char* end = nullptr;
            int32_t field = streamToInt(p, &end);
            if (end == p) break;
            fields[i] = field;
            p = end;
        }
        value.SetTime(fields[0], fields[1], fields[2], 0);
        return 1;
    }
    int result = ReadLongs(fields);
    value.SetTime(fields[0], fields[1], fields[2], 0);
    return result;
}

// The span's present start and end are fetched first because ReadTimeOfDay replaces only the time
// of day, so their dates survive. When the start cannot be read, no attempt is made on the end,
// which keeps its old time.
int CStream::ReadTimeSpan(CVRKTimeSpan& value)
{
    CVRKTime start;
    CVRKTime end;
    value.Get(start, end);
    int result = ReadTimeOfDay(start);
    if (result) result = ReadTimeOfDay(end);
    value.Set(start, end);
    return result;
}

int CStream::ReadTime(CVRKTime& value)
{
    if (IsText()) {
        if (!ReadLine(mLine, kLineCapacity)) return 0;
        value.Parse(VRKStr(mLine));
        return 1;
    }
    // The fields start at 0 and are set even after a short read; the result of ReadLongs is what
    // tells the caller that bytes were missing.
    int32_t fields[7] = {};
    int result = ReadLongs(fields);
    value.SetDate(fields[0], fields[1], fields[2]);
    value.SetTime(fields[3], fields[4], fields[5], fields[6]);
    return result;
}

int CStream::ReadDuration(SDuration& value)
{
    if (IsText()) {
        if (!ReadLine(mLine, kLineCapacity)) return 0;
        value.Parse(VRKStr(mLine));
        return 1;
    }
    int32_t fields[7] = {};
    int result = ReadLongs(fields);
    value.Set(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]);
    return result;
}

int CStream::ReadString(VRKStr& value)
{
    if (!ReadLine(mLine, kLineCapacity)) {
        return 0;
    }
    // Both forms replace the string: the binary line is the bytes before the
    // NUL (or before the end of the stream).
    value.assign(mLine);
    return 1;
}

int CStream::ReadTagValue(STag& value)
{
    // The zeroed buffer pads a short tag with NULs, so the text line "ab" gives the same tag as
    // the four bytes a, b, NUL, NUL in binary. No line at all gives a tag of four NULs.
    char text[5] = {};
    if (IsText()) {
        if (ReadLine(mLine, kLineCapacity)) {
            // The tag's first four characters (fewer when the line is shorter).
            std::memcpy(text, mLine, std::min<size_t>(std::strlen(mLine), 4));
        }
    } else {
        int32_t count = 4;
        ReadBytes(text, count);
    }
    value = STag::fromChars(text);
    return 1;
}

int CStream::ReadChar(char& value)
{
    if (IsText()) {
        value = ReadLine(mLine, kLineCapacity) ? mLine[0] : '\0';
        return 1;
    }
    // The byte starts as NUL, so an exhausted stream yields NUL here just as a missing line does
    // in text.
    int32_t count = 1;
    char byte = '\0';
    ReadBytes(&byte, count);
    value = byte;
    return 1;
}

int CStream::ReadDouble(double& value)
{
    if (IsText()) {
        // A missing line reads as 0, the same result as a binary stream with no bytes left; the
        // return value does not tell the two cases from a real 0.
        value = heldInRange<double>(ReadLine(mLine, kLineCapacity) ? streamToDouble(mLine) : 0.0);
        return 1;
    }
    // A stream cut inside the number leaves the missing bytes 0.
    unsigned char bytes[8] = {};
    int32_t count = 8;
    ReadBytes(bytes, count);
    uint64_t bits = loadLE64(bytes);
    std::memcpy(&value, &bits, sizeof value);
    return 1;
}

int CStream::ReadFloat(float& value)
{
    if (IsText()) {
        value = heldInRange<float>(ReadLine(mLine, kLineCapacity) ? streamToDouble(mLine) : 0.0);
        return 1;
    }
    unsigned char bytes[4] = {};
    int32_t count = 4;
    ReadBytes(bytes, count);
    uint32_t bits = loadLE32(bytes);
    std::memcpy(&value, &bits, sizeof value);
    return 1;
}

int CStream::ReadLong(int32_t& value)
{
    return ReadInt(value);
}

int CStream::ReadInt(int32_t& value)
{
    if (IsText()) {
        value = ReadLine(mLine, kLineCapacity) ? streamToInt(mLine) : 0;
        return 1;
    }
    // Bytes the stream could not supply stay 0: with only 01 02 left, the value is 0x0201, or 513.
    unsigned char bytes[4] = {};
    int32_t count = 4;
    ReadBytes(bytes, count);
    value = static_cast<int32_t>(loadLE32(bytes));
    return 1;
}

int CStream::ReadNextLine()
{
    return ReadLine(mLine, kLineCapacity);
}

bool CStream::IsTagLine(const char* line)
{
    // The checks run left to right and stop at the first NUL, so a short line is never read past
    // its end. "<abcd> note" passes; "<abc>" fails, since its bracket stands one place too early.
    return line[0] == '<' && line[1] && line[2] && line[3] && line[4] && line[5] == '>';
}

// After this call the next idle notification comes on the 101st ReadNextTag from here, whatever
// was counted before.
void restartStreamIdleCount() { gReadNextTagCalls = 0; }

// Handles one item per call, so a caller repeats it until the object's answer is 2. Nested objects
// may call it again from within ReadTag, and those calls count towards the same idle counter.
int CStream::ReadNextTag(CStreamableObject& object)
{
    if (++gReadNextTagCalls >= kIdleEveryCalls) {
        gReadNextTagCalls = 0;
        gEngineSender.send('idle', 'engn', 0);
    }
    if (!ReadNextLine()) {
        if (mSourceName.empty()) {
            raiseExceptionF(gMsgInternalError, kStreamSourceFile, __LINE__,
                "Stream corrupt. Cannot process next tag line [%s].", GetTypeName());
        }
        raiseExceptionF(gMsgInternalError, kStreamSourceFile, __LINE__,
            "Stream corrupt. Cannot process next tag line [%s] in %s.", GetTypeName(),
            mSourceName.c_str());
    }
    if (IsTagLine(mLine)) {
        int result = object.ReadTag(STag::fromChars(mLine + 1), *this);
        if (result != 0) {
            return result;
        }
        // Only a well-formed tag line that the object declined is counted; a line that is no tag
        // is passed over below without being counted.
        ++mSkippedItems;
    }
    SkipValue();
    return 0;
}

// Counts begin and end lines until they balance: begin, begin, end, end takes the depth through 1,
// 2, 1, 0. Comparing six characters lets a comment follow the tag. If the first line is no begin
// line, the depth stays 0 and just that line is consumed.
void CStream::SkipObject()
{
    int depth = 0;
    do {
        if (!ReadNextLine()) {
            return;
        }
        if (std::strncmp(mLine, "<bgno>", 6) == 0) {
            ++depth;
        } else if (std::strncmp(mLine, "<endo>", 6) == 0) {
            --depth;
        }
    } while (depth > 0);
}

// Searches forward from the current position without rewinding. On success the matching line is in
// mLine and the stream stands right behind it, ready for the value to be read.
bool CStream::FindTag(STag tag)
{
    const char* text = tag.getText();
    // A four-character tag with its brackets and NUL needs 7 bytes.
    char wanted[8];
    std::snprintf(wanted, sizeof wanted, "<%s>", text);
    size_t length = std::strlen(wanted);
    while (!AtEnd()) {
        if (!ReadNextLine()) {
            return false;
        }
        if (std::strncmp(mLine, wanted, length) == 0) {
            return true;
        }
    }
    return false;
}

const char* CStream::GetTypeName()
{
    return lookupMessage("Generic");
}

void CStream::Indent()
{
    ++mIndent;
}

// Stops at 0, so an Unindent without a matching Indent cannot make the depth negative.
void CStream::Unindent()
{
    if (mIndent > 0) {
        --mIndent;
    }
}

// Copying a stream is otherwise forbidden; this takes over position, length, settings and the
// current line, so reading state carries on from where the other stream was.
void CStream::Assign(const CStream& other)
{
    mPosition = other.mPosition;
    mLength = other.mLength;
    mStreamTag = other.mStreamTag;
    mWriteComments = other.mWriteComments;
    mMode = other.mMode;
    mIndent = other.mIndent;
    std::memcpy(mLine, other.mLine, sizeof mLine);
    mSourceName = other.mSourceName;
}

// Reads into a local first, so a NaN or infinity never reaches the caller's value. The bytes or
// line are consumed either way, which leaves the stream at the next item even when the number is
// refused.
bool readFiniteDouble(CStream& stream, double& value)
{
    double read = value;
    stream.ReadDouble(read);
    if (!std::isfinite(read)) return false;
    value = read;
    return true;
}

bool readFiniteFloat(CStream& stream, float& value)
{
    float read = value;
    stream.ReadFloat(read);
    if (!std::isfinite(read)) return false;
    value = read;
    return true;
}
