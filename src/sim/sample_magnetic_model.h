#pragma once
// The magnetic model of the sample data folder: "DATA\MAGVAR.DAT" with the
// World Magnetic Model 2020's published coefficients (a public-domain U.S.
// Government work), which the simulation reads for the variation wherever no
// navaid is near.

// The coefficient file's text, as published.
const char* sampleMagneticModelText();

// Writes data\MAGVAR.DAT into the current folder; raises the engine's
// exception when it cannot.
void writeSampleMagneticModel();
