#include "foundation/archives/keg_builder.h"

#include "foundation/streams/byte_order.h"
#include "foundation/archives/keg_file.h"
#include "foundation/archives/keg_manager.h"
#include "foundation/archives/keg_support.h"
#include "foundation/text/string_list.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/text/vrk_str.h"
#include "platform/path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdarg>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZAV_KEG_CHECKSUM_AVX2 1
#endif

SKegConsoleHooks gKegConsoleHooks;
SKegModelHooks gKegModelHooks;

namespace {

const char* const kKegSourceFile = "engine/keg";

// Extracted members are copied in blocks of kCopyBlock; the archive
// checksum's progress follows blocks of kChecksumBlock of the data area.
// Members go into an archive in blocks of kPipelineBlock.
constexpr size_t kCopyBlock = 4096;
constexpr size_t kChecksumBlock = 65536;
constexpr size_t kPipelineBlock = 1 << 20;

// A list-file word longer than this is kept only this long: it is far beyond
// what a member name holds, so the build refuses it with its notice.
constexpr size_t kMaxListWord = 1024;

// Offsets and sizes are signed 32-bit fields, so no archive may grow past this.
constexpr uint64_t kMaxArchiveBytes = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());

std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

std::string format(const char* pattern, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(buffer, sizeof buffer, pattern, args);
    va_end(args);
    return buffer;
}

// "Press any key..." on line 4, then show and wait: the ending of every notice.
void pressAnyKey()
{
    kegConsoleLine(4, "Press any key...");
    kegConsoleShow();
    kegConsoleWait();
}

void notice(const std::string& line0, const std::string& line1 = {}, const std::string& line2 = {})
{
    kegConsoleClear();
    kegConsoleLine(0, line0);
    if (!line1.empty()) kegConsoleLine(1, line1);
    if (!line2.empty()) kegConsoleLine(2, line2);
    pressAnyKey();
}

// A file written under a temporary name in its final folder and renamed over
// the target only once it is complete, so that a failed write leaves the old
// file (or nothing) in place.
class CReplacingFile {
public:
    ~CReplacingFile() { discard(); }

    // Creates the temporary file beside the data name's host path; false when
    // the folder does not exist or cannot be written.
    bool create(const std::string& dataName)
    {
        mTarget = platform::resolvePath(dataName);
        static std::atomic<unsigned> serial{0};
        mTemporary = mTarget + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
        int fd = ::open(mTemporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) return false;
        mFile = ::fdopen(fd, "wb+");
        if (mFile == nullptr) {
            ::close(fd);
            ::unlink(mTemporary.c_str());
            return false;
        }
        return true;
    }

    FILE* file() const { return mFile; }

    // Closes the file and renames it over the target; false (nothing left
    // behind) when a write failed on the way.
    bool commit()
    {
        if (mFile == nullptr) return false;
        bool good = std::ferror(mFile) == 0;
        good = std::fclose(mFile) == 0 && good;
        mFile = nullptr;
        if (!good || std::rename(mTemporary.c_str(), mTarget.c_str()) != 0) {
            ::unlink(mTemporary.c_str());
            return false;
        }
        mTemporary.clear();
        return true;
    }

    void discard()
    {
        if (mFile != nullptr) std::fclose(mFile);
        mFile = nullptr;
        if (!mTemporary.empty()) ::unlink(mTemporary.c_str());
        mTemporary.clear();
    }

private:
    std::string mTarget;
    std::string mTemporary;
    FILE* mFile = nullptr;
};

// One directory entry while an archive is built.
struct SBuildEntry {
    std::string name;
    int32_t size = 0;
    int32_t offset = 0;
    int32_t time = 0;
    int32_t checksum = 0;
};

// The header and the directory in the KGX layout (see keg_file.h).
std::vector<unsigned char> encodeDirectory(const std::string& volumeName,
                                           const std::vector<SBuildEntry>& entries, int32_t checksum)
{
    std::vector<unsigned char> bytes(kKgxHeaderSize + entries.size() * kKgxEntrySize, 0);
    storeLE32(bytes.data(), static_cast<uint32_t>(kKegOrderExtd));
    // The volume name keeps at least one terminating zero in its field.
    std::memcpy(bytes.data() + 4, volumeName.data(), std::min<size_t>(volumeName.size(), kKgxVolumeNameSize - 1));
    storeLE32(bytes.data() + 260, static_cast<uint32_t>(entries.size()));
    storeLE32(bytes.data() + 264, 0);
    storeLE32(bytes.data() + 268, static_cast<uint32_t>(checksum));
    unsigned char* entry = bytes.data() + kKgxHeaderSize;
    for (const SBuildEntry& e : entries) {
        std::memcpy(entry, e.name.data(), e.name.size());  // names are checked to fit with their zero
        storeLE32(entry + 64, static_cast<uint32_t>(e.size));
        storeLE32(entry + 68, static_cast<uint32_t>(e.offset));
        storeLE32(entry + 72, static_cast<uint32_t>(e.time));
        storeLE32(entry + 76, static_cast<uint32_t>(e.checksum));
        entry += kKgxEntrySize;
    }
    return bytes;
}

