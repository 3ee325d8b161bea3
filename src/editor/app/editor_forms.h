#pragma once
// The editor's forms: its form register (forms 0 and 1001 the plain view,
// 1000 the main-menu form) and the main-menu form; the placing and the end
// of the tool windows beside the 3-D view; the hooks the editor installs in
// the globe and the shell.
#include "shell/app/form_register.h"
#include "shell/app/form_view.h"

#include <cstdint>

class CEditApp;

class CEditorFormRegister : public CVRKFormRegister {
public:
    void RegisterForms() override;
};

// Form 1000: "mainmenu.bmp" with two buttons at its top right; command 1120
// asks for form 1001 next.
class CEditMainMenuForm : public CVRKFormView {
public:
    CEditMainMenuForm();
    void OnInitialUpdate() override;
    void OnCommand(int32_t id) override;
};

// Creates the tool windows at their places beside the main window: the
// tile information window right of it at the top, the ground information
// window right of it below twice the scenery window's height plus 35.
void placeToolWindows(CEditApp& app);
// Deletes the tool windows (each pointer cleared).
void destroyToolWindows();

// The shell setting and the globe's copy of it.
void setTextureDetailThreshold(int32_t threshold);

// The globe's hooks that wait for the editor, and the edit object's factory
// pair: the program's start-up installs them.
void installEditorHooks();
