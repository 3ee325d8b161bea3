#pragma once
// The entry points of the taxiway editors and what the program installs for
// them.
class CTaxiwayEditor;

// Each makes its editor, runs it until the user leaves it and destroys it.
void runTaxiwayEditor();
void runTaxiwayModelSetEditor();

// Start-up: the shape tools that the taxiway model export goes through.
void installTaxiwayEditor();

// While an editor exists, a model-set build shows its progress on its
// screen and stops on a polygon that will not split until a key is pressed;
// null takes the feedback away.
void installTaxiwayBuildFeedback(const CTaxiwayEditor* editor);
