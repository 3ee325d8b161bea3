#include "foundation/streams/file_stream.h"

#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/archives/keg_manager.h"
#include "foundation/text/message_lookup.h"
#include "foundation/streams/stream_line.h"
#include "platform/path.h"

namespace {

// fgets with a 511-byte buffer: at most 510 bytes, the line feed included.
constexpr int32_t kTextFileLineLimit = 510;
constexpr int32_t kBinaryLineLimit = 511;

} // namespace

CFileStream::CFileStream(FILE* file, STag streamTag, bool writeComments, int32_t mode)
    : CStream(streamTag, writeComments, mode)
{
    mFile = file;
    mOwnsFile = false;
    mTextWrites = IsText();
    // Positions count from where the handle stands (the start of a file
    // just opened, the first byte of an archive member).
    if (mFile) {
        long at = std::ftell(mFile);
        mStart = at > 0 ? at : 0;
    }
}

CFileStream::CFileStream(const char* folder, const char* name, const char* openMode, STag streamTag,
    bool writeComments, int32_t mode)
    : CStream(streamTag, writeComments, mode)
{
    std::string path = folder && *folder ? std::string(folder) + "\\" + name : std::string(name ? name : "");
    SetSourceName(path);
    mFile = std::fopen(platform::resolvePath(path).c_str(), RuntimeMode(openMode).c_str());
    // Streams are read and written a line at a time: a larger buffer saves
    // most of the calls into the system.
    if (mFile) std::setvbuf(mFile, nullptr, _IOFBF, 1 << 16);
    mOwnsFile = mFile != nullptr;
    SetTextWrites(openMode);
    mLength = GetLength();
}

std::string CFileStream::RuntimeMode(const char* openMode)
{
    // A reading mode reads bytes: every 't' becomes 'b'. Other modes lose
    // their 't' (the text mode is SetTextWrites's business).
    bool reading = std::strchr(openMode, 'r') != nullptr;
    std::string mode;
    for (const char* p = openMode; *p; ++p) {
        if (*p != 't')
            mode += *p;
        else if (reading)
            mode += 'b';
    }
    return mode;
}

void CFileStream::SetTextWrites(const char* openMode)
{
    // The runtime's text mode: a writing mode without 'b'.
    mTextWrites = !std::strchr(openMode, 'r') && !std::strchr(openMode, 'b');
}

CFileStream::CFileStream(STag streamTag, bool writeComments, int32_t mode)
    : CStream(streamTag, writeComments, mode)
{
}

CFileStream::~CFileStream()
{
    Close();
}

void CFileStream::Close()
{
    if (mFile) SyncFile();
    // kegClose keeps an archive handle for reuse and closes any other.
    if (mFile && mOwnsFile) kegClose(mFile);
    mFile = nullptr;
    mOwnsFile = false;
    mBlockUse = EBlock::kNone;
}

FILE* CFileStream::GetFile()
{
    if (mFile) SyncFile();
    return mFile;
}

// --- the block -----------------------------------------------------------------

void CFileStream::SyncFile()
{
    if (mBlockUse == EBlock::kWriting) {
        FlushWrites();
    } else if (mBlockUse == EBlock::kReading) {
        // At the end of the file the handle already stands there with its
        // end-of-file state set; anywhere else the seek back also clears the
        // state that reading ahead may have set.
        if (!mAtEof) std::fseek(mFile, mBlockStart + static_cast<long>(mAt), SEEK_SET);
    }
    mBlockUse = EBlock::kNone;
    mAt = mEnd = 0;
}

bool CFileStream::FlushWrites()
{
    bool good = mAt == 0 || std::fwrite(mBlock.get(), 1, mAt, mFile) == mAt;
    mAt = 0;
    return good;
}

void CFileStream::StartReading()
{
    if (mBlockUse == EBlock::kReading) return;
    if (mBlockUse == EBlock::kWriting) SyncFile();
    if (!mBlock) mBlock.reset(new char[kBlockSize + kBlockPadding]());
    long at = std::ftell(mFile);
    mBlockStart = at > 0 ? at : 0;
    mAt = mEnd = 0;
    mAtEof = std::feof(mFile) != 0;
    mBlockUse = EBlock::kReading;
}

bool CFileStream::Fill()
{
    if (mAt < mEnd) return true;
    mBlockStart += static_cast<long>(mEnd);
    mAt = mEnd = 0;
    mEnd = std::fread(mBlock.get(), 1, kBlockSize, mFile);
    if (mEnd == 0) {
        mAtEof = true;
        return false;
    }
    return true;
}

