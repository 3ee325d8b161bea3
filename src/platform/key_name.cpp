/*
 * Gives an empty name for every key, whatever the arguments.
 */
#include "platform/key_name.h"

namespace platform {

std::string keyNameText(int, bool)
{
    return std::string();
}

}  // namespace platform