bool writeDirectoryAt0(FILE* file, const std::vector<unsigned char>& bytes)
{
    return std::fseek(file, 0, SEEK_SET) == 0 && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

int32_t lastWriteTime(const char* path)
{
    struct stat status;
    if (::stat(platform::resolvePath(path).c_str(), &status) != 0) return 0;
    return static_cast<int32_t>(status.st_mtime);
}

int percentOf(uint64_t done, uint64_t total)
{
    return total == 0 ? 0 : static_cast<int>(done * 100 / total);
}

// Walks one checksum over blocks on a thread of its own, so that the sums
// run while the builder writes a block and reads the next one.
class CChecksumWorker {
public:
    CChecksumWorker() : mThread([this] { run(); }) { }
    ~CChecksumWorker()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mQuit = true;
        }
        mWake.notify_all();
        mThread.join();
    }
    CChecksumWorker(const CChecksumWorker&) = delete;
    CChecksumWorker& operator=(const CChecksumWorker&) = delete;

    // Adds the bytes to the sum in the background; the bytes and the sum
    // stay untouched by the caller until wait returns.
    void start(CKegChecksum& sum, const unsigned char* bytes, size_t count)
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mSum = &sum;
            mBytes = bytes;
            mCount = count;
            mBusy = true;
        }
        mWake.notify_all();
    }

    void wait()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mDone.wait(lock, [this] { return !mBusy; });
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        for (;;) {
            mWake.wait(lock, [this] { return mQuit || mBusy; });
            if (mBusy) {
                lock.unlock();
                mSum->add(mBytes, mCount);
                lock.lock();
                mBusy = false;
                mDone.notify_all();
            } else if (mQuit) {
                return;
            }
        }
    }

    std::mutex mMutex;
    std::condition_variable mWake;
    std::condition_variable mDone;
    CKegChecksum* mSum = nullptr;
    const unsigned char* mBytes = nullptr;
    size_t mCount = 0;
    bool mBusy = false;
    bool mQuit = false;
    std::thread mThread;
};

// What the copy of every member shares: two block buffers (one being
// written and summed while the other fills) and the two summing threads.
// The archive checksum runs over the data area as it is written, member
// bytes and zero separators in file order, so the archive is read once.
struct SCopyPipeline {
    std::unique_ptr<unsigned char[]> buffers[2] { std::make_unique<unsigned char[]>(kPipelineBlock),
        std::make_unique<unsigned char[]>(kPipelineBlock) };
    CKegArchiveChecksum archiveSum;
    CChecksumWorker memberWorker;
    CChecksumWorker archiveWorker;
};

enum class ECopy { kCopied, kMissing, kFailed };

// Copies member `entry.name` from the disk to the end of the archive, followed
// by its zero byte, and fills in the entry. `archiveBytes` is the archive's
// length so far.
ECopy copyMember(FILE* out, SBuildEntry& entry, uint64_t& archiveBytes, SCopyPipeline& pipeline,
    std::string& failure)
{
    const char* path = entry.name.c_str();
    int64_t length = kegDiskFileSize(path);
    if (length < 0) {
        notice(format("The requested file [%s] could not be located!", path),
               "The KEG will contain a zero-length entry in it's place",
               "This could cause program errors or crashes.");
        return ECopy::kMissing;
    }
    if (archiveBytes + static_cast<uint64_t>(length) + 1 > kMaxArchiveBytes) {
        failure = format("The file [%s] would make the archive larger than 2 GB!", path);
        return ECopy::kFailed;
    }
    FILE* in = kegOpenDisk(path, "rb");
    if (in == nullptr) {
        failure = format("The requested file [%s] could not be read!", path);
        return ECopy::kFailed;
    }

    const uint64_t offset = archiveBytes;
    CKegMemberChecksum sum;
    uint64_t copied = 0;
    int current = 0;
    size_t got = std::fread(pipeline.buffers[current].get(), 1, kPipelineBlock, in);
    // Block by block: the sums of one block run on their threads while it is
    // written and the next block is read.
    while (got > 0) {
        copied += got;
        if (archiveBytes + copied + 1 > kMaxArchiveBytes) {
            std::fclose(in);
            failure = format("The file [%s] would make the archive larger than 2 GB!", path);
            return ECopy::kFailed;
        }
        const unsigned char* block = pipeline.buffers[current].get();
        pipeline.memberWorker.start(sum, block, got);
        pipeline.archiveWorker.start(pipeline.archiveSum, block, got);
        bool written = std::fwrite(block, 1, got, out) == got;
        size_t next = written ? std::fread(pipeline.buffers[1 - current].get(), 1, kPipelineBlock, in) : 0;
        pipeline.memberWorker.wait();
        pipeline.archiveWorker.wait();
        if (!written) {
            std::fclose(in);
            failure = "The archive could not be written!";
            return ECopy::kFailed;
        }
        got = next;
        current = 1 - current;
    }
    bool readError = std::ferror(in) != 0;
    std::fclose(in);
    if (readError) {
        failure = format("The requested file [%s] could not be read!", path);
        return ECopy::kFailed;
    }
    if (std::fputc(0, out) == EOF) {
        failure = "The archive could not be written!";
        return ECopy::kFailed;
    }
    const unsigned char separator = 0;
    pipeline.archiveSum.add(&separator, 1);
    archiveBytes += copied + 1;
    // The size is what was copied, so the directory agrees with the data even
    // when the file changed since it was measured.
    entry.size = static_cast<int32_t>(copied);
    entry.offset = static_cast<int32_t>(offset);
    entry.time = lastWriteTime(path);
    entry.checksum = sum.value();
    return ECopy::kCopied;
}