int CFileStream::GetByte()
{
    if (mAt == mEnd && !Fill()) return EOF;
    return static_cast<unsigned char>(mBlock[mAt++]);
}

size_t CFileStream::Peek(size_t count)
{
    if (mEnd - mAt < count && mAt > 0) {
        std::memmove(mBlock.get(), mBlock.get() + mAt, mEnd - mAt);
        mBlockStart += static_cast<long>(mAt);
        mEnd -= mAt;
        mAt = 0;
    }
    while (mEnd - mAt < count) {
        size_t got = std::fread(mBlock.get() + mEnd, 1, kBlockSize - mEnd, mFile);
        if (got == 0) break;
        mEnd += got;
    }
    return mEnd - mAt < count ? mEnd - mAt : count;
}

// --- positions -------------------------------------------------------------------

bool CFileStream::IsEOF()
{
    if (!mFile) return true;
    if (mBlockUse == EBlock::kReading) return mAtEof;
    return std::feof(mFile) != 0;
}

int32_t CFileStream::FilePosition()
{
    SyncFile();
    long at = std::ftell(mFile) - mStart;
    if (at < 0) return 0;
    return at > INT32_MAX ? INT32_MAX : static_cast<int32_t>(at);
}

void CFileStream::Seek(int32_t position)
{
    mPosition = position < 0 ? 0 : position;
    if (!mFile) return;
    SyncFile();
    std::fseek(mFile, mStart + mPosition, SEEK_SET);
}

void CFileStream::Rewind()
{
    Seek(0);
}

void CFileStream::SeekToEnd()
{
    if (!mFile) return;
    SyncFile();
    std::fseek(mFile, 0, SEEK_END);
    mPosition = FilePosition();
}

int32_t CFileStream::GetLength()
{
    if (!mFile) return 0;
    SyncFile();
    long saved = std::ftell(mFile);
    std::fseek(mFile, 0, SEEK_END);
    long end = std::ftell(mFile) - mStart;
    std::fseek(mFile, saved, SEEK_SET);
    if (end < 0) return 0;
    return end > INT32_MAX ? INT32_MAX : static_cast<int32_t>(end);
}

// --- writing ---------------------------------------------------------------------

bool CFileStream::PutBytes(const char* bytes, size_t count)
{
    if (mBlockUse != EBlock::kWriting) {
        SyncFile();
        if (!mBlock) mBlock.reset(new char[kBlockSize + kBlockPadding]());
        mBlockUse = EBlock::kWriting;
        mAt = 0;
    }
    // The position follows the bytes that go to the file, CRs included.
    auto put = [this](const char* run, size_t n) {
        while (n > 0) {
            if (mAt == kBlockSize && !FlushWrites()) return false;
            size_t room = kBlockSize - mAt;
            size_t take = n < room ? n : room;
            std::memcpy(mBlock.get() + mAt, run, take);
            mAt += take;
            mPosition += static_cast<int32_t>(take);
            run += take;
            n -= take;
        }
        return true;
    };
    if (!mTextWrites) return put(bytes, count);
    while (count > 0) {
        const char* lineFeed = static_cast<const char*>(std::memchr(bytes, '\n', count));
        size_t run = lineFeed ? static_cast<size_t>(lineFeed - bytes) : count;
        if (run > 0 && !put(bytes, run)) return false;
        if (!lineFeed) break;
        if (!put("\r\n", 2)) return false;
        bytes += run + 1;
        count -= run + 1;
    }
    return true;
}

void CFileStream::WriteIndent()
{
    if (!mFile) return;
    int tabs = IndentTabs();
    if (tabs <= 0) return;
    char indent[kMaxIndentTabs];
    std::memset(indent, '\t', static_cast<size_t>(tabs));
    PutBytes(indent, static_cast<size_t>(tabs));
}

int CFileStream::WriteBytes(const void* bytes, int32_t count)
{
    if (!mFile) return 0;
    WriteIndent();
    bool written = count <= 0 || PutBytes(static_cast<const char*>(bytes), static_cast<size_t>(count));
    return written ? 1 : 0;
}

