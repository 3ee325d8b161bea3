// The phrase dictionary in the running program over the sample data: the
// situation's load reads the sample speakers, the controllers' voice speaks
// a frequency to contact, and the archive builder lists the speech files. Without a
// speaker list the situation still loads, with an empty dictionary and one
// reported line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "atc/phrases/zav_phrases.h"
#include "editor/app/zavedit_main.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/text/string_list.h"
#include "foundation/text/vrk_str.h"
#include "platform/path.h"
#include "render/files/file_system_manager.h"
#include "sim/sample_world.h"
#include "sim/situation.h"
#include "support/headless_app.h"
#include "systems/program_world.h"

namespace {

class PhrasesProgram : public test_support::HeadlessAppTest {
protected:
    void SetUp() override
    {
        test_support::HeadlessAppTest::SetUp();
        std::string error;
        ASSERT_TRUE(writeSampleWorld((mRoot / "data").string(), &error)) << error;
    }
};

int countOf(const std::string& text, const std::string& word)
{
    int count = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++count;
    return count;
}

// In the child: the program's start-up, then the sample situation. Ends with
// 4 when the start fails, 2 when the situation does not load.
void startAndLoadSample(systems_test::QuitAtOnce& app)
{
    installZaveditServices();
    if (!app.InitInstance()) std::_Exit(4);
    try {
        gSituation->LoadSituationFile("startup", 1);
    } catch (const VRK_BasicException& e) {
        std::fprintf(stderr, "load: %s\n", e.getMessage());
        std::_Exit(2);
    }
}

// Exit codes: 3 no dictionary or not the sample's speakers, 5 the frequency
// not spoken, 6 the speech files not listed.
TEST_F(PhrasesProgram, TheSampleSpeakersSpeakTheFrequency)
{
    EXPECT_EXIT(
        {
            systems_test::QuitAtOnce app;
            startAndLoadSample(app);
            if (!gPhrases || gPhrases->GetSpeakerCount() != 4 || gUserSpeaker != 1) std::_Exit(3);
            gPhrases->SetFrequency(118.3f);
            gPhrases->SetSymbolFragment(0, "service", "tower", kInflectionEven);
            gPhrases->GetSymbol("site");
            std::string wave;
            std::string text;
            // "contact", the facility and the frequency.
            gPhrases->BuildPhrase(0, 2510, wave, text, false);
            std::fprintf(stderr, "said [%s] [%s]\n", text.c_str(), wave.c_str());
            if (text != ", contact Tower 118.30" || countOf(wave, "sample.wav") != 7) std::_Exit(5);
            StringList files;
            gFileSystemManagerHooks.collectPhraseFiles(files);
            bool atc = false;
            bool grammar = false;
            StringIter it;
            it.attach(&files);
            while (VRKStr* name = it.next()) {
                atc = atc || *name == "data\\sample_atc.txt";
                grammar = grammar || *name == "data\\atisgram.txt";
            }
            // Each voice's file and a wave for each of its fragments, and the
            // two grammars.
            const int32_t fragments = static_cast<int32_t>(gPhrases->GetSpeaker(0).fragments.size());
            std::_Exit(atc && grammar && files.count() == 4 * (1 + fragments) + 2 ? 0 : 6);
        },
        ::testing::ExitedWithCode(0), "said \\[, contact Tower 118.30\\]");
}

TEST_F(PhrasesProgram, ASituationLoadsWithoutSpeakers)
{
    std::filesystem::remove(platform::resolvePath("data/speakers.txt", (mRoot / "data").string()));
    EXPECT_EXIT(
        {
            systems_test::QuitAtOnce app;
            installZaveditServices();
            if (!app.InitInstance()) std::_Exit(4);
            std::fprintf(stderr, "loading\n");
            try {
                gSituation->LoadSituationFile("startup", 1);
            } catch (const VRK_BasicException&) {
                std::_Exit(2);
            }
            std::fprintf(stderr, "loaded\n");
            std::_Exit(gPhrases && gPhrases->GetSpeakerCount() == 0 ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "loading\nCould not open file \\.\\\\data\\\\speakers\\.txt\nloaded");
}

} // namespace
