#pragma once
// Registers the 'gage' creators of the digital panel clocks with the object
// factory.
void installClockGauges();
