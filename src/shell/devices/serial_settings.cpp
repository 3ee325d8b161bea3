/*
 * Passes each configured path, even an empty one, to the platform layer, which therefore has to
 * keep the default itself.
 */
#include "shell/devices/serial_settings.h"

#include <string>

#include "platform/profile.h"
#include "platform/serial_port.h"
#include "shell/startup/settings.h"

void readSerialPortNames()
{
    for (int number = 1; number <= 9; ++number) {
        const std::string key = "COM" + std::to_string(number);
        platform::setSerialDevicePath(number, platform::getProfileString("Serial", key, "", kSettingsFileName));
    }
}
