#pragma once
// Registers the creators of the engine, clock and multi-needle instruments:
// the multi-needle dials, the single-needle engine gauges, the tachometer
// with its hour meter and the exhaust gas temperature gauge.
void installEngineGauges();
