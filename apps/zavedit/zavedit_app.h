#pragma once
// The editor's application object until the editor application itself
// exists: the situation polls its controls from the message pump, starts its
// run once and runs one frame each pass of the frame loop, with the editor's
// mode flag set when the main window is shown.
//
// It opens on the splash form; its continue button (or the View command)
// leads to the simulation view, the plain view of form 0, which shows the
// engine's frame.
//
// Two options of its own, for headless runs: "/frames:<n>" clicks continue on
// the splash form at once and ends the program after n frames, "/shot:<file>"
// then saves the last frame as an uncompressed TGA (24 bits a pixel) named
// <file>.
#include <string>
#include <vector>

#include "shell/app/vrk_app.h"

class CZaveditApp : public CVRKApp {
public:
    // Takes the words of the command line, keeping its own options.
    explicit CZaveditApp(std::vector<std::string> words);

    bool PumpMessage() override;
    void OnFrame() override;
    void ShowMainWindow() override;
    // Form 1001 (and the View command): the simulation view is shown next.
    void OnViewForm() override;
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
