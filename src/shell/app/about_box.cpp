/*
 * Shows the program's title and version, and separately the credits, in message boxes of the
 * platform layer.
 */
#include "shell/app/about_box.h"

#include "platform/message_box.h"
#include "shell/app/vrk_app.h"

#include <string>

int CAboutDlg::DoModal()
{
    // Runs before the box appears, so the application can prepare this object first.
    if (gApp) gApp->InitAboutBox(this);
    std::string text = gAppTitle + "\nVersion 1.05.00";
    platform::showMessageBox("About " + gAppTitle, text, platform::MessageBoxButtons::Ok,
                             platform::MessageBoxIcon::Information);
    return 1;
}

void CAboutDlg::OnCredits()
{
    platform::showMessageBox("Credits", "Zav! Scenery Editor\nThe engine and editor team.",
                             platform::MessageBoxButtons::Ok, platform::MessageBoxIcon::Information);
}
