#pragma once
// The multiplayer library in the program: its log opens as the engine
// starts and closes as it ends, and its entity and message classes are
// registered with the program's creators. No transport is installed, so no
// player is ever made.
void installRoaming();