// The screens of the archive checksum over a data area of `length` bytes:
// the sum itself was taken while the members were copied, so the screens
// only follow the blocks of the data area.
void showArchiveChecksumProgress(uint64_t length, const std::string& title)
{
    int shown = -1;
    for (uint64_t done = kChecksumBlock; done <= length; done += kChecksumBlock) {
        int percent = percentOf(done, length);
        if (percent == shown) continue;
        shown = percent;
        kegConsoleClear();
        kegConsoleLine(0, title);
        kegConsoleLine(2, format("Computing KEG checksum... (%d percent complete)", percent));
        kegConsoleShow();
    }
}

// True for a member name that stays inside the folder it is extracted into.
bool isExtractableName(const char* name)
{
    if (name == nullptr || name[0] == '\0') return false;
    return platform::isConfinedName(name);
}

// Writes one member's bytes from the open archive to the loose file of its
// name, making the folders on the way when the first attempt fails.
bool extractMember(FILE* archiveFile, const SKegMember& member)
{
    if (std::fseek(archiveFile, member.offset, SEEK_SET) != 0) return false;
    CReplacingFile out;
    if (!out.create(member.name)) {
        std::string name = member.name;
        size_t cut = name.find_last_of("\\/");
        if (cut == std::string::npos || !platform::createDirectories(name.substr(0, cut))) return false;
        if (!out.create(member.name)) return false;
    }
    unsigned char block[kCopyBlock];
    uint64_t left = static_cast<uint64_t>(member.size);
    while (left > 0) {
        size_t want = static_cast<size_t>(std::min<uint64_t>(sizeof block, left));
        if (std::fread(block, 1, want, archiveFile) != want) return false;
        if (std::fwrite(block, 1, want, out.file()) != want) return false;
        left -= want;
    }
    return out.commit();
}

void reportUnsafeMember(const char* name)
{
    notice(format("The file [%s] would be written outside the current folder!", name),
           "The file WILL NOT be extracted!");
}

}  // namespace

// --- console -----------------------------------------------------------------

void kegConsoleClear()
{
    if (gKegConsoleHooks.clear) gKegConsoleHooks.clear();
}

void kegConsoleLine(int line, const std::string& text)
{
    if (gKegConsoleHooks.drawText) gKegConsoleHooks.drawText(0, line * kKegConsoleLineHeight, text.c_str());
}

void kegConsoleShow()
{
    if (gKegConsoleHooks.show) gKegConsoleHooks.show();
}

std::string kegConsolePrompt(const char* prompt, int maxLength, int line)
{
    if (gKegConsoleHooks.prompt == nullptr || maxLength <= 0) return {};
    std::vector<char> buffer(static_cast<size_t>(maxLength) + 1, '\0');
    gKegConsoleHooks.prompt(buffer.data(), maxLength, 0, line * kKegConsoleLineHeight, prompt);
    buffer.back() = '\0';
    return buffer.data();
}

int kegConsoleWait()
{
    return gKegConsoleHooks.waitKey ? gKegConsoleHooks.waitKey() : 0;
}

void kegConsoleEmptyKeys()
{
    if (gKegConsoleHooks.emptyKeyQueue) gKegConsoleHooks.emptyKeyQueue();
}

// --- checksums ---------------------------------------------------------------

namespace {

// floor(n / d) for every 32-bit n and every divisor d = previous byte + 1 in
// 1..256, without a division: the high half of the 128-bit product of
// n × 2^24 and m = floor(2^40 / d) + 1, that is floor(n × m / 2^40). With
// m × d = 2^40 + e, 0 < e <= d, n × m / 2^40 exceeds n / d by
// n × e / (d × 2^40) < n / 2^40 < 2^-8 <= 1/d, less than the distance of the
// fraction of n / d from the next integer, so the floor is exact (for d = 1
// too, where m = 2^40 + 1).
struct SDivisorTable {
    uint64_t magic[256];
};

constexpr SDivisorTable makeDivisorTable()
{
    SDivisorTable table {};
    for (uint64_t previous = 0; previous < 256; ++previous)
        table.magic[previous] = (uint64_t { 1 } << 40) / (previous + 1) + 1;
    return table;
}

constexpr SDivisorTable kDivisors = makeDivisorTable();

__extension__ typedef unsigned __int128 UInt128;

// The quotient for an index given as index × 2^24.
inline uint32_t quotient(uint64_t scaledIndex, uint32_t previous)
{
    return static_cast<uint32_t>((static_cast<UInt128>(scaledIndex) * kDivisors.magic[previous]) >> 64);
}

static_assert(kDivisors.magic[0] == (uint64_t { 1 } << 40) + 1, "magic of 1");
static_assert(kDivisors.magic[2] == 366503875926ull, "magic of 3");

// The bytes' own share of the sum, taken unsigned or signed (-128..127).
template <bool kSigned>
uint32_t byteSum(const unsigned char* bytes, size_t count)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum += kSigned ? static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(bytes[i]))) : bytes[i];
    return sum;
}

