#pragma once
// Gives the flight instruments' gauge types ('hori', 'fdhz', 'atti', 'ghst',
// 'aspd', 'vspd', 'alti', 'altr', 'turn', 'slip', 'gyro', 'adfg', 'comp')
// their classes. installCockpit runs it.
void installFlightInstrumentGauges();
