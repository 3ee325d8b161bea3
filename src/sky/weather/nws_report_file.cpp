/*
 * Turns the text of a report file into positioned observations. The whole file is read into memory
 * and a cursor walks it word by word. A word shaped like a date opens a header, whose time is kept
 * for the reports after it; other words open a report, which is joined with its continuation lines
 * into one string before decoding. A report reaches the list only when it decodes, its header's
 * time is valid and its station is known.
 */
#include "sky/weather/nws_report_file.h"

#include <cctype>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "foundation/archives/keg_file_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "sky/weather/metar_report.h"
#include "sky/weather/weather_station_database.h"

namespace {

constexpr int kMaxContinuationLines = 50000;
constexpr size_t kMaxWord = 256;

bool isSpace(char c)
{
    // Without the cast a byte above 0x7F could reach isspace as a negative number, which is
    // undefined.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool isHeaderWord(const std::string& word)
{
    // The length is tested first, so the fixed indexes exist. 2026/12/14 passes and 2026/1/5 does
    // not; 2026/99/99 passes too, as ranges are left to CVRKTime::IsValid.
    if (word.size() != 10 || word[4] != '/' || word[7] != '/') return false;
    for (size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
        if (!std::isdigit(static_cast<unsigned char>(word[i]))) return false;
    return true;
}

// Walks the report file's bytes.
class CReportText {
public:
    explicit CReportText(const std::string& bytes) : mBytes(bytes) {}

    bool atEnd() const { return mAt >= mBytes.size(); }

    // Skips white space and takes up to 256 characters up to the next one.
    std::string nextWord()
    {
        while (!atEnd() && isSpace(mBytes[mAt])) ++mAt;
        std::string word;
        while (!atEnd() && !isSpace(mBytes[mAt]) && word.size() < kMaxWord) word += mBytes[mAt++];
        return word;
    }

    // The rest of the current line without its line end.
    std::string restOfLine()
    {
        std::string rest;
        while (!atEnd() && mBytes[mAt] != '\n') rest += mBytes[mAt++];
        if (!atEnd()) ++mAt;
        while (!rest.empty() && (rest.back() == '\r' || rest.back() == ' ')) rest.pop_back();
        return rest;
    }

    // Looks at the first character of a line, so it is meant to be asked right after restOfLine.
    // An empty line ends the report, while a line of blanks counts as a continuation and adds just
    // a space.
    bool continuationFollows() const { return !atEnd() && mBytes[mAt] != '\n' && mBytes[mAt] != '\r' && isSpace(mBytes[mAt]); }

    // A continuation line without its leading white space.
    std::string continuationLine()
    {
        while (!atEnd() && mBytes[mAt] != '\n' && isSpace(mBytes[mAt])) ++mAt;
        return restOfLine();
    }

private:
    // Only a reference: the string must outlive this object.
    const std::string& mBytes;
    size_t mAt = 0;
};

} // namespace

void readNwsReportFile(const char* fileName, CWeatherObservationList& observations)
{
    CWeatherStationDatabase stations(0);
    std::string bytes;
    if (!kegReadWholeFile("", fileName, bytes)) {
        VRKStr message("File <<1>> not found");
        message.substitute(fileName);
        VRK_RAISE(message.getText(), gMsgFileReadError);
    }
    // Reached only after a successful read: a missing file raises above and leaves the list as it
    // was.
    observations.removeAll();

    CReportText text(bytes);
    CVRKTime reportTime;
    bool timeValid = false;
    while (!text.atEnd()) {
        const std::string word = text.nextWord();
        if (word.empty()) break;
        if (isHeaderWord(word)) {
            const std::string clock = text.restOfLine();
            const size_t colon = clock.find(':');
            reportTime = CVRKTime();
            // atoi stops at the slash, so offsets 5, 8 and 0 of 2026/12/14 give 12, 14 and 2026:
            // month, day, year.
            reportTime.SetDate(std::atoi(word.c_str() + 5), std::atoi(word.c_str() + 8), std::atoi(word.c_str()));
            reportTime.SetTime(std::atoi(clock.c_str()),
                colon == std::string::npos ? 0 : std::atoi(clock.c_str() + colon + 1), 0, 0);
            // An invalid header also drops the reports under it, until the next valid one.
            timeValid = reportTime.IsValid();
            continue;
        }
        // Line ends become single spaces, so that groups of different lines
        // stay apart and a "RMK" opening a continuation line is seen.
        std::string report = word + " " + text.restOfLine();
        int continuations = 0;
        while (text.continuationFollows()) {
            if (++continuations > kMaxContinuationLines)
                VRK_RAISE("Metar data in NWS file exceeds reasonable iterations", gMsgUnexpectedError);
            report += ' ';
            report += text.continuationLine();
        }
        SMetarReport decoded;
        if (decodeMetar(report.c_str(), decoded) != kMetarDecoded) continue;
        std::unique_ptr<CWeatherObservation> observation(new (std::nothrow) CWeatherObservation);
        if (!observation) VRK_RAISE("Can't allocate memory for new weather observation", gMsgOutOfMemory);
        observation->status.FromDecodedReport(decoded);
        observation->time = reportTime;
        CWeatherStationEntry station;
        // The station id comes from the status filled above. Leaving here frees the observation
        // through its unique_ptr.
        if (!timeValid || !stations.Lookup(observation->GetStationId(), station)) continue;
        observation->position = station.position;
        observation->hasPosition = true;
        observations.add(observation.release());
    }
}