// The walk over one run of bytes whose indexes do not wrap past 2^32 - 1.
// Eight bytes a round: their quotients are independent of each other (the
// index of each is known ahead), so they overlap in the processor; only the
// sums are chained. The bytes themselves are summed apart, in wide steps.
uint32_t quotientSum(const unsigned char* bytes, size_t count, uint32_t index, uint32_t previous)
{
    constexpr uint64_t kStep = uint64_t { 1 } << 24;
    uint64_t scaled = static_cast<uint64_t>(index) << 24;
    uint32_t sum = 0;
    size_t i = 0;
    if (count > 0) {
        sum += quotient(scaled, previous);
        scaled += kStep;
        i = 1;
    }
    for (; i + 8 <= count; i += 8) {
        const unsigned char* p = bytes + i - 1;
        uint32_t a = quotient(scaled, p[0]) + quotient(scaled + kStep, p[1]);
        uint32_t b = quotient(scaled + 2 * kStep, p[2]) + quotient(scaled + 3 * kStep, p[3]);
        uint32_t c = quotient(scaled + 4 * kStep, p[4]) + quotient(scaled + 5 * kStep, p[5]);
        uint32_t d = quotient(scaled + 6 * kStep, p[6]) + quotient(scaled + 7 * kStep, p[7]);
        sum += (a + b) + (c + d);
        scaled += 8 * kStep;
    }
    for (; i < count; ++i) {
        sum += quotient(scaled, bytes[i - 1]);
        scaled += kStep;
    }
    return sum;
}

template <bool kSigned>
void addBytes(const unsigned char* bytes, size_t count, uint32_t& sum, uint32_t& index, uint32_t& previous)
{
    while (count > 0) {
        // Up to the last index before the wrap, so that the scaled index
        // never passes 2^56.
        const uint64_t beforeWrap = (uint64_t { 1 } << 32) - index;
        const size_t run = static_cast<size_t>(count < beforeWrap ? count : beforeWrap);
        sum += byteSum<kSigned>(bytes, run) + quotientSum(bytes, run, index, previous);
        index += static_cast<uint32_t>(run);
        previous = bytes[run - 1];
        bytes += run;
        count -= run;
    }
}

#ifdef ZAV_KEG_CHECKSUM_AVX2

// The same walk eight bytes at a time in single-precision lanes, which need
// no table: the divisor d = previous + 1 comes straight from the byte. For an
// index n (any 32-bit value; the lanes wrap as the index does):
//   an estimate q0 = trunc(float(n) × (1/d)) lies within 2^10 of n / d (the
//   float of n is off by at most 192, the rounded reciprocal and product by
//   2^-24 each, the shift into the signed range by 64), so the remainder
//   r = n - q0 × d, taken in wrapping 32-bit integers, is exact and below
//   2^19 in magnitude;
//   then floor(r / d) = floor((r + 0.5) / d), whose fraction is at least
//   0.5 / d >= 2^-9 away from an integer, while the float steps err by less
//   than 2^-11 (a value below 2^11 times 2^-23, plus the rounding of the
//   added 2048 that makes truncation a floor);
// so q0 + floor(r / d) is the exact quotient.
// The bytes' own share of the checksum: sums of absolute differences against
// zero; the signed form flips the top bit (b + 128) and takes 128 per byte back.
template <bool kSigned>
__attribute__((target("avx2"))) uint32_t byteSumAvx2(const unsigned char* bytes, size_t count)
{
    const __m256i zero = _mm256_setzero_si256();
    __m256i wide = zero;
    const __m256i flip = _mm256_set1_epi8(static_cast<char>(kSigned ? 0x80 : 0));
    size_t i = 0;
    for (; i + 32 <= count; i += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + i));
        wide = _mm256_add_epi64(wide, _mm256_sad_epu8(_mm256_xor_si256(v, flip), zero));
    }
    alignas(32) uint64_t parts[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(parts), wide);
    uint32_t total = static_cast<uint32_t>(parts[0] + parts[1] + parts[2] + parts[3]);
    if (kSigned) total -= 128u * static_cast<uint32_t>(i);
    for (; i < count; ++i)
        total += kSigned ? static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(bytes[i]))) : bytes[i];
    return total;
}

