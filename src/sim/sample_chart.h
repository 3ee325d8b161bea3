#pragma once
// The sample world's chart for the moving map: maps\sample.map, a 256 x 256
// chart of 0.4 degrees of latitude by 0.5 of longitude around the sample
// point (sim/sample_world.h), in four 128-pixel tiles (maps\smp1.raw to smp4.raw, palette
// maps\smp.act): land with a line every 0.1 degree.

// Writes the chart into the current folder; raises the engine's exception
// when a file cannot be written.
void writeSampleChart();
