#pragma once
// Which device each serial port name stands for: the optional keys "COM1" to
// "COM9" of section "Serial" in the settings file. They are read only, never
// written back; a missing or empty key keeps the default /dev/ttyS<n-1>.
void readSerialPortNames();
