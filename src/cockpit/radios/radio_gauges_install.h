#pragma once
// The creators of the radio faces, their keyboard groups and the DME
// indicators under 'gage'; installCockpit runs it.
void installRadioGauges();
