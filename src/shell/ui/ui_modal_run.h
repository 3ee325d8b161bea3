#pragma once
// The program's run of the UI library's modal dialogs: the dialog is drawn
// over the frame, centred (a panel, its buttons, lists and texts), and stays
// up, taking every message of the main window, until a button closes it or
// the program quits. A click on a button presses its channel; a click in a
// list chooses the row under it (a double click as well opens it).
#include <cstdint>

#include "shell/ui/ui_geometry.h"

class CUIModalDialog;
struct SUIElementCreate;

// The screen rectangle of one of the dialog's elements, the dialog centred in
// a frame of the size given.
SUIRect modalElementRect(const CUIModalDialog& dialog, const SUIElementCreate& element, int32_t frameWidth,
                         int32_t frameHeight);

// Runs the dialog until it closes: CUIModalDialog::kResultOk when it was
// accepted, kResultCancel when it was cancelled or the program quit.
int runModalDialog(CUIModalDialog& dialog);

// Makes runModalDialog the UI library's modal run and the program's file
// dialog the log book's.
void installModalDialogs();
