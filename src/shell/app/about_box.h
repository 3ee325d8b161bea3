#pragma once
// The about box of the About command: the program's name and version, with a
// button to the credits.
class CAboutDlg {
public:
    CAboutDlg() = default;
    virtual ~CAboutDlg() = default;
    // Shows the box (through the application's InitAboutBox) until closed.
    int DoModal();
    // The credits button: closes the box and shows the credits.
    void OnCredits();
    int creditsDialogId = 0;  // 0: the standard credits
};
