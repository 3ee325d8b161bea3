#pragma once
// The UI controller's small platform helper: redrawing the window with the
// finished frame and opening documents with the desktop's handler.
#include <sys/types.h>

#include <vector>

class CUIHelper {
public:
    virtual ~CUIHelper() = default;
    virtual void InitHelper() {}
    virtual void DoneHelper() {}
    // Shows the finished frame; the base shows nothing.
    virtual void Present() {}
    // Opens the document with the desktop's handler; the base opens nothing.
    virtual bool OpenDocument(const char* /*path*/) { return false; }
};

// The helper of this system: the frame memory goes to the main window, and
// documents open with xdg-open.
class CWinUIHelper : public CUIHelper {
public:
    // Reaps openers that have ended (without waiting for the others).
    ~CWinUIHelper() override;
    void Present() override;
    // Starts "xdg-open path" (the path one argument, no shell); true when
    // the opener started.
    bool OpenDocument(const char* path) override;
    // Waits for every opener started so far (for callers that need it done).
    void WaitForOpeners();

private:
    void ReapOpeners(bool wait);

    std::vector<pid_t> mOpeners;
};
