// The add-on world object against callbacks of this test (put into an
// add-on record that never loaded a library): its own items in a situation
// stream, the frame step, the sound operations and messages.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/objects/event_message.h"
#include "foundation/streams/tagged_stream.h"
#include "foundation/time/frame_time.h"
#include "scenery/objects/dll_object.h"
#include "scenery/world_object_fakes.h"
#include "shell/addons/dll_file.h"
#include "sim/sim_stream.h"

namespace {

// The callbacks below capture nothing, so they record into this shared log. Every test clears it
// and later compares it whole, which checks the order of calls as well as their presence.
std::vector<std::string> gSeen;
int32_t gOwnValue = 0;  // the add-on's item

class DLLObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gSeen.clear();
        // The constructor runs with stderr captured and the captured text is dropped, so whatever
        // it prints there stays out of the test output.
        testing::internal::CaptureStderr();
        mFile = std::make_unique<CDLLFile>("SYSTEM\\MODULES\\RECORDER.SO", false);
        testing::internal::GetCapturedStderr();
        // This is a reference into the record mFile holds, so a test can add further callbacks
        // later through the same accessor.
        SDLLModuleCallbacks& callbacks = mFile->GetCallbacks();
        callbacks.destroyInstance = [](SDLLObject*) { gSeen.push_back("destroy"); };
        // The log entry carries the stream's mode string, which lets a test tell a text write from
        // a binary one. The tag has to precede its value, since readTag is handed the tag and then
        // reads just the integer.
        callbacks.writeTags = [](SDLLObject*, SDLLFile* file) {
            gSeen.push_back(std::string("write ") + file->mode);
            auto* stream = static_cast<CStream*>(file->stream);
            stream->WriteTag('mine');
            stream->WriteInt(gOwnValue);
        };
        // Returning 0 leaves a tag that is not the add-on's own alone; 1 reports it as consumed,
        // value included. Only its own tag is logged.
        callbacks.readTag = [](SDLLObject*, SDLLFile* file, int32_t tag) -> int32_t {
            if (tag != 'mine') return 0;
            gSeen.push_back(std::string("read ") + file->mode);
            static_cast<CStream*>(file->stream)->ReadInt(gOwnValue);
            return 1;
        };
        callbacks.endRead = [](SDLLObject*) { gSeen.push_back("end"); };
    }

    // Declared before mFile, so the installed model parts are destroyed after the add-on record.
    world_test::ModelPartsInstalled mParts;
    std::unique_ptr<CDLLFile> mFile;
};

TEST_F(DLLObjectTest, ItsOwnItemSurvivesASituationStream)
{
    struct Case {
        int32_t mode;
        const char* written;
        const char* read;
    };
    for (const Case& c : {Case{kTextStream, "write wt", "read rt"}, Case{kBinaryStream, "write wb", "read rb"}}) {
        SCOPED_TRACE(c.written);
        gSeen.clear();
        SDLLObject first{};
        SDLLObject second{};
        std::string bytes;
        {
            // The inner scope destroys the writing object before the copy exists, which is why
            // "destroy" stands between the write and the read in the expected log.
            CDLLObject object(&first, mFile.get());
            object.SetName("beacon");
            gOwnValue = 4711;
            bytes = sim_test::writeObject(object, kSituationStream, c.mode);
        }
        // Cleared so that 4711 can come back only from the stream.
        gOwnValue = 0;
        CDLLObject copy(&second, mFile.get());
        sim_test::readObject(copy, bytes, kSituationStream, c.mode);
        EXPECT_EQ(gOwnValue, 4711);
        EXPECT_STREQ(copy.GetName().getText(), "beacon");
        // The copy is still alive here, so its own "destroy" is not in the log yet; the next pass
        // clears it away.
        EXPECT_EQ(gSeen, (std::vector<std::string>{c.written, "destroy", c.read, "end"}));
    }
}

TEST_F(DLLObjectTest, TheFrameStepTheSoundsAndMessagesReachTheAddOn)
{
    SDLLObject instance{};
    {
        CDLLObject plain(&instance, mFile.get());
        EXPECT_EQ(plain.TestGestalt(kGestaltSimulated), 0u);
        // Without callbacks every operation is quiet.
        plain.Simulate();
        plain.UpdateSound();
        EventMessage message;
        EXPECT_EQ(plain.ReceiveMessage(1, 2, &message), 0);
    }
    SDLLModuleCallbacks& callbacks = mFile->GetCallbacks();
    callbacks.simulate = [](SDLLObject*, float seconds) { gSeen.push_back("simulate " + std::to_string(seconds)); };
    // The comma expression records the call and then yields 1 as the callback's result.
    callbacks.updateSounds = [](SDLLObject*) -> int32_t { return gSeen.push_back("sounds"), 1; };
    callbacks.pause = [](SDLLObject*) -> int32_t { return gSeen.push_back("pause"), 1; };
    callbacks.resume = [](SDLLObject*) -> int32_t { return gSeen.push_back("resume"), 1; };
    // Answering 9 for id 5 alone shows that the callback's result comes back through
    // ReceiveMessage unchanged.
    callbacks.receiveMessage = [](SDLLObject*, SDLLMessage* message) -> int32_t {
        gSeen.push_back("message " + std::to_string(message->id));
        return message->id == 5 ? 9 : 0;
    };
    // Drops the "destroy" that the plain object above left behind.
    gSeen.clear();
    CDLLObject object(&instance, mFile.get());
    // With simulate the situation steps it every frame.
    EXPECT_NE(object.TestGestalt(kGestaltSimulated), 0u);
    // The frame time is 16.16 fixed point: 0x8000 / 65536 = 0.5 s, which std::to_string prints as
    // "0.500000". The old value is put back straight after the step.
    const int32_t frameTime = gFrameTime;
    gFrameTime = 0x8000;
    object.Simulate();
    gFrameTime = frameTime;
    object.UpdateSound();
    object.PauseSounds();
    object.ResumeSounds();
    EventMessage message;
    message.SetId(5);
    EXPECT_EQ(object.ReceiveMessage(5, 0, &message), 9);
    message.SetId(6);
    EXPECT_EQ(object.ReceiveMessage(6, 0, &message), 0);
    EXPECT_EQ(gSeen, (std::vector<std::string>{"simulate 0.500000", "sounds", "pause", "resume", "message 5",
                                               "message 6"}));
}

} // namespace
