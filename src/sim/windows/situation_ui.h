#pragma once
// Joins the situation's windows, mouse, overlay, loading screen, key
// commands and settings to the program: the window manager's hooks of the
// floating windows, the situation's window, mouse and progress hooks, the
// main-window and cursor services, the settings hooks and the status
// overlay's clock. The program calls it once before start-up.
void installSituationUi();
