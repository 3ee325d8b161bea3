// The sample aircraft's autopilot loops file and checklist file as the
// program loads them: an empty file is a file that is not there; a damaged
// one is told, naming the file and the airplane in the box itself, and the
// airplane loads and flies without it; a gain that is not a number is refused, naming the loop,
// the item and the file.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>

#include "atc/autopilot_flight_fixture.h"
#include "platform/message_box.h"
#include "systems/container/check_set_manager.h"
#include "foundation/text/string_list.h"

namespace autopilot_files_test {

using namespace autopilot_flight;

// The texts of the boxes shown so far, their details too.
std::string shownTexts()
{
    std::string texts;
    for (const platform::SMessageBoxRequest& request : platform::headlessMessageBoxes().shown()) {
        texts += request.text + "\n";
        for (const platform::SMessageBoxField& field : request.details) texts += field.text + "\n";
    }
    return texts;
}

// The texts of the boxes shown so far, without their details.
std::string boxTexts()
{
    std::string texts;
    for (const platform::SMessageBoxRequest& request : platform::headlessMessageBoxes().shown())
        texts += request.text + "\n";
    return texts;
}

enum class EFile { kLoops, kChecklists };

struct SDamageCase {
    const char* name;
    EFile file;
    std::string (*damage)(const std::string& text);
    bool told;
};

void PrintTo(const SDamageCase& c, std::ostream* os) { *os << c.name; }

std::string empty(const std::string&) { return std::string(); }
std::string truncated(const std::string& text) { return text.substr(0, text.size() / 2); }
std::string garbage(const std::string&) { return "this is no file of the program\n\x01\x02\x03\n<<<>>>\n"; }
std::string unterminated(const std::string& text) { return text.substr(0, text.rfind("<endo>")); }
std::string unknownLoop(const std::string& text)
{
    std::string damaged = text;
    damaged.insert(damaged.find('\n') + 1, "<loop>\nxxxx\n<bgno>\n<endo>\n");
    return damaged;
}

class AutopilotDamagedFiles : public AutopilotFlightTest, public ::testing::WithParamInterface<SDamageCase> { };

// In the child: the airplane loads, its unit holds no loops of a damaged or
// empty loops file and its systems no checklists of a damaged or empty
// checklist file, the other file's contents are there, and a frame runs;
// what was told names the file and the airplane, or nothing was told.
[[noreturn]] void loadWithDamagedFile(const SDamageCase& c)
{
    systems_test::QuitAtOnce app;
    SFlight flight = startFlight(app);
    const int loops = flight.panel->GetManager().GetLoopCount();
    StringList checklists;
    if (CCheckSetManager* manager = flight.Systems().GetChecklists()) manager->GetChecklistNames(checklists);
    const bool loopsDamaged = c.file == EFile::kLoops;
    if ((loops == 0) != loopsDamaged) fail(5, "%g loops", loops);
    if ((checklists.count() == 0) == loopsDamaged) fail(6, "%g checklists", checklists.count());
    flight.Fly(1.0);
    const std::string texts = shownTexts();
    const std::string file = std::string("world\\") + (loopsDamaged ? kSampleAutopilotFile : kSampleChecklistFile);
    if (c.told && (texts.find(file) == std::string::npos || texts.find("plane") == std::string::npos)) {
        std::fprintf(stderr, "told: %s\n", texts.c_str());
        std::_Exit(7);
    }
    // The box itself, not only its details, names the file and the airplane
    // and says that the airplane flies without its autopilot.
    if (c.told && loopsDamaged) {
        const std::string box = boxTexts();
        for (const std::string& named : {file, std::string("plane"), std::string("flies without its autopilot")})
            if (box.find(named) == std::string::npos) {
                std::fprintf(stderr, "no %s in the box: %s\n", named.c_str(), box.c_str());
                std::_Exit(9);
            }
    }
    if (!c.told && !texts.empty()) {
        std::fprintf(stderr, "told of an empty file: %s\n", texts.c_str());
        std::_Exit(8);
    }
    std::_Exit(0);
}

TEST_P(AutopilotDamagedFiles, TheAirplaneLoadsWithoutTheFileAndTheFileIsNamed)
{
    const SDamageCase c = GetParam();
    WriteFlight(aircraftWith("K200"));
    const bool loops = c.file == EFile::kLoops;
    const std::string text = loops ? sampleAutopilotLoopsText() : sampleChecklistText();
    std::ofstream(WorldFile(loops ? kSampleAutopilotFile : kSampleChecklistFile), std::ios::binary) << c.damage(text);
    EXPECT_EXIT(loadWithDamagedFile(c), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Files, AutopilotDamagedFiles,
    ::testing::Values(SDamageCase{"empty loops file", EFile::kLoops, &empty, false},
        SDamageCase{"truncated loops file", EFile::kLoops, &truncated, true},
        SDamageCase{"loops file of garbage", EFile::kLoops, &garbage, true},
        SDamageCase{"unterminated loops file", EFile::kLoops, &unterminated, true},
        SDamageCase{"unknown loop", EFile::kLoops, &unknownLoop, true},
        SDamageCase{"empty checklist file", EFile::kChecklists, &empty, false},
        SDamageCase{"truncated checklist file", EFile::kChecklists, &truncated, true},
        SDamageCase{"checklist file of garbage", EFile::kChecklists, &garbage, true},
        SDamageCase{"unterminated checklist file", EFile::kChecklists, &unterminated, true}));

// ---------------------------------------------------------------- gains

class AutopilotGainText : public AutopilotFlightTest, public ::testing::WithParamInterface<const char*> { };

// In the child: the heading hold's gain is refused, told with the loop, the
// item and the file, and keeps its value of none; the other loops are read.
[[noreturn]] void loadWithBadGain()
{
    systems_test::QuitAtOnce app;
    SFlight flight = startFlight(app);
    const CAutopilot* heading = flight.panel->GetManager().Find('ahdg');
    if (!heading || flight.panel->GetManager().GetLoopCount() < 5) fail(5, "no heading hold");
    if (heading->GetProportionalGain() != 0.0) fail(6, "gain %g", heading->GetProportionalGain());
    const std::string texts = shownTexts();
    for (const char* named : {"ahdg", "pGan", "world\\sample.fcs"})
        if (texts.find(named) == std::string::npos) {
            std::fprintf(stderr, "no %s in: %s\n", named, texts.c_str());
            std::_Exit(7);
        }
    std::_Exit(0);
}

TEST_P(AutopilotGainText, AGainThatIsNotANumberIsRefusedAndNamed)
{
    WriteFlight(aircraftWith("K200"));
    std::string text = sampleAutopilotLoopsText();
    // The heading hold's own gain, after its tag line.
    const size_t hold = text.find("ahdg\n");
    const size_t gain = text.find("<pGan>\n", hold) + 7;
    text.replace(gain, text.find('\n', gain) - gain, GetParam());
    std::ofstream(WorldFile(kSampleAutopilotFile), std::ios::binary) << text;
    EXPECT_EXIT(loadWithBadGain(), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Words, AutopilotGainText, ::testing::Values("nan", "fast", "inf"));

} // namespace autopilot_files_test
