#pragma once
// What the File System Manager's builders need of the simulation: loading
// and resetting the situation, the file lists of the situation, its objects,
// their model managers and the scenery manager, and a world object read from
// its description file. Fills gFileSystemManagerHooks; the ATC phrase
// dictionary's collector is not among them (it stays unset).

void installFileSystemManagerService();
