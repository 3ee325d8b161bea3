#pragma once
// The situation's scenery manager: fills the kSceneryManager entry of the
// service table, the manager's hooks into the situation, the archive
// manager's hooks for the scenery description files and the globe's hooks
// for the half tiles it loads, drops and saves.

void installSceneryManagerService();