template <bool kSigned>
__attribute__((target("avx2"))) void addBytesAvx2(
    const unsigned char* bytes, size_t count, uint32_t& sum, uint32_t& index, uint32_t& previous)
{
    if (count == 0) return;
    const __m256i zero = _mm256_setzero_si256();
    uint32_t total = byteSumAvx2<kSigned>(bytes, count);

    // The quotients: the first byte's divisor comes from before the run.
    total += index / (previous + 1);
    const __m256i ones = _mm256_set1_epi32(1);
    const __m256i signBit = _mm256_set1_epi32(static_cast<int>(0x80000000u));
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 two31 = _mm256_set1_ps(2147483648.0f);
    const __m256 below32 = _mm256_set1_ps(4294967040.0f);  // the largest float below 2^32
    const __m256 half = _mm256_set1_ps(0.5f);
    const __m256 lift = _mm256_set1_ps(2048.0f);
    __m256i n = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(index + 1)), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    __m256i estimates = zero;
    __m256i corrections = zero;
    size_t k = 1;
    for (; k + 8 <= count; k += 8) {
        const __m256i d = _mm256_add_epi32(
            _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + k - 1))), ones);
        const __m256 reciprocal = _mm256_div_ps(one, _mm256_cvtepi32_ps(d));
        const __m256 fn = _mm256_add_ps(_mm256_cvtepi32_ps(_mm256_xor_si256(n, signBit)), two31);
        const __m256 estimate = _mm256_min_ps(_mm256_mul_ps(fn, reciprocal), below32);
        const __m256i q0 = _mm256_xor_si256(_mm256_cvttps_epi32(_mm256_sub_ps(estimate, two31)), signBit);
        const __m256i r = _mm256_sub_epi32(n, _mm256_mullo_epi32(q0, d));
        const __m256 fr = _mm256_add_ps(_mm256_cvtepi32_ps(r), half);
        const __m256i c = _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(fr, reciprocal), lift));
        estimates = _mm256_add_epi32(estimates, q0);
        corrections = _mm256_add_epi32(corrections, c);
        n = _mm256_add_epi32(n, _mm256_set1_epi32(8));
    }
    alignas(32) uint32_t lanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), _mm256_add_epi32(estimates, corrections));
    for (uint32_t lane : lanes) total += lane;
    total -= 2048u * static_cast<uint32_t>(k - 1);
    for (; k < count; ++k) total += (index + static_cast<uint32_t>(k)) / (bytes[k - 1] + 1u);

    sum += total;
    index += static_cast<uint32_t>(count);
    previous = bytes[count - 1];
}

// The same steps sixteen lanes wide where the processor has AVX-512, whose
// unsigned conversions spare the shifts into the signed range (the float of n
// is then off by at most 128, the bound above holds).
template <bool kSigned>
__attribute__((target("avx2,avx512f"))) void addBytesAvx512(
    const unsigned char* bytes, size_t count, uint32_t& sum, uint32_t& index, uint32_t& previous)
{
    if (count < 64) {
        addBytesAvx2<kSigned>(bytes, count, sum, index, previous);
        return;
    }
    uint32_t total = byteSumAvx2<kSigned>(bytes, count);

    total += index / (previous + 1);
    // Every lane kept: the zero-masked forms of the conversions and the
    // minimum are the same instructions, but start from a zeroed register
    // rather than an undefined one, which GCC 12 takes for an uninitialised
    // read once they are inlined.
    constexpr __mmask16 kAll = 0xFFFF;
    const __m512i ones = _mm512_set1_epi32(1);
    const __m512 one = _mm512_set1_ps(1.0f);
    const __m512 below32 = _mm512_set1_ps(4294967040.0f);
    const __m512 half = _mm512_set1_ps(0.5f);
    const __m512 lift = _mm512_set1_ps(2048.0f);
    __m512i n = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int>(index + 1)),
        _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
    __m512i estimates = _mm512_setzero_si512();
    __m512i corrections = _mm512_setzero_si512();
    size_t k = 1;
    for (; k + 16 <= count; k += 16) {
        const __m128i previousBytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + k - 1));
        const __m512i d = _mm512_add_epi32(_mm512_maskz_cvtepu8_epi32(kAll, previousBytes), ones);
        const __m512 reciprocal = _mm512_div_ps(one, _mm512_maskz_cvtepi32_ps(kAll, d));
        const __m512 estimate =
            _mm512_maskz_min_ps(kAll, _mm512_mul_ps(_mm512_maskz_cvtepu32_ps(kAll, n), reciprocal), below32);
        const __m512i q0 = _mm512_maskz_cvttps_epu32(kAll, estimate);
        const __m512i r = _mm512_sub_epi32(n, _mm512_mullo_epi32(q0, d));
        const __m512 fr = _mm512_add_ps(_mm512_maskz_cvtepi32_ps(kAll, r), half);
        const __m512i c = _mm512_maskz_cvttps_epi32(kAll, _mm512_add_ps(_mm512_mul_ps(fr, reciprocal), lift));
        estimates = _mm512_add_epi32(estimates, q0);
        corrections = _mm512_add_epi32(corrections, c);
        n = _mm512_add_epi32(n, _mm512_set1_epi32(16));
    }
    // The lanes added as unsigned, wrapping like the sum itself.
    alignas(64) uint32_t lanes[16];
    _mm512_store_si512(lanes, _mm512_add_epi32(estimates, corrections));
    for (uint32_t lane : lanes) total += lane;
    total -= 2048u * static_cast<uint32_t>(k - 1);
    for (; k < count; ++k) total += (index + static_cast<uint32_t>(k)) / (bytes[k - 1] + 1u);

    sum += total;
    index += static_cast<uint32_t>(count);
    previous = bytes[count - 1];
}

bool hasAvx512()
{
    static const bool supported = __builtin_cpu_supports("avx512f");
    return supported;
}

bool hasAvx2()
{
    static const bool supported = __builtin_cpu_supports("avx2");
    return supported;
}

#endif

} // namespace

