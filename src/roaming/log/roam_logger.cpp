/*
 * Writes the library's log one line at a time. Entries, section headings and dump rows all end in
 * WriteLine, which lays out the line, opens the file if need be and pushes the text out through
 * Flush. Open and Close send their header and trailer down that same path, so the file handle and
 * the keep-open and truncate flags must be right before they write. The free functions and
 * ROAM_TracedSection pass entries to the one global logger while gRoamLoggingOn is set.
 */
#include "roaming/log/roam_logger.h"

#include <clocale>
#include <cstring>
#include <ctime>
#include <locale.h>

#include "roaming/log/roam_log_string.h"

bool gRoamLoggingOn = false;
bool gRoamShowSource = true;

namespace {

const char* const kSectionSigns[4] = {"|", "+", ":", "="};
// Indexed by EText, so the order must follow that enum: only sections get braces, warnings start
// with "---" and errors with "***".
const char* const kDecorations[ROAM_Logger::kTexts] = {"", "", "", "", " {", " }", "---", "", "***", ""};

void copyText(char* to, size_t size, const char* from)
{
    std::snprintf(to, size, "%s", from ? from : "");
}

// The local date and time as "%c" gives it in the C locale, whatever locale
// the program runs in.
std::string dateText()
{
    char text[128] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    if (locale_t c = newlocale(LC_ALL_MASK, "C", nullptr)) {
        strftime_l(text, sizeof text, "%c", &local, c);
        freelocale(c);
    }
    return text;
}

}  // namespace

ROAM_Logger gRoamLogger;

ROAM_Logger::ROAM_Logger()
{
    for (int i = 0; i < kTexts; ++i) copyText(mTexts[i], sizeof mTexts[i], kDecorations[i]);
    mStaged.reserve(512);
    gRoamLoggingOn = true;
}

ROAM_Logger::~ROAM_Logger()
{
    Close(false, true);
    if (this == &gRoamLogger) gRoamLoggingOn = false;
}

void ROAM_Logger::SetFile(const char* name, bool keepOpen, bool enabled)
{
    // Done first, because the trailer must go to the old file under its old settings.
    if (mFile) Close(false, true);
    copyText(mName, sizeof mName, name);
    mKeepOpen = keepOpen ? 1 : 0;
    mEnabled = enabled ? 1 : 0;
    mTruncate = 1;
    if (!mEnabled) return;
    Open(true);
    // Without keep-open every line reopens the file for appending.
    if (mFile && !mKeepOpen) Close(true, false);
}

void ROAM_Logger::Open(bool withHeader)
{
    if (mFile || !mEnabled || mName[0] == '\0') return;
    // Only the first open truncates: a file that is not kept open is
    // reopened at every line.
    mFile = std::fopen(mName, mTruncate ? "w+" : "a");
    if (!mFile) return;
    // Cleared before the header is written: without keep-open each header line closes the file and
    // the next one reopens it, and a flag still set would wipe the lines before it.
    mTruncate = 0;
    if (!withHeader) return;
    Write(std::string(70, '/').c_str(), nullptr, -1);
    Write("//  Open ROAMING Log File", nullptr, -1);
    WriteDated("//  Date: ");
    Write("//  Logger.cpp modified on Wed Jan 26 15:51:18 2000", nullptr, -1);
    Write("//  Logger.cpp compiled on Apr 11 2000 10:52:18", nullptr, -1);
    Write(std::string(70, '-').c_str(), nullptr, -1);
}

void ROAM_Logger::Close(bool enabledAfterwards, bool withTrailer)
{
    // A file that is not kept open is opened again for its trailer.
    if (!mFile && withTrailer && !mKeepOpen) Open(false);
    if (!mFile) return;
    if (withTrailer) {
        // The trailer's lines must not reopen and close the file themselves.
        const uint8_t keepOpen = mKeepOpen;
        mKeepOpen = 1;
        Write(std::string(70, '-').c_str(), nullptr, -1);
        Write("//  Close ROAMING Log File", nullptr, -1);
        WriteDated("//  Date: ");
        Write((std::string(70, '/') + "\n").c_str(), nullptr, -1);
        mKeepOpen = keepOpen;
    }
    std::fclose(mFile);
    mFile = nullptr;
    mEnabled = enabledAfterwards ? 1 : 0;
    mDepth = 0;
}

void ROAM_Logger::WriteDated(const char* title)
{
    Write((std::string(title) + dateText()).c_str(), nullptr, -1);
}

void ROAM_Logger::Flush()
{
    if (!mFile || mStaged.empty()) return;
    std::fwrite(mStaged.data(), 1, mStaged.size(), mFile);
    // Emptying the C library's buffer at each line keeps the entries written so far in the file if
    // the process dies.
    std::fflush(mFile);
    mStaged.clear();
}

