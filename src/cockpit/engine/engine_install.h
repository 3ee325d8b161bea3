#pragma once
// Registers the creators of the engine, clock and multi-needle instruments:
// the multi-needle dials, the single-needle engine gauges, the tachometer
// with its hour meter, the exhaust gas temperature gauge, the engine
// monitor's face with its CHT pointer and button, and the cabin pressure
// controller and indicator.
void installEngineGauges();
