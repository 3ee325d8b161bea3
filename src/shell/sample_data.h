#pragma once
// Writes a minimal, valid data folder for the program: the settings file with
// every default, the system archives (startup.kgx with the startup font,
// UI.KGX with the palettes), and the colour-map and light tables built from
// the palette. Made with the engine's own writers, so that a fresh checkout
// can start zavedit and the tests can start the application in a folder of
// their own. No data files come with the project.
#include <string>

// Writes the data folder `folder` (created when missing). The current folder
// is restored afterwards. False, with the reason in `error`, on any failure.
bool writeSampleData(const std::string& folder, std::string* error);
