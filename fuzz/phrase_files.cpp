// The phrase files from arbitrary bytes: the input, cut at its first two
// lines "%%", gives the speaker list, one fragment file (f.txt) and the
// controllers' grammar of a scratch data folder. The dictionary reads them
// in text and in binary form and builds every rule for every speaker after
// fixed values were stored; engine errors are fine, crashes, hangs and files
// outside the scratch folder are not.
#include <cstddef>
#include <cstdint>
#include <string>

#include "atc/phrases/zav_phrases.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/math/units.h"
#include "scenery/navigation/comm.h"
#include "scratch_folder.h"
#include "support/fuzz_set_up.h"

namespace {

void writePhraseText(const char* path, const std::string& text)
{
    writeFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void speakEverything(CZavPhrases& phrases)
{
    CComm comm;
    comm.SetType(1);
    for (int32_t speaker = 0; speaker < phrases.GetSpeakerCount(); ++speaker) {
        phrases.SetWindSpeed(15, kUnitKnots);
        phrases.SetTemperature(-5, kUnitFahrenheit);
        phrases.SetAltimeter(29.92f, kUnitInHg);
        phrases.SetAltitude(3500, kUnitFeet);
        phrases.SetFlightAltitude(18000, kUnitFeet);
        phrases.SetFrequency(118.3f);
        phrases.SetRunwaySymbol(speaker, "runway", "27L");
        phrases.SetClockSymbol(speaker, 2);
        phrases.SetSiteSymbols(speaker, "OAK", comm);
        phrases.SetCallsignSymbols(speaker, "zephyr", "N12", true);
        phrases.SetCharacterSymbol(speaker, "atis_code", "A");
        const CVocabulary& grammar = phrases.GetVocabulary(phrases.GetSpeaker(speaker).vocabulary);
        for (const auto& rule : grammar.rules) {
            std::string wave;
            std::string text;
            try {
                phrases.BuildPhrase(speaker, rule->id, wave, text, true);
                phrases.AppendPhrase(speaker, rule->id, wave, text, false);
            } catch (const VRK_WinException&) {
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    test_support::fuzzSetUp();
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string parts[3];
    size_t start = 0;
    for (int i = 0; i < 2; ++i) {
        const size_t cut = input.find("\n%%\n", start);
        if (cut == std::string::npos) break;
        parts[i] = input.substr(start, cut + 1 - start);
        start = cut + 4;
    }
    if (start < input.size()) parts[parts[0].empty() ? 0 : (parts[1].empty() ? 1 : 2)] = input.substr(start);

    CScratchFolder scratch("phrases");
    writePhraseText("data/speakers.txt", parts[0]);
    writePhraseText("data/f.txt", parts[1]);
    writePhraseText("data/atcgram.txt", parts[2]);
    writePhraseText("data/atisgram.txt", parts[2]);

    for (bool text : { true, false }) {
        CZavPhrases phrases;
        try {
            phrases.Load("speakers.txt", text);
        } catch (const VRK_WinException&) {
        }
        try {
            speakEverything(phrases);
        } catch (const VRK_WinException&) {
        }
    }
    return 0;
}