void CKegChecksum::add(const unsigned char* bytes, size_t count)
{
#ifdef ZAV_KEG_CHECKSUM_AVX2
    if (hasAvx512()) {
        if (mSignedBytes)
            addBytesAvx512<true>(bytes, count, mSum, mIndex, mPrevious);
        else
            addBytesAvx512<false>(bytes, count, mSum, mIndex, mPrevious);
        return;
    }
    if (hasAvx2()) {
        if (mSignedBytes)
            addBytesAvx2<true>(bytes, count, mSum, mIndex, mPrevious);
        else
            addBytesAvx2<false>(bytes, count, mSum, mIndex, mPrevious);
        return;
    }
#endif
    addTable(bytes, count);
}

void CKegChecksum::addTable(const unsigned char* bytes, size_t count)
{
    if (mSignedBytes)
        addBytes<true>(bytes, count, mSum, mIndex, mPrevious);
    else
        addBytes<false>(bytes, count, mSum, mIndex, mPrevious);
}

void CKegChecksum::addPlain(const unsigned char* bytes, size_t count)
{
    uint32_t sum = mSum, index = mIndex, previous = mPrevious;
    for (size_t i = 0; i < count; ++i) {
        uint32_t b = bytes[i];
        uint32_t added = mSignedBytes ? static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(b))) : b;
        sum += added + index / (previous + 1);
        ++index;
        previous = b;
    }
    mSum = sum;
    mIndex = index;
    mPrevious = previous;
}

// --- building ----------------------------------------------------------------

std::string kegArchiveFileName(const char* archiveName)
{
    std::string name = archiveName ? archiveName : "";
    size_t dot = name.find('.');
    if (dot != std::string::npos) name.resize(dot);
    return name + ".KGX";
}

bool buildArchive(CKegFile& archive, const char* archiveName, const char* volumeName, StringList& files)
{
    const std::string outputName = kegArchiveFileName(archiveName);
    const std::string volume = volumeName ? volumeName : "";
    archive.setPath(outputName.c_str());
    archive.setVolumeName(volume.c_str());
    const std::string title = format("Creating .KGX file '%s' [%s]", outputName.c_str(), volume.c_str());

    kegConsoleClear();
    kegConsoleLine(0, "Sorting list of files...");
    kegConsoleShow();
    {
        StringIter names(&files);
        while (!names.isDone()) names.next(true)->toUpper();
    }
    files.sortAlphabetically();

    // Files that cannot be found, and names that do not fit a member name
    // field, are dropped before the directory is laid out. A file that exists
    // but cannot be read ends the build: the archive would lack it unnoticed.
    // Positions run to the count itself: an int, since a 16-bit position
    // after 65535 would wrap to 0.
    for (int position = 1; position <= files.count();) {
        VRKStr* path = files.at(static_cast<uint16_t>(position));
        const char* text = path->getText();
        bool keep = true;
        if (std::strlen(text) > kKgxMaxMemberName) {
            notice(format("The file name [%s] is longer than 63 characters!", text),
                   "The file WILL NOT be copied to the .KEG/.KGX file!");
            keep = false;
        } else if (kegDiskFileSize(text) < 0) {
            notice(format("The requested file [%s] could not be located!", text),
                   "The file WILL NOT be copied to the .KEG/.KGX file!");
            keep = false;
        } else if (FILE* probe = kegOpenDisk(text, "rb")) {
            std::fclose(probe);
        } else {
            notice(format("The requested file [%s] could not be read!", text),
                   format("The .KGX file '%s' was not written!", outputName.c_str()));
            return false;
        }
        if (keep) {
            ++position;
        } else {
            files.removeAt(static_cast<uint16_t>(position));
            delete path;
        }
    }

    std::vector<SBuildEntry> entries(files.count());
    {
        StringIter names(&files);
        for (SBuildEntry& entry : entries) entry.name = names.next(true)->getText();
    }

    CReplacingFile output;
    if (!output.create(outputName)) {
        notice(format("The .KGX file '%s' could not be created!", outputName.c_str()));
        return false;
    }
    FILE* out = output.file();
    std::setvbuf(out, nullptr, _IOFBF, kChecksumBlock);

    auto fail = [&](const std::string& why) {
        output.discard();
        notice(why, format("The .KGX file '%s' was not written!", outputName.c_str()));
        return false;
    };

    try {
        if (!writeDirectoryAt0(out, encodeDirectory(volume, entries, 0)))
            return fail("The archive could not be written!");

        const uint64_t dataStart = kKgxHeaderSize + static_cast<uint64_t>(entries.size()) * kKgxEntrySize;
        uint64_t archiveBytes = dataStart;
        SCopyPipeline pipeline;
        int shown = -1;
        for (size_t i = 0; i < entries.size(); ++i) {
            std::string failure;
            if (copyMember(out, entries[i], archiveBytes, pipeline, failure) == ECopy::kFailed)
                return fail(failure);
            int percent = percentOf(i, entries.size());
            if (percent != shown) {
                shown = percent;
                kegConsoleClear();
                kegConsoleLine(0, title);
                kegConsoleLine(2, format("Copying files into KEG... (%d percent complete)", percent));
                kegConsoleShow();
            }
        }

        if (!writeDirectoryAt0(out, encodeDirectory(volume, entries, 0)) || std::fflush(out) != 0)
            return fail("The archive could not be written!");

        kegConsoleClear();
        kegConsoleLine(0, "Computing KEG checksum... (this may take awhile!)");
        kegConsoleShow();
        showArchiveChecksumProgress(archiveBytes - dataStart, title);
        const int32_t checksum = pipeline.archiveSum.value();

        if (!writeDirectoryAt0(out, encodeDirectory(volume, entries, checksum)) || std::fflush(out) != 0 ||
            std::fseek(out, 0, SEEK_SET) != 0)
            return fail("The archive could not be written!");
        // The archive ends up holding the directory as it was finally written.
        archive.readDirectory(out, true);
        if (!output.commit()) return fail("The archive could not be written!");
    } catch (...) {
        output.discard();
        throw;
    }
    return true;
}

