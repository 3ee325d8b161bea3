#pragma once
// The sky of the sample world: the dome's texture, the sun's picture (with
// the pieces of its flare), the seventeen phases of the moon and the dark
// disc behind it, each with its palette, the sun's flare definition
// (data\sun.txt) and a star catalogue of bright stars (data\visfk5.txt).

// Writes them into the current folder; raises the engine's exception when a
// file cannot be written.
void writeSampleSky();