int CFileStream::WriteLine(const char* line)
{
    if (!mFile) return 0;
    size_t length = strnlen(line, kMaxWrittenLine);
    // Most lines go straight into the block in one pass: the indentation,
    // the line with each LF written as CRLF in text mode, and its end.
    const size_t tabs = static_cast<size_t>(IndentTabs());
    if (mBlockUse == EBlock::kWriting && kBlockSize - mAt >= tabs + 2 * (length + 1)) {
        char* const start = mBlock.get() + mAt;
        char* out = start;
        std::memset(out, '\t', tabs);
        out += tabs;
        if (mTextWrites && std::memchr(line, '\n', length)) {
            for (size_t i = 0; i < length; ++i) {
                if (line[i] == '\n') *out++ = '\r';
                *out++ = line[i];
            }
        } else {
            std::memcpy(out, line, length);
            out += length;
        }
        if (!IsText()) {
            *out++ = '\0';
        } else {
            if (mTextWrites) *out++ = '\r';
            *out++ = '\n';
        }
        const size_t written = static_cast<size_t>(out - start);
        mAt += written;
        mPosition += static_cast<int32_t>(written);
        return 1;
    }
    // The line and its end (LF in text, NUL in binary) in one write, so that
    // WriteBytes indents it once.
    char text[kLineBufferSize];
    std::memcpy(text, line, length);
    text[length] = IsText() ? '\n' : '\0';
    return WriteBytes(text, static_cast<int32_t>(length + 1));
}

// --- reading ---------------------------------------------------------------------

int CFileStream::ReadBytes(void* buffer, int32_t& count)
{
    if (!mFile || count < 0) {
        count = 0;
        return 0;
    }
    StartReading();
    int32_t wanted = count;
    int32_t allowed = wanted < BytesLeft() ? wanted : BytesLeft();
    if (allowed < 0) allowed = 0;
    char* out = static_cast<char*>(buffer);
    size_t left = static_cast<size_t>(allowed);
    size_t got = 0;
    // What was read ahead first, then large reads straight into the caller's
    // buffer, small ones through the block.
    while (left > 0) {
        if (mAt == mEnd) {
            if (left >= kBlockSize) {
                mBlockStart += static_cast<long>(mEnd);
                mAt = mEnd = 0;
                size_t direct = std::fread(out + got, 1, left, mFile);
                mBlockStart += static_cast<long>(direct);
                got += direct;
                left -= direct;
                if (left > 0) mAtEof = true;
                break;
            }
            if (!Fill()) break;
        }
        size_t take = mEnd - mAt < left ? mEnd - mAt : left;
        std::memcpy(out + got, mBlock.get() + mAt, take);
        mAt += take;
        got += take;
        left -= take;
    }
    mPosition += static_cast<int32_t>(got);
    count = static_cast<int32_t>(got);
    return count == wanted ? 1 : 0;
}

namespace {

// Whether a run of bytes holds a NUL or a CR, eight bytes a step: a byte b
// is zero where (b - 1) & ~b has its top bit set; CRs become zeros by an
// exclusive or with 0x0D. The first such bit found is always a true one.
bool hasNulOrCarriageReturn(const char* bytes, size_t count)
{
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kTops = 0x8080808080808080ull;
    auto hasZero = [](uint64_t x) { return ((x - kOnes) & ~x & kTops) != 0; };
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t word = 0;
        std::memcpy(&word, bytes + i, 8);
        if (hasZero(word) || hasZero(word ^ (kOnes * '\r'))) return true;
    }
    for (; i < count; ++i) {
        if (bytes[i] == '\0' || bytes[i] == '\r') return true;
    }
    return false;
}

// A text line standing whole in the bytes at hand.
struct SUsualLine {
    // Bytes up to and including the line feed.
    size_t taken;
    // Leading tabs, and the text after them without the line end.
    size_t tabs;
    size_t length;
};

// Cuts the usual text line out of the first `window` bytes: ended by LF or
// CR LF within them, no NUL and no other CR before. False for any other
// line. Reads in steps of 16 bytes, up to 15 bytes past the window.
bool cutUsualLine(const char* from, size_t window, SUsualLine& line)
{
#if defined(__SSE2__)
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    const __m128i zero = _mm_setzero_si128();
    // The first NUL or CR: the line is usual only when it is none, or the CR
    // right before the line feed.
    size_t special = SIZE_MAX;
    for (size_t at = 0; at < window; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
        uint32_t feeds = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lineFeed)));
        const uint32_t odd = static_cast<uint32_t>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, carriageReturn), _mm_cmpeq_epi8(bytes, zero))));
        if (window - at < 16) feeds &= (1u << (window - at)) - 1;
        if (special == SIZE_MAX && odd != 0) special = at + static_cast<size_t>(std::countr_zero(odd));
        if (feeds == 0) {
            // Only a CR in the last byte may still end the line.
            if (special != SIZE_MAX && special + 1 < at + 16) return false;
            continue;
        }
        const size_t feed = at + static_cast<size_t>(std::countr_zero(feeds));
        size_t end = feed;
        if (special < feed) {
            if (special + 1 != feed || from[special] != '\r') return false;
            end = special;
        }
        // Readers drop the leading tabs: the first 16 bytes tell most often.
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const uint32_t tabBits = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(first, _mm_set1_epi8('\t'))));
        size_t tabs = static_cast<size_t>(std::countr_zero(~tabBits));
        if (tabs == 16) {
            while (tabs < end && from[tabs] == '\t') ++tabs;
        }
        if (tabs > end) tabs = end;
        line = SUsualLine { feed + 1, tabs, end - tabs };
        return true;
    }
    return false;
