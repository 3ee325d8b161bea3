/*
 * Gives tests objects that can be written to a CStream and read back. WriteTags() puts a tag
 * before each value, and ReadTag() is handed a tag and reads the value that belongs to it, so both
 * must agree on the tag and the kind of each field. Tags that a class does not know go on to
 * CStreamableObject. A CTestRecord can hold a CTestLeaf, which is written and read as an object of
 * its own behind a single tag.
 */
#pragma once
// Shared pieces of the stream tests: a scratch folder and small streamable
// objects with a field of every kind.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "foundation/geodesy/position.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/math/vector.h"
#include "foundation/text/vrk_str.h"
#include "foundation/time/vrk_time.h"
#include "support/temp_folder.h"

namespace stream_test {

using test_support::TempFolder;

// A leaf object with two fields.
class CTestLeaf : public CStreamableObject {
public:
    int32_t mNumber = 0;
    VRKStr mLabel;

    int ReadTag(STag tag, CStream& stream) override
    {
        if (tag == 'numb') return stream.ReadInt(mNumber);
        if (tag == 'labl') return stream.ReadString(mLabel);
        return CStreamableObject::ReadTag(tag, stream);
    }
    void WriteTags(CStream& stream) override
    {
        // The base class writes its part first; its tags come back through the last line of
        // ReadTag().
        CStreamableObject::WriteTags(stream);
        stream.WriteTag('numb', "-- number --");
        stream.WriteInt(mNumber);
        stream.WriteTag('labl', "-- label --");
        stream.WriteString(mLabel);
    }
};

// An object with a field of each plain kind and a nested leaf.
class CTestRecord : public CStreamableObject {
public:
    int32_t mInt = 0;
    int32_t mLong = 0;
    float mFloat = 0;
    double mDouble = 0;
    char mChar = 0;
    STag mTag;
    VRKStr mName;
    // Null until fill() or the reading of a 'leaf' tag creates it. While it is null, WriteTags()
    // leaves out the tag as well.
    std::unique_ptr<CTestLeaf> mLeaf;
    SPosition mPosition;
    SVector mVector;
    CVRKTime mTime;
    CVRKTime mTimeOfDay;
    CVRKTimeSpan mSpan;
    SDuration mDuration;
    // These count the calls of BeginRead() and EndRead(), so a test can check how often the hooks
    // ran.
    int mBeginReads = 0;
    int mEndReads = 0;

    int ReadTag(STag tag, CStream& stream) override
    {
        if (tag == 'int_') return stream.ReadInt(mInt);
        if (tag == 'long') return stream.ReadLong(mLong);
        if (tag == 'flot') return stream.ReadFloat(mFloat);
        if (tag == 'dble') return stream.ReadDouble(mDouble);
        if (tag == 'char') return stream.ReadChar(mChar);
        if (tag == 'tagv') return stream.ReadTagValue(mTag);
        if (tag == 'name') return stream.ReadString(mName);
        if (tag == 'posn') return stream.ReadPosition(mPosition);
        if (tag == 'vect') return stream.ReadVector(mVector);
        if (tag == 'time') return stream.ReadTime(mTime);
        if (tag == 'tday') return stream.ReadTimeOfDay(mTimeOfDay);
        if (tag == 'span') return stream.ReadTimeSpan(mSpan);
        if (tag == 'dura') return stream.ReadDuration(mDuration);
        if (tag == 'leaf') {
            // A new leaf replaces any earlier one, so no old field values remain if the stream
            // sets only some of them.
            mLeaf = std::make_unique<CTestLeaf>();
            mLeaf->ReadObject(stream, true);
            return 1;
        }
        return CStreamableObject::ReadTag(tag, stream);
    }
    void WriteTags(CStream& stream) override
    {
        CStreamableObject::WriteTags(stream);
        stream.WriteTag('int_', "-- int --");
        stream.WriteInt(mInt);
        stream.WriteTag('long', "-- long --");
        stream.WriteLong(mLong);
        stream.WriteTag('flot', "-- float --");
        stream.WriteFloat(mFloat);
        stream.WriteTag('dble', "-- double --");
        stream.WriteDouble(mDouble);
        stream.WriteTag('char', "-- char --");
        stream.WriteChar(mChar);
        stream.WriteTag('tagv', "-- tag --");
        stream.WriteTagValue(mTag);
        stream.WriteTag('name', "-- name --");
        stream.WriteString(mName);
        stream.WriteTag('posn', "-- position --");
        stream.WritePosition(mPosition);
        stream.WriteTag('vect', "-- vector --");
        stream.WriteVector(mVector);
        stream.WriteTag('time', "-- time --");
        stream.WriteTime(mTime);
        stream.WriteTag('tday', "-- time of day --");
        stream.WriteTimeOfDay(mTimeOfDay);
        stream.WriteTag('span', "-- time span --");
        stream.WriteTimeSpan(mSpan);
        stream.WriteTag('dura', "-- duration --");
        stream.WriteDuration(mDuration);
        // The tag is written only together with an object, because ReadTag() expects one right
        // behind it.
        if (mLeaf) {
            stream.WriteTag('leaf', "-- leaf --");
            mLeaf->WriteObject(stream);
        }
    }
    void BeginRead() override { ++mBeginReads; }
    int EndRead() override
    {
        ++mEndReads;
        // A fixed number that a test can recognise wherever the result of EndRead() is passed on.
        return 7;
    }

    // Sample values of every kind.
    void fill()
    {
        mInt = -123456;
        // The largest int32_t, to try the upper limit.
        mLong = 2147483647;
        // Neither 0.1f nor 0.05 has an exact binary form, so a loss of digits in the text would
        // show in both.
        mFloat = 0.1f;
        mDouble = 0.05;
        mChar = 'Q';
        // The fourth character is a blank, which a reader that trims blanks would lose.
        mTag = 'int ';
        // A reader that stopped at the first blank would return just "A".
        mName = "A name with blanks";
        // Values with six decimals or fewer, which the "%lf" fields keep.
        mPosition = SPosition(170000.25, 1200000.5, 4500.125, 3);
        // 0.000001 is the smallest step that six decimals can show.
        mVector = SVector { -1.5, 0.000001, 123456.75 };
        mTime.SetDate(7, 4, 1998);
        mTime.SetTime(14, 5, 0, 0);
        mTimeOfDay.SetTime(9, 8, 7, 0);
        CVRKTime start;
        CVRKTime end;
        start.SetTime(6, 30, 0, 0);
        end.SetTime(18, 45, 15, 0);
        // From 6:30:00 to 18:45:15, a span of 12 hours, 15 minutes and 15 seconds.
        mSpan.Set(start, end);
        // Seven different numbers, so that two swapped parts would be noticed.
        mDuration.Set(1, 2, 3, 4, 5, 6, 7);
        mLeaf = std::make_unique<CTestLeaf>();
        mLeaf->mNumber = 42;
        mLeaf->mLabel = "leaf label";
    }
};

} // namespace stream_test