void ROAM_Logger::WriteLine(const char* prefix, const char* text, const char* suffix, const char* file, int line)
{
    if (!mFile && !mEnabled) return;
    std::string out = prefix ? prefix : "";
    if (gRoamShowSource) {
        out += '\t';
        std::string column;
        if (file) column = std::string("[file = ") + file + " @line = " + std::to_string(line) + "]";
        // The size test is needed because the subtraction is unsigned: 66 minus a longer column
        // would wrap to a huge count. A longer column is left uncut, and a missing file name gives
        // 66 blanks, which keeps the text aligned.
        if (column.size() < static_cast<size_t>(kColumnWidth)) column.append(kColumnWidth - column.size(), ' ');
        out += column;
    }
    out += '\t';
    // At depth 2 the text follows "|" and "+"; the fifth level starts again with "|".
    for (int i = 0; i < mDepth; ++i) {
        out += kSectionSigns[i % 4];
        out += '\t';
    }
    out += text ? text : "";
    out += suffix ? suffix : "";
    out += '\n';

    // Reopens without the header, which would otherwise be repeated at each line when the file is
    // not kept open.
    if (!mFile && mEnabled) Open(false);
    if (!mFile) return;
    const size_t room = kStagingBytes - mStaged.size();
    mStaged.append(out, 0, out.size() < room ? out.size() : room);
    Flush();
    // Passing true keeps the log enabled; otherwise the next line would return at the top.
    if (!mKeepOpen) Close(true, false);
}

void ROAM_Logger::Write(const char* text, const char* file, int line)
{
    WriteLine(mTexts[kPlainPrefix], text, mTexts[kPlainSuffix], file, line);
}

void ROAM_Logger::Warning(const char* text, const char* file, int line)
{
    WriteLine(mTexts[kWarningPrefix], text, mTexts[kWarningSuffix], file, line);
}

void ROAM_Logger::Error(const char* text, const char* file, int line)
{
    WriteLine(mTexts[kErrorPrefix], text, mTexts[kErrorSuffix], file, line);
}

void ROAM_Logger::StartSection(const char* name, const char* file, int line)
{
    WriteLine(mTexts[kStartPrefix], (std::string("Start Section - ") + (name ? name : "")).c_str(),
        mTexts[kStartSuffix], file, line);
    // Raised after the heading, while EndSection lowers it before its own line. In a file kept
    // open, both lines so stand at the same level and those between them one deeper.
    ++mDepth;
}

void ROAM_Logger::EndSection(const char* name, const char* file, int line)
{
    // Close sets the depth to 0 even while sections are open, and their ends still arrive here.
    if (mDepth > 0) --mDepth;
    WriteLine(mTexts[kEndPrefix], (std::string("End Section   - ") + (name ? name : "")).c_str(),
        mTexts[kEndSuffix], file, line);
    if (mDepth == 0) WriteLine("", "", "", nullptr, -1);
}

void ROAM_Logger::DumpBuffer(const void* bytes, int32_t length, const char* file, int line)
{
    if (!bytes || length <= 0) return;
    ROAM_LogString size("buffer size = <<1>>");
    size.Substitute(static_cast<uint32_t>(length));
    Write(size.GetText(), file, line);
    const auto* data = static_cast<const uint8_t*>(bytes);
    for (int32_t start = 0; start < length; start += 16) {
        std::string hex;
        std::string chars;
        for (int32_t i = start; i < start + 16; ++i) {
            if (i >= length) {
                // Three blanks stand for each absent byte, so the characters line up: 20 bytes
                // give a second row of 4 pairs and 12 gaps.
                hex += "   ";
                continue;
            }
            char pair[4];
            std::snprintf(pair, sizeof pair, "%02X ", data[i]);
            hex += pair;
            chars += data[i] >= 0x20 && data[i] <= 0x7E ? static_cast<char>(data[i]) : '~';
        }
        Write((hex + "\t" + chars).c_str(), nullptr, -1);
    }
}

void openRoamingLog()
{
    if (gRoamLoggingOn) gRoamLogger.SetFile(kRoamLogFileName, true, true);
}

void closeRoamingLog()
{
    if (gRoamLoggingOn) gRoamLogger.Close(false, true);
}

void roamLogWrite(const char* text, const char* file, int line)
{
    if (gRoamLoggingOn) gRoamLogger.Write(text, file, line);
}

void roamLogWarning(const char* text, const char* file, int line)
{
    if (gRoamLoggingOn) gRoamLogger.Warning(text, file, line);
}

void roamLogError(const char* text, const char* file, int line)
{
    if (gRoamLoggingOn) gRoamLogger.Error(text, file, line);
}

void roamLogWrite(const ROAM_LogString& text, const char* file, int line)
{
    roamLogWrite(text.GetText(), file, line);
}

void roamLogWarning(const ROAM_LogString& text, const char* file, int line)
{
    roamLogWarning(text.GetText(), file, line);
}

void roamLogError(const ROAM_LogString& text, const char* file, int line)
{
    roamLogError(text.GetText(), file, line);
}

ROAM_TracedSection::ROAM_TracedSection(const char* name, const char* file, int line)
{
    if (!gRoamLoggingOn) return;
    // A copy, since the caller's text may be gone by the time the destructor names the section.
    mName = name ? name : "";
    mStarted = true;
    gRoamLogger.StartSection(mName.c_str(), file, line);
}

ROAM_TracedSection::ROAM_TracedSection(const ROAM_LogString& name, const char* file, int line)
    : ROAM_TracedSection(name.GetText(), file, line)
{
}

ROAM_TracedSection::~ROAM_TracedSection()
{
    // Both are tested: a section begun while logging was off has no heading to close, and the
    // logger may have been destroyed since.
    if (mStarted && gRoamLoggingOn) gRoamLogger.EndSection(mName.c_str(), nullptr, -1);
}