bool readListFile(const char* listFileName, StringList& files)
{
    FILE* file = kegOpenDisk(listFileName, "rt");
    if (file == nullptr) return false;
    std::unordered_set<std::string> seen;
    {
        StringIter names(&files);
        while (!names.isDone()) seen.insert(names.next(true)->getText());
    }
    std::string word;
    auto finish = [&] {
        if (!word.empty() && seen.insert(word).second) files.add(new VRKStr(word.c_str()));
        word.clear();
    };
    int c;
    while ((c = std::fgetc(file)) != EOF) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f')
            finish();
        else if (word.size() < kMaxListWord)
            word.push_back(static_cast<char>(c));
    }
    finish();
    std::fclose(file);
    return true;
}

bool buildFromListFile(CKegFile& archive, const char* archiveName, const char* volumeName,
                       const char* listFileName)
{
    StringList files;
    if (!readListFile(listFileName, files)) return false;
    return buildArchive(archive, archiveName, volumeName, files);
}

FILE* openListFile(CKegManager& manager)
{
    if (manager.getListFile() == nullptr) manager.setListFile(kegOpenDisk(kKegListFileName, "wt"));
    return manager.getListFile();
}

void closeListFile(CKegManager& manager)
{
    if (FILE* file = manager.getListFile()) {
        std::fclose(file);
        manager.setListFile(nullptr);
    }
}

bool buildPrompted(const char* listFileName)
{
    std::string name = kegConsolePrompt("Enter name of .KEG to build : ", 255, 0);
    if (name.empty()) return false;
    name = kegUpper(name.c_str());
    std::string volume = kegConsolePrompt("Enter volume name : ", 79, 2);
    if (volume.empty()) return false;
    volume = kegUpper(volume.c_str());
    CKegFile archive;
    return buildFromListFile(archive, name.c_str(), volume.c_str(), listFileName ? listFileName : kKegListFileName);
}

bool buildQuiet(const char* archiveName, const char* volumeName, const char* listFileName)
{
    CKegFile archive;
    return buildFromListFile(archive, archiveName, volumeName, listFileName ? listFileName : kKegListFileName);
}

// --- extraction --------------------------------------------------------------

int extractAll(CKegFile& archive)
{
    FILE* file = kegOpenDisk(archive.getPath(), "rb");
    if (file == nullptr) return 0;
    const uint32_t count = archive.getCount();
    int written = 0;
    int shown = -1;
    for (uint32_t i = 0; i < count; ++i) {
        SKegMember member;
        archive.getMember(i, member);
        if (!isExtractableName(member.name))
            reportUnsafeMember(member.name ? member.name : "");
        else if (extractMember(file, member))
            ++written;
        int percent = percentOf(i, count);
        if (percent != shown) {
            shown = percent;
            kegConsoleClear();
            kegConsoleLine(0, format("Extracting files from KEG... (%d percent complete)", percent));
            kegConsoleShow();
        }
    }
    std::fclose(file);
    return written;
}

bool extractOne(CKegFile& archive, const char* name)
{
    const std::string wanted = kegUpper(name);
    FILE* file = kegOpenDisk(archive.getPath(), "rb");
    if (file == nullptr) return false;
    bool written = false;
    for (uint32_t i = 0; i < archive.getCount(); ++i) {
        SKegMember member;
        archive.getMember(i, member);
        if (member.name == nullptr || wanted != member.name) continue;
        if (!isExtractableName(member.name))
            reportUnsafeMember(member.name);
        else
            written = extractMember(file, member);
        break;
    }
    std::fclose(file);
    return written;
}

// --- catalogue ---------------------------------------------------------------

void catalogue(const char* archiveName)
{
    kegConsoleClear();
    kegConsoleEmptyKeys();
    std::string name = archiveName ? archiveName : "";
    if (archiveName == nullptr) name = kegConsolePrompt("Enter .KEG file : ", 255, 0);
    if (name.empty()) return;
    CKegFile archive(name.c_str(), false);

    const int width = gKegConsoleHooks.screenWidth ? gKegConsoleHooks.screenWidth() : 640;
    const int height = gKegConsoleHooks.screenHeight ? gKegConsoleHooks.screenHeight() : 480;
    const int bottom = height - kKegConsoleLineHeight - 1;
    auto drawAt = [](int x, int y, const std::string& text) {
        if (gKegConsoleHooks.drawText) gKegConsoleHooks.drawText(x, y, text.c_str());
    };

    kegConsoleClear();
    const uint32_t count = archive.getCount();
    int row = 0;
    for (uint32_t i = 0; i < count; ++i) {
        SKegMember member;
        archive.getMember(i, member);
        drawAt(0, row, member.name);
        drawAt(width / 2, row, format("%d", member.size));
        drawAt(width / 4 + width / 2, row, format("%d", member.offset));
        row += kKegConsoleLineHeight;
        if (row >= height - 2 * kKegConsoleLineHeight) {
            drawAt(0, bottom, format("Press any key for more... (%u of %u files)", i + 1, count));
            kegConsoleShow();
            kegConsoleWait();
            kegConsoleClear();
            row = 0;
        }
    }
    drawAt(0, bottom, format("End. (%u of %u files)", count, count));
    kegConsoleShow();
    kegConsoleWait();
    kegConsoleEmptyKeys();
}

