#include "foundation/file_stream.h"

#include <climits>
#include <cstring>
#include <string>

#include "foundation/keg_manager.h"
#include "foundation/message_lookup.h"
#include "foundation/stream_line.h"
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
    // kegClose keeps an archive handle for reuse and closes any other.
    if (mFile && mOwnsFile) kegClose(mFile);
    mFile = nullptr;
    mOwnsFile = false;
}

bool CFileStream::IsEOF()
{
    return !mFile || std::feof(mFile);
}

int32_t CFileStream::FilePosition() const
{
    long at = std::ftell(mFile) - mStart;
    if (at < 0) return 0;
    return at > INT32_MAX ? INT32_MAX : static_cast<int32_t>(at);
}

int32_t CFileStream::BytesLeft()
{
    return INT32_MAX;
}

void CFileStream::Seek(int32_t position)
{
    mPosition = position < 0 ? 0 : position;
    if (mFile) std::fseek(mFile, mStart + mPosition, SEEK_SET);
}

void CFileStream::Rewind()
{
    Seek(0);
}

void CFileStream::SeekToEnd()
{
    if (!mFile) return;
    std::fseek(mFile, 0, SEEK_END);
    mPosition = FilePosition();
}

int32_t CFileStream::GetLength()
{
    if (!mFile) return 0;
    long saved = std::ftell(mFile);
    std::fseek(mFile, 0, SEEK_END);
    long end = std::ftell(mFile) - mStart;
    std::fseek(mFile, saved, SEEK_SET);
    if (end < 0) return 0;
    return end > INT32_MAX ? INT32_MAX : static_cast<int32_t>(end);
}

bool CFileStream::PutBytes(const char* bytes, size_t count)
{
    // The position follows the bytes that reach the file, CRs included.
    auto put = [this](const char* run, size_t n) {
        size_t done = std::fwrite(run, 1, n, mFile);
        mPosition += static_cast<int32_t>(done);
        return done == n;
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
    // The line and its end (LF in text, NUL in binary) in one write, so that
    // WriteBytes indents it once.
    char text[kLineBufferSize];
    size_t length = strnlen(line, kMaxWrittenLine);
    std::memcpy(text, line, length);
    text[length] = IsText() ? '\n' : '\0';
    return WriteBytes(text, static_cast<int32_t>(length + 1));
}

int CFileStream::ReadBytes(void* buffer, int32_t& count)
{
    if (!mFile || count < 0) {
        count = 0;
        return 0;
    }
    int32_t wanted = count;
    int32_t allowed = wanted < BytesLeft() ? wanted : BytesLeft();
    if (allowed < 0) allowed = 0;
    size_t got = std::fread(buffer, 1, static_cast<size_t>(allowed), mFile);
    mPosition += static_cast<int32_t>(got);
    count = static_cast<int32_t>(got);
    return count == wanted ? 1 : 0;
}

int CFileStream::ReadLine(char* buffer, int capacity)
{
    if (!mFile) return 0;
    int32_t left = BytesLeft();
    if (left <= 0) return 0;
    char line[kLineBufferSize];
    if (IsText()) {
        // fgets: at most `limit` bytes, up to and including the line feed.
        int32_t limit = stream_line::lineLimit(kTextFileLineLimit, capacity);
        if (limit > left) limit = left;
        if (!std::fgets(line, limit + 1, mFile)) return 0;
        int32_t length = static_cast<int32_t>(std::strlen(line));
        int32_t read = length;
        if (length < limit && (length == 0 || line[length - 1] != '\n') && !std::feof(mFile)) {
            // A NUL byte inside the line hides the bytes after it: count what
            // the file gave from its position.
            read = static_cast<int32_t>(std::ftell(mFile) - mStart) - mPosition;
        }
        mPosition += read;
        // Carriage returns and the line feed go, every other byte stays; then
        // the leading tabs.
        int32_t kept = length;
        if (kept > 0 && line[kept - 1] == '\n') --kept;
        if (std::memchr(line, '\r', static_cast<size_t>(kept))) {
            int32_t j = 0;
            for (int32_t i = 0; i < kept; ++i) {
                if (line[i] != '\r') line[j++] = line[i];
            }
            kept = j;
        }
        int32_t tabs = 0;
        while (tabs < kept && line[tabs] == '\t') ++tabs;
        stream_line::copyOut(line + tabs, kept - tabs, buffer, capacity);
        return 1;
    }
    int first = getc_unlocked(mFile);
    if (first == EOF) return 0;
    std::ungetc(first, mFile);
    int32_t limit = stream_line::lineLimit(kBinaryLineLimit, capacity);
    if (limit > left) limit = left;
    int32_t read = 0;
    int32_t length = 0;
    bool ended = false;
    while (read < limit) {
        int c = getc_unlocked(mFile);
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
        int c = getc_unlocked(mFile);
        if (c == '\0')
            ++read;
        else if (c != EOF)
            std::ungetc(c, mFile);
    }
    mPosition += read;
    stream_line::copyOut(line, length, buffer, capacity);
    return 1;
}

void CFileStream::SkipValue()
{
    if (!mFile) return;
    int32_t left = BytesLeft();
    while (left > 0) {
        int c = getc_unlocked(mFile);
        if (c == EOF) break;
        if (c == '<') {
            std::ungetc(c, mFile);
            break;
        }
        ++mPosition;
        --left;
    }
    // Look at the next five characters without consuming them: read them and
    // put them back (the runtime takes several back; when it refuses, seek).
    if (left < 5) return;
    int next[5];
    int got = 0;
    while (got < 5 && (next[got] = getc_unlocked(mFile)) != EOF) ++got;
    bool putBack = true;
    for (int i = got - 1; i >= 0 && putBack; --i) putBack = std::ungetc(next[i], mFile) != EOF;
    if (!putBack) std::fseek(mFile, mStart + mPosition, SEEK_SET);
    if (got == 5 && next[0] == '<' && next[1] == 'b' && next[2] == 'g' && next[3] == 'n' && next[4] == 'o')
        SkipObject();
}

const char* CFileStream::GetTypeName()
{
    return lookupMessage("File");
}
