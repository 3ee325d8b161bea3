#pragma once
// CStream: the abstract tagged stream through which persistent objects read
// and write themselves (CStreamableObject). Each item is a tag line "<abcd>"
// naming a field, followed by the field's value; objects are framed by
// "<bgno>" and "<endo>" lines and nest.
//
// Text form: one value per line, lines end with a line feed (carriage return
// and line feed on disk), one tab of indentation per nesting level when the
// write-comments flag is set, tag lines optionally followed by a blank and a
// comment. Binary form: the same lines NUL-terminated without indentation,
// numbers as little-endian bytes (4 for int, long and float, 8 for double).
// Nothing in the bytes tells the form: whoever opens a stream states it.

#include <cstdint>
#include <string>

#include "foundation/streams/tag.h"

class VRKStr;
class CStreamableObject;
class CVRKTime;
class CVRKTimeSpan;
struct SDuration;
struct SPosition;
struct SVector;

// Stream modes: 1 is the text form, any other value the binary form.
constexpr int32_t kTextStream = 1;
constexpr int32_t kBinaryStream = 2;

class CStream {
public:
    // The line buffer; ReadNextLine reads at most kLineCapacity - 1 characters.
    static constexpr int kLineBufferSize = 512;
    static constexpr int kLineCapacity = 511;
    // Longest line a writer puts out: longer lines are cut here, so that every
    // written line, with its CR LF on disk, reads back as one line from memory
    // (511 characters at most), from a text file (510 bytes with the line feed)
    // and from a binary stream (511 before the NUL).
    static constexpr int kMaxWrittenLine = 508;
    // Indentation stops deepening at this depth.
    static constexpr int kMaxIndentTabs = 255;

    CStream(STag streamTag, bool writeComments, int32_t mode);
    virtual ~CStream();
    CStream(const CStream&) = delete;
    CStream& operator=(const CStream&) = delete;

    virtual int32_t GetPosition();
    // A position beyond the length goes to the end; a negative one to 0.
    virtual void Seek(int32_t position);
    virtual void Rewind();
    virtual void SeekToEnd();
    virtual int32_t GetLength();
    virtual void Reset();
    virtual bool AtEnd();

    // Writers return non-zero on success. Text forms: a position is
    // "%lf,%lf,%lf,%d" (latitude, longitude, altitude, flag) and a vector
    // "%lf,%lf,%lf" with six decimals; a time of day "%02d:%02d:%02d"; a
    // time span two times of day; a time its date, a blank and its time; a
    // duration its word form. Binary forms: the doubles and the 32-bit
    // fields in order.
    virtual int WritePosition(const SPosition& value);
    virtual int WriteDuration(const SDuration& value);
    virtual int WriteTime(const CVRKTime& value);
    virtual int WriteTimeSpan(const CVRKTimeSpan& value);
    // The hours, minutes and seconds of a time.
    virtual int WriteTimeOfDay(const CVRKTime& value);
    virtual int WriteString(const VRKStr& value);
    virtual int WriteVector(const SVector& value);
    virtual int WriteTagValue(STag value);
    virtual int WriteLine(const char* line) = 0;
    virtual int WriteChar(char value);
    virtual int WriteDouble(double value);
    virtual int WriteFloat(float value);
    virtual int WriteLong(int32_t value);
    virtual int WriteInt(int32_t value);
    virtual int WriteBytes(const void* bytes, int32_t count) = 0;
    // Copies this stream's content into another; the base has none (0).
    virtual int WriteTo(CStream& other);

    // The readers of numbers, chars, tags, vectors and positions return 1
    // whether or not anything was left; the readers of strings and times
    // return 0 when no line was left (binary: when the bytes ran out). A text
    // position or vector whose line ends early keeps its remaining fields.
    virtual int ReadPosition(SPosition& value);
    virtual int ReadDuration(SDuration& value);
    virtual int ReadTime(CVRKTime& value);
    // Both times of day are read into the span's start and end.
    virtual int ReadTimeSpan(CVRKTimeSpan& value);
    // Sets the time of day with milliseconds 0; the date stays.
    virtual int ReadTimeOfDay(CVRKTime& value);
    virtual int ReadString(VRKStr& value);
    virtual int ReadVector(SVector& value);
    virtual int ReadTagValue(STag& value);
    virtual int ReadLine(char* buffer, int capacity) = 0;
    virtual int ReadChar(char& value);
    virtual int ReadDouble(double& value);
    virtual int ReadFloat(float& value);
    virtual int ReadLong(int32_t& value);
    virtual int ReadInt(int32_t& value);
    // Reads at most `count` bytes; `count` becomes the number read.
    virtual int ReadBytes(void* buffer, int32_t& count) = 0;

    // Reads one item and hands a tag line to the object's ReadTag: returns its
    // answer (1 handled, 2 end of object), or 0 after skipping an item nobody
    // handled. Raises "Stream corrupt..." when no line is left.
    virtual int ReadNextTag(CStreamableObject& object);
    virtual int WriteTag(STag tag, const char* comment = nullptr);
    virtual int ReadNextLine();
    // Passes over a whole framed object; called with its begin line next.
    virtual void SkipObject();
    virtual bool FindTag(STag tag);
    virtual const char* GetTypeName();
    virtual void Indent();
    virtual void Unindent();
    virtual void Assign(const CStream& other);
    // Passes over the value of an item that nobody reads, and over a nested
    // object that follows it: the stream is left at the next tag line's '<'.
    virtual void SkipValue() = 0;
    virtual void WriteIndent() = 0;

    STag GetStreamTag() const { return mStreamTag; }
    bool GetWriteComments() const { return mWriteComments; }
    int32_t GetMode() const { return mMode; }
    bool IsText() const { return mMode == kTextStream; }
    int32_t GetIndent() const { return mIndent; }
    // The last line read (ReadNextLine) or written (WriteTag).
    const char* GetLineBuffer() const { return mLine; }
    // The file the stream reads or writes, as its opener named it ("" for
    // a stream over memory or a handle given to it): messages about a
    // damaged stream name it, so the user knows which file to mend.
    const char* GetSourceName() const { return mSourceName.c_str(); }
    void SetSourceName(const std::string& name) { mSourceName = name; }
    // Tag lines no object of the read took (ReadNextTag skipped their
    // values): a reader that writes the object back would lose them.
    int32_t GetSkippedItems() const { return mSkippedItems; }

    // A line (after its leading tabs) is a tag line when it starts with '<'
    // followed by four characters and '>'.
    static bool IsTagLine(const char* line);

protected:
    // Tabs WriteIndent puts before a text line at the current depth.
    int IndentTabs() const;
    // Binary 32-bit fields in order; 1 only when all of them were there.
    template <int kCount>
    int WriteLongs(const int32_t (&values)[kCount]);
    template <int kCount>
    int ReadLongs(int32_t (&values)[kCount]);

    int32_t mPosition = 0;
    int32_t mLength = 0;
    STag mStreamTag;
    bool mWriteComments;
    int32_t mMode;
    int32_t mIndent = 0;
    char mLine[kLineBufferSize] = {};
    std::string mSourceName;
    int32_t mSkippedItems = 0;
};

// A number of the stream, taken only when it is finite; false, with the value
// as it was, otherwise (a binary stream holds any bit pattern).
bool readFiniteDouble(CStream& stream, double& value);
bool readFiniteFloat(CStream& stream, float& value);
