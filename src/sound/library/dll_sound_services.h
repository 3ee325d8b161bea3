#pragma once
// The add-on services on sounds: play, stop and shape a sound through the
// engine's sound manager. While no sound system plays (zavedit starts no
// output) every sound id is 0 and every answer 0.
void installDLLSoundServices();
