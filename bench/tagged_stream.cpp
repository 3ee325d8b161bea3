// Reading speed of the tagged stream: a generated text stream of about 40 MB
// (one object holding many records with a field of each common kind, an item
// no reader knows and a nested object) read through CFileStream and through
// CMemoryStream, beside a plain fread of the same file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/streams/file_stream.h"
#include "foundation/streams/memory_stream.h"
#include "foundation/geodesy/position.h"
#include "foundation/streams/streamable_object.h"
#include "foundation/math/vector.h"
#include "foundation/text/vrk_str.h"

namespace {

// The writer puts out this many 'recd' items and both stream readers compare their count with it,
// so a run that loses records reports an error.
constexpr int kRecords = 110000;

class CBenchPart : public CStreamableObject {
public:
    // Items are picked by tag, and a tag with no case here goes to the base class.
    int ReadTag(STag tag, CStream& stream) override
    {
        if (tag == 'mass') return stream.ReadDouble(mMass);
        if (tag == 'cntr') return stream.ReadVector(mCentre);
        return CStreamableObject::ReadTag(tag, stream);
    }
    void WriteTags(CStream& stream) override
    {
        stream.WriteTag('mass', "-- mass --");
        stream.WriteDouble(mMass);
        stream.WriteTag('cntr', "-- centre of mass --");
        stream.WriteVector(mCentre);
    }
    double mMass = 0;
    SVector mCentre;
};

class CBenchRecord : public CStreamableObject {
public:
    // 'xtra', which WriteTags puts out for every record, has no case here, so it takes the base
    // class path. Adding a case for it would remove the unknown item from the measurement.
    int ReadTag(STag tag, CStream& stream) override
    {
        if (tag == 'id__') return stream.ReadInt(mId);
        if (tag == 'name') return stream.ReadString(mName);
        if (tag == 'spd_') return stream.ReadFloat(mSpeed);
        if (tag == 'head') return stream.ReadDouble(mHeading);
        if (tag == 'type') return stream.ReadTagValue(mType);
        if (tag == 'posn') return stream.ReadPosition(mPosition);
        // The nested part reads its own items through CBenchPart::ReadTag. The value 1 is returned
        // here directly, not taken from ReadObject.
        if (tag == 'part') {
            mPart.ReadObject(stream, false);
            return 1;
        }
        return CStreamableObject::ReadTag(tag, stream);
    }
    void WriteTags(CStream& stream) override
    {
        stream.WriteTag('id__', "-- identifier --");
        stream.WriteInt(mId);
        stream.WriteTag('name', "-- name --");
        stream.WriteString(mName);
        stream.WriteTag('spd_', "-- speed (kt) --");
        stream.WriteFloat(mSpeed);
        stream.WriteTag('head', "-- heading (deg) --");
        stream.WriteDouble(mHeading);
        stream.WriteTag('type', "-- type --");
        stream.WriteTagValue(mType);
        stream.WriteTag('posn', "-- position --");
        stream.WritePosition(mPosition);
        // Must stay without a case in ReadTag, so that reading time includes passing over an
        // unknown item.
        stream.WriteTag('xtra', "-- an item no reader knows --");
        stream.WriteString(VRKStr("skipped value"));
        stream.WriteTag('part', "-- part --");
        mPart.WriteObject(stream);
    }
    int32_t mId = 0;
    VRKStr mName;
    float mSpeed = 0;
    double mHeading = 0;
    STag mType;
    SPosition mPosition;
    CBenchPart mPart;
};

class CBenchWorld : public CStreamableObject {
public:
    int ReadTag(STag tag, CStream& stream) override
    {
        if (tag == 'recd') {
            // A new record for each item keeps fields of the previous one from showing through,
            // and puts construction and destruction into the read time.
            CBenchRecord record;
            record.ReadObject(stream, false);
            // Draws on an integer, a double and a position, so the parsed values are used. The sum
            // itself is compared with nothing; only mCount decides whether a read succeeded.
            mChecksum += record.mId + record.mHeading + record.mPosition.altitude;
            ++mCount;
            return 1;
        }
        return CStreamableObject::ReadTag(tag, stream);
    }
    void WriteTags(CStream& stream) override
    {
        // One record serves the whole loop, which is sound because each pass assigns all its
        // fields, including both of the part's.
        CBenchRecord record;
        for (int i = 0; i < kRecords; ++i) {
            record.mId = i;
            record.mName = ("Record number " + std::to_string(i)).c_str();
            record.mSpeed = 120.5f + static_cast<float>(i % 50);
            // Gives fractions with long decimal expansions, as record 1 has 2.4333... The value is
            // not wrapped at 360: the last record, 109,999, gets about 267,664.2.
            record.mHeading = (i * 7.3) / 3.0;
            record.mType = 'airp';
            // The altitude cycles every 900 records, from 1500.25 to 2399.25; record 1000 gets
            // 1600.25.
            record.mPosition = SPosition(170000.0 + i * 0.37, 300000.0 + i * 0.11, 1500.25 + i % 900, i % 3);
            // The + 1 keeps record 0 from dividing by zero.
            record.mPart.mMass = 1.0 / (i + 1);
            record.mPart.mCentre = SVector { i * 0.5, -1.25, 3.0 };
            stream.WriteTag('recd', "-- record --");
            record.WriteObject(stream);
        }
    }
    double mChecksum = 0;
    int mCount = 0;
};

// The generated file, made once per run.
const std::string& streamFile()
{
    // The lambda runs on the first call only and later calls return the stored path. The output
    // stream is local to it, so it is destroyed before a caller can open the file.
    static const std::string path = [] {
        std::string file = (std::filesystem::temp_directory_path() / "zav-bench-stream.sit").string();
        CFileStream out("", file.c_str(), "wt", 'levl', true, kTextStream);
        CBenchWorld world;
        world.WriteObject(out);
        return file;
    }();
    return path;
}

// Goes through streamFile(), so asking for the size first also creates the file.
int64_t fileSize()
{
    return static_cast<int64_t>(std::filesystem::file_size(streamFile()));
}

void BM_ReadFileStream(benchmark::State& state)
{
    // Fetched before the loop, so generating the file is not timed.
    const std::string& file = streamFile();
    for (auto _ : state) {
        // Opened anew in each iteration, which starts the read at the beginning and includes the
        // cost of opening in the time.
        CFileStream in("", file.c_str(), "rt", 'levl', false, kTextStream);
        CBenchWorld world;
        world.ReadObject(in, false);
        if (world.mCount != kRecords) state.SkipWithError("records lost");
        benchmark::DoNotOptimize(world.mChecksum);
    }
    state.SetBytesProcessed(state.iterations() * fileSize());
}
// Rates use wall-clock time, so time spent waiting for the disk counts too; CPU time would leave
// it out.
BENCHMARK(BM_ReadFileStream)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadMemoryStream(benchmark::State& state)
{
    // The file is read into the memory stream once, before timing, so the loop measures parsing
    // without file access.
    CFileStream in("", streamFile().c_str(), "rt", 'levl', false, kTextStream);
    CMemoryStream copy(in);
    for (auto _ : state) {
        // The previous iteration left the stream past the records it read; without the rewind the
        // next one would not find them and the count check would fail.
        copy.Rewind();
        CBenchWorld world;
        world.ReadObject(copy, false);
        if (world.mCount != kRecords) state.SkipWithError("records lost");
        benchmark::DoNotOptimize(world.mChecksum);
    }
    // Uses the length of the copy, since that is what the loop reads.
    state.SetBytesProcessed(state.iterations() * copy.GetLength());
}
BENCHMARK(BM_ReadMemoryStream)->Unit(benchmark::kMillisecond)->UseRealTime();

// The plain read of the same file, for comparison.
void BM_PlainFileRead(benchmark::State& state)
{
    const std::string& file = streamFile();
    // Allocated once outside the loop. At 64 KB a block, a 40 MB file takes roughly 610 reads.
    std::vector<char> buffer(1 << 16);
    for (auto _ : state) {
        FILE* in = std::fopen(file.c_str(), "rb");
        size_t total = 0;
        size_t got;
        while ((got = std::fread(buffer.data(), 1, buffer.size(), in)) > 0) total += got;
        std::fclose(in);
        // Keeps the byte total in use, so the compiler cannot discard it.
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * fileSize());
}
BENCHMARK(BM_PlainFileRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteFileStream(benchmark::State& state)
{
    // A different name from streamFile(), so this benchmark neither overwrites nor removes the
    // file the readers share.
    const std::string file = (std::filesystem::temp_directory_path() / "zav-bench-stream-out.sit").string();
    for (auto _ : state) {
        CFileStream out("", file.c_str(), "wt", 'levl', true, kTextStream);
        CBenchWorld world;
        world.WriteObject(out);
    }
    // The stream of the last iteration is destroyed at the end of the loop body, before the size
    // is taken. The size has to be read before the file is removed.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(file)));
    std::filesystem::remove(file);
}
BENCHMARK(BM_WriteFileStream)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
