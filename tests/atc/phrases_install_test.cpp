// The phrase dictionary's entries as the situation and the archive builder
// call them.
#include <gtest/gtest.h>

#include <string>

#include "atc/phrases/phrases_install.h"
#include "atc/phrases/zav_phrases.h"
#include "foundation/text/string_list.h"
#include "render/files/file_system_manager.h"
#include "sim/situation_hooks.h"
#include "sim/situation_services.h"
#include "support/restored_value.h"
#include "support/temp_folder.h"
#include "support/thrown_message.h"

namespace {

const std::string kInstalledPhraseRoot = std::string(ZAV_TEST_DATA_DIR) + "/atc/phrases";

// One service object goes through create, load, failed reload and destroy in that order, so the
// second load has to clear what the first one filled.
TEST(PhraseEntries, ServicePublishesTheDictionaryAndLoadsToleratesMissingSpeech)
{
    installPhrases();
    const SSituationService& entry = gSituationServiceHooks[ESituationService::kPhrases];
    // Asserted rather than expected, because the test calls straight through these hooks and an
    // empty one has to stop it here.
    ASSERT_TRUE(entry.create && entry.destroy && gSituationHooks.loadPhrases);
    void* service = entry.create();
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(static_cast<void*>(gPhrases), service);
    {
        test_support::CurrentFolder inFixture(kInstalledPhraseRoot);
        gSituationHooks.loadPhrases(service, "speakers.txt");
        EXPECT_EQ(gPhrases->GetSpeakerCount(), 3);
        EXPECT_EQ(gUserSpeaker, 1);
    }
    {
        test_support::TempFolder empty;
        test_support::CurrentFolder inEmpty(empty.path());
        ::testing::internal::CaptureStderr();
        gSituationHooks.loadPhrases(service, "speakers.txt");
        // The situation's load reports the missing list on stderr and returns. The exact match
        // also rules out a second line.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Could not open file .\\data\\speakers.txt\n");
        EXPECT_EQ(gPhrases->GetSpeakerCount(), 0);
        EXPECT_EQ(gPhrases->GetVocabularyCount(), 0);
        // Speakers count from 0, so 0 would still name the first voice; -1 stands for none.
        EXPECT_EQ(gUserSpeaker, -1);
    }
    entry.destroy(service);
    EXPECT_EQ(gPhrases, nullptr);
}

TEST(PhraseEntries, ArchiveBuilderListsThePhraseFiles)
{
    installPhrases();
    ASSERT_TRUE(gFileSystemManagerHooks.collectPhraseFiles);
    test_support::CurrentFolder inFixture(kInstalledPhraseRoot);
    StringList files;
    gFileSystemManagerHooks.collectPhraseFiles(files);
    EXPECT_EQ(files.count(), 39);
    EXPECT_EQ(gPhrases, nullptr); // the builder's dictionary is its own
}

TEST(PhraseEntries, TheArchiveBuilderNamesAMissingListOnceAndKeepsTheUsersVoice)
{
    installPhrases();
    // The user voice is a global that outlives the test, and the values 1 and 7 written below must
    // not leak into others.
    test_support::RestoredValue<int32_t> restoreUser(gUserSpeaker);
    // The running dictionary's user voice.
    gUserSpeaker = 1;
    {
        test_support::TempFolder empty;
        test_support::CurrentFolder inEmpty(empty.path());
        StringList files;
        // Unlike the situation's load, the builder's entry throws when the list is missing.
        const std::string message = test_support::thrownBy([&] { gFileSystemManagerHooks.collectPhraseFiles(files); });
        EXPECT_EQ(message, "Could not open file .\\data\\speakers.txt");
        // The first and last match coincide only if the path occurs once; the equality above
        // already rules out both being npos.
        EXPECT_EQ(message.find("data\\speakers.txt"), message.rfind("data\\speakers.txt"));
        EXPECT_EQ(gUserSpeaker, 1);
    }
    {
        // The fixture's list, whose user voice is its second speaker, read by
        // the builder's own dictionary: the running one keeps its voice.
        test_support::CurrentFolder inFixture(kInstalledPhraseRoot);
        // The fixture's own user voice is 1, so starting from 1 would hide an overwrite; 7 exposes
        // it.
        gUserSpeaker = 7;
        StringList files;
        gFileSystemManagerHooks.collectPhraseFiles(files);
        // Shows that the list was really read, without which the unchanged voice would prove
        // nothing.
        EXPECT_GT(files.count(), 0);
        EXPECT_EQ(gUserSpeaker, 7);
    }
}

} // namespace
