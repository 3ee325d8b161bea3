#pragma once
// Scripted sessions of the database builder and the record editor. Typed
// characters go into the engine's key queue one at a time whenever a prompt
// or a wait asks for one; frames set the key-state table and the frame time
// for the record editor's next look at the keys. The screen draws into a
// frame buffer in memory and every text it draws is recorded.
#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "foundation/time/frame_time.h"
#include "render/input/console_input.h"
#include "render/video/engine_timer.h"
#include "render/video/frame_buffer.h"
#include "scenery/database/database_screen.h"
#include "shell/controls/key_state.h"

namespace database_test {

// Keys held down during one frame of the record editor.
struct SFrame {
    std::vector<int> scanCodes;
    int32_t frameTime = 4096;
};

using SStep = std::variant<std::string, SFrame, std::function<void()>>;

struct SText {
    int32_t x, y;
    int colour;
    std::string text;
};

class CConsoleScript {
public:
    CConsoleScript()
    {
        mFrame.assign(640 * 480, 0);
        mapFrameBuffer(mFrame.data(), 640, 480, 8, 0);
        mSavedTimer = gTimerAppHooks;
        mSavedConsole = gConsoleHooks;
        mSavedScreen = gDatabaseScreenHooks;
        gScript = this;
        gTimerAppHooks.pumpFrameMessages = [] { gScript->pump(); };
        gTimerAppHooks.quitFlag = &mQuit;
        gConsoleHooks.showFrameAndPumpMessages = [] {};
        gDatabaseScreenHooks.onEditorFrame = [] { gScript->frame(); };
        gConsoleHooks.clearKeyStates = [] { std::fill(std::begin(gKeyState), std::end(gKeyState), 0); };
        gDatabaseScreenHooks.onText = [](int32_t x, int32_t y, int colour, const char* text) {
            gScript->texts.push_back({x, y, colour, text});
        };
        clearKeyQueue();
        std::fill(std::begin(gKeyState), std::end(gKeyState), 0);
    }
    ~CConsoleScript()
    {
        gTimerAppHooks = mSavedTimer;
        gConsoleHooks = mSavedConsole;
        gDatabaseScreenHooks = mSavedScreen;
        gScript = nullptr;
        gFrameTime = 0;
        std::fill(std::begin(gKeyState), std::end(gKeyState), 0);
        clearKeyQueue();
        unmapFrameBuffer();
    }
    CConsoleScript(const CConsoleScript&) = delete;
    CConsoleScript& operator=(const CConsoleScript&) = delete;

    std::vector<SStep> steps;
    std::vector<SText> texts;
    int frames = 0;

    bool finished() const { return mStep >= steps.size(); }

    // The last text drawn that equals `text`, null when none.
    const SText* find(const std::string& text) const
    {
        for (auto it = texts.rbegin(); it != texts.rend(); ++it)
            if (it->text == text) return &*it;
        return nullptr;
    }
    bool saw(const std::string& text) const { return find(text) != nullptr; }
    // Texts drawn since the last time this was called.
    std::vector<SText> takeTexts()
    {
        std::vector<SText> taken(texts.begin() + static_cast<long>(mTaken), texts.end());
        mTaken = texts.size();
        return taken;
    }

private:
    void runActions()
    {
        while (mStep < steps.size()) {
            auto* action = std::get_if<std::function<void()>>(&steps[mStep]);
            if (!action) return;
            ++mStep;
            (*action)();
        }
    }

    // A wait for a typed character.
    void pump()
    {
        runActions();
        if (mStep >= steps.size()) {
            mQuit = 1;
            return;
        }
        auto* keys = std::get_if<std::string>(&steps[mStep]);
        // A wait where the script has a frame: the script is wrong; end it.
        if (!keys) {
            mQuit = 1;
            return;
        }
        if (mKey < keys->size()) {
            putKey(static_cast<unsigned char>((*keys)[mKey++]));
            if (mKey == keys->size()) {
                ++mStep;
                mKey = 0;
            }
            return;
        }
        ++mStep;
        mKey = 0;
    }

    // The record editor's frame: the next frame's keys.
    void frame()
    {
        ++frames;
        runActions();
        if (mStep >= steps.size()) {
            mQuit = 1;
            return;
        }
        auto* next = std::get_if<SFrame>(&steps[mStep]);
        if (!next) {
            // A frame where the script has typed keys: the script is wrong; end it.
            if (++mIdleFrames > 1000) mQuit = 1;
            return;
        }
        mIdleFrames = 0;
        std::fill(std::begin(gKeyState), std::end(gKeyState), 0);
        for (int code : next->scanCodes) gKeyState[code] = 1;
        gFrameTime = next->frameTime;
        ++mStep;
    }

    static inline CConsoleScript* gScript = nullptr;
    std::vector<uint8_t> mFrame;
    size_t mStep = 0;
    size_t mKey = 0;
    size_t mTaken = 0;
    int mIdleFrames = 0;
    int mQuit = 0;
    STimerAppHooks mSavedTimer;
    SConsoleHooks mSavedConsole;
    SDatabaseScreenHooks mSavedScreen;
};

}  // namespace database_test