#else
    const char* feed = static_cast<const char*>(std::memchr(from, '\n', window));
    if (!feed) return false;
    size_t end = static_cast<size_t>(feed - from);
    if (end > 0 && from[end - 1] == '\r') --end;
    for (size_t i = 0; i < end; ++i) {
        if (from[i] == '\0' || from[i] == '\r') return false;
    }
    size_t tabs = 0;
    while (tabs < end && from[tabs] == '\t') ++tabs;
    line = SUsualLine { static_cast<size_t>(feed - from) + 1, tabs, end - tabs };
    return true;
#endif
}

// Copies a line of at most a few hundred bytes, writing exactly `count`
// bytes: lines are mostly shorter than 32 bytes, where a call or a string
// instruction costs more than the copy.
inline void copyLine(char* to, const char* from, size_t count)
{
    if (count >= 16) {
        size_t at = 0;
        for (; at + 16 < count; at += 16) std::memcpy(to + at, from + at, 16);
        std::memcpy(to + count - 16, from + count - 16, 16);
    } else if (count >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + count - 8, from + count - 8, 8);
    } else if (count >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + count - 4, from + count - 4, 4);
    } else {
        for (size_t i = 0; i < count; ++i) to[i] = from[i];
    }
}

} // namespace

int CFileStream::ReadLine(char* buffer, int capacity)
{
    // The usual text line lies whole in the block: cut out there and copied
    // once into a buffer that holds the longest line, the position moves
    // with the block, nothing else to keep. Any other line goes the long way.
    if (mBlockUse == EBlock::kReading && IsText() && capacity > kTextFileLineLimit) {
        size_t window = mEnd - mAt;
        if (window > static_cast<size_t>(kTextFileLineLimit)) window = kTextFileLineLimit;
        const size_t left = static_cast<size_t>(BytesLeft());
        if (window > left) window = left;
        SUsualLine line;
        const char* from = mBlock.get() + mAt;
        if (window > 0 && cutUsualLine(from, window, line)) {
            copyLine(buffer, from + line.tabs, line.length);
            buffer[line.length] = '\0';
            mAt += line.taken;
            mPosition += static_cast<int32_t>(line.taken);
            return 1;
        }
    }
    return ReadLineGeneral(buffer, capacity);
}