// --- collectors --------------------------------------------------------------

void extractTexture(CKegManager& manager, const char* textureName)
{
    const std::string texture = textureName ? textureName : "";
    FILE* list = manager.getListFile();
    if (list != nullptr) std::fprintf(list, "ART\\%s\n", texture.c_str());
    size_t dot = texture.find('.');
    if (dot == std::string::npos)
        raiseException("fileManger::extractTexture - Extention not found", gMsgUnexpectedError, kKegSourceFile,
                       __LINE__);
    const std::string palette = texture.substr(0, dot) + ".ACT";
    if (FILE* file = manager.openDirect("art", palette.c_str(), "rb")) {
        std::fclose(file);
        if (list != nullptr) std::fprintf(list, "ART\\%s\n", palette.c_str());
    }
}

namespace {

// A zero-terminated name inside a fixed field (the field's length at most).
std::string fieldName(const uint8_t* field, size_t size)
{
    return std::string(reinterpret_cast<const char*>(field), kegFieldLength(field, size));
}

// Display-list record kinds and the fixed layouts the collector reads.
constexpr int32_t kReturn = 0;
constexpr int32_t kTexture = 13;           // name[16] at byte 8
constexpr int32_t kAnimTexture = 29;       // count at 8, frames of 32 bytes from 28, name first
constexpr int32_t kModelGroup = 32;        // count at 8, names[16] from byte 24, 344 bytes
constexpr int32_t kKeyFrameData = 38;      // count at 24, names[24] from byte 36, 15712 bytes
constexpr size_t kModelGroupSize = 344;
constexpr size_t kKeyFrameDataSize = 15712;

void addModelFilesFrom(CKegManager& manager, const uint8_t* stream, size_t length,
                       std::vector<std::string>& loading)
{
    if (stream == nullptr || length < 4) return;
    const int32_t firstKind = static_cast<int32_t>(loadLE32(stream));

    if (firstKind == kModelGroup) {
        if (length < kModelGroupSize) return;
        const size_t room = (kModelGroupSize - 24) / 16;
        const size_t count = std::min<size_t>(loadLE32(stream + 8), room);
        for (size_t i = 0; i < count; ++i) {
            std::string name = fieldName(stream + 24 + 16 * i, 16);
            if (FILE* list = manager.getListFile()) std::fprintf(list, "MODELS\\%s\n", name.c_str());
            // A group that names itself, directly or further down, is listed
            // but not searched again.
            std::string key = kegUpper(name.c_str());
            if (gKegModelHooks.loadModel == nullptr ||
                std::find(loading.begin(), loading.end(), key) != loading.end())
                continue;
            std::vector<uint8_t> model = gKegModelHooks.loadModel(name.c_str());
            loading.push_back(key);
            addModelFilesFrom(manager, model.data(), model.size(), loading);
            loading.pop_back();
        }
        return;
    }

    if (firstKind == kKeyFrameData && length >= kKeyFrameDataSize) {
        const size_t room = (kKeyFrameDataSize - 36) / 24;
        const size_t count = std::min<size_t>(loadLE32(stream + 24), room);
        for (size_t i = 0; i < count; ++i)
            extractTexture(manager, fieldName(stream + 36 + 24 * i, 24).c_str());
    }

    // Every record is walked to the end of the list; a record that would run
    // past the bytes there are ends the walk.
    if (gKegModelHooks.recordSize == nullptr) return;
    size_t at = 0;
    while (at + 4 <= length) {
        const uint8_t* record = stream + at;
        const int32_t kind = static_cast<int32_t>(loadLE32(record));
        if (kind == kReturn || at + 12 > length) break;
        const int32_t rawSize = gKegModelHooks.recordSize(record);
        const size_t size = static_cast<size_t>(rawSize > 0 ? rawSize : 0) & ~static_cast<size_t>(3);
        if (size < 4 || size > length - at) break;
        if (kind == kTexture && size >= 24) {
            extractTexture(manager, fieldName(record + 8, 16).c_str());
        } else if (kind == kAnimTexture) {
            const size_t room = size >= 28 ? (size - 28) / 32 : 0;
            const size_t count = std::min<size_t>(loadLE32(record + 8), room);
            for (size_t i = 0; i < count; ++i)
                extractTexture(manager, fieldName(record + 28 + 32 * i, 32).c_str());
        }
        at += size;
    }
}

}  // namespace

void addModelFiles(CKegManager& manager, const uint8_t* stream, size_t length)
{
    std::vector<std::string> loading;
    addModelFilesFrom(manager, stream, length, loading);
}
