#pragma once
// The editor's application object until the editor application itself
// exists: the situation polls its controls from the message pump, starts its
// run once and runs one frame each pass of the frame loop, with the editor's
// mode flag set when the main window is shown.
//
// Two options of its own, for headless runs: "/frames:<n>" ends the program
// after n frames, "/shot:<file>" then saves the last frame as an
// uncompressed TGA (24 bits a pixel) named <file>.
#include <string>
#include <vector>

#include "shell/vrk_app.h"

class CZaveditApp : public CVRKApp {
public:
    // Takes the words of the command line, keeping its own options.
    explicit CZaveditApp(std::vector<std::string> words);

    bool PumpMessage() override;
    void OnFrame() override;
    void ShowMainWindow() override;
    int HandleCommandLine(CVRKCommandLineInfo& info) override;

    // The situation the run starts with: the command line's file name, else
    // "startup" when world\startup.sit exists, else none.
    const std::string& situationName() const { return mSituationName; }

private:
    void EndHeadlessRun();

    std::string mSituationName;
    bool mStarted = false;
    long mFrameLimit = 0;
    long mFrames = 0;
    std::string mShotFile;
};