int CFileStream::ReadLineGeneral(char* buffer, int capacity)
{
    if (!mFile) return 0;
    int32_t left = BytesLeft();
    if (left <= 0) return 0;
    StartReading();
    char line[kLineBufferSize];
    if (IsText()) {
        // As the runtime's line reader: at most `limit` bytes, up to and
        // including the line feed.
        int32_t limit = stream_line::lineLimit(kTextFileLineLimit, capacity);
        if (limit > left) limit = left;
        // Most often the whole line is in the block already: it is cut out
        // there and copied once, into the caller's buffer.
        if (mAt == mEnd) Fill();
        if (mAt < mEnd) {
            const char* from = mBlock.get() + mAt;
            size_t scan = mEnd - mAt < static_cast<size_t>(limit) ? mEnd - mAt : static_cast<size_t>(limit);
            const char* lineFeed = static_cast<const char*>(std::memchr(from, '\n', scan));
            if (lineFeed) {
                const size_t taken = static_cast<size_t>(lineFeed - from) + 1;
                mAt += taken;
                mPosition += static_cast<int32_t>(taken);
                // The usual line: no NUL and no CR before its end, which is
                // LF or CR LF. One pass over the short line tells, and counts
                // the leading tabs on the way.
                size_t body = taken - 1;
                if (body > 0 && from[body - 1] == '\r') --body;
                size_t tabs = 0;
                while (tabs < body && from[tabs] == '\t') ++tabs;
                if (!hasNulOrCarriageReturn(from + tabs, body - tabs)) {
                    stream_line::copyOut(from + tabs, static_cast<int32_t>(body - tabs), buffer, capacity);
                    return 1;
                }
                const char* nul = static_cast<const char*>(std::memchr(from, '\0', taken));
                size_t kept = nul ? static_cast<size_t>(nul - from) : taken - 1;
                const char* text = from;
                if (kept > 0 && from[kept - 1] == '\r' && !std::memchr(from, '\r', kept - 1)) {
                    --kept;
                } else if (std::memchr(from, '\r', kept)) {
                    size_t j = 0;
                    for (size_t i = 0; i < kept; ++i) {
                        if (from[i] != '\r') line[j++] = from[i];
                    }
                    kept = j;
                    text = line;
                }
                tabs = 0;
                while (tabs < kept && text[tabs] == '\t') ++tabs;
                stream_line::copyOut(text + tabs, static_cast<int32_t>(kept - tabs), buffer, capacity);
                return 1;
            }
        }
        int32_t taken = 0;
        bool ended = false;
        // Lines are short: one pass over the bytes copies them and finds the
        // line feed, cheaper than a call per search.
        while (taken < limit && !ended) {
            if (mAt == mEnd && !Fill()) break;
            size_t room = static_cast<size_t>(limit - taken);
            size_t avail = mEnd - mAt < room ? mEnd - mAt : room;
            const char* from = mBlock.get() + mAt;
            char* to = line + taken;
            size_t k = 0;
            while (k < avail) {
                char c = from[k++];
                *to++ = c;
                if (c == '\n') {
                    ended = true;
                    break;
                }
            }
            mAt += k;
            taken += static_cast<int32_t>(k);
        }
        if (taken == 0) return 0;
        // The position counts every byte taken from the file; a NUL byte
        // inside the line hides the bytes after it from the line itself.
        mPosition += taken;
        // Carriage returns and the line feed go, every other byte stays; then
        // the leading tabs.
        size_t kept = 0;
        while (kept < static_cast<size_t>(taken) && line[kept] != '\0') ++kept;
        if (kept > 0 && line[kept - 1] == '\n') --kept;
        size_t j = 0;
        for (size_t i = 0; i < kept; ++i) {
            if (line[i] != '\r') line[j++] = line[i];
        }
        kept = j;
        size_t tabs = 0;
        while (tabs < kept && line[tabs] == '\t') ++tabs;
        stream_line::copyOut(line + tabs, static_cast<int32_t>(kept - tabs), buffer, capacity);
        return 1;
    }
    int first = GetByte();
    if (first == EOF) return 0;
    UngetByte();
    int32_t limit = stream_line::lineLimit(kBinaryLineLimit, capacity);
    if (limit > left) limit = left;
    int32_t read = 0;
    int32_t length = 0;
    bool ended = false;
    while (read < limit) {
        int c = GetByte();
        if (c == EOF) break;
        ++read;
        if (c == '\0') {
            ended = true;
            break;
        }
        line[length++] = static_cast<char>(c);
    }
    // A line as long as the limit still takes its NUL when it follows.
    if (!ended && read == limit && read < left) {
        int c = GetByte();
        if (c == '\0')
            ++read;
        else if (c != EOF)
            UngetByte();
    }
    mPosition += read;
    stream_line::copyOut(line, length, buffer, capacity);
    return 1;
}

void CFileStream::SkipValue()
{
    if (!mFile) return;
    StartReading();
    int32_t left = BytesLeft();
    while (left > 0) {
        if (mAt == mEnd && !Fill()) break;
        // Up to the next '<' in what the block holds, never past the bytes left.
        size_t room = static_cast<size_t>(left);
        size_t avail = mEnd - mAt < room ? mEnd - mAt : room;
        const char* from = mBlock.get() + mAt;
        const char* bracket = static_cast<const char*>(std::memchr(from, '<', avail));
        size_t passed = bracket ? static_cast<size_t>(bracket - from) : avail;
        mAt += passed;
        mPosition += static_cast<int32_t>(passed);
        left -= static_cast<int32_t>(passed);
        if (bracket) break;
    }
    // Look at the next five characters without consuming them. Looking
    // clears the end-of-file state unless nothing at all was left.
    if (left < 5) return;
    size_t got = Peek(5);
    mAtEof = got == 0;
    const char* next = mBlock.get() + mAt;
    if (got == 5 && std::memcmp(next, "<bgno", 5) == 0) SkipObject();
}

const char* CFileStream::GetTypeName()
{
    return lookupMessage("File");
}
