#pragma once
// The sound library's part of the program's start-up: every hook through
// which the shell, the situation, the world objects, the vehicles and the
// aircraft subsystems reach the sound system.
void installSound();
