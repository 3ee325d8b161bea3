#pragma once
// The terrain commands' entries in the editor's command handlers.

// Registers the handlers of the Tile and Globe menu commands built here.
void installTerrainCommands();
