#pragma once
// The command-driven editors of the Editors menu: what runs in each editor
// mode, installed into gEditorModeLaunchers at start-up.
void installEditorModes();
