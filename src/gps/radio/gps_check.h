#pragma once
// A check of the GPS receivers that is reported and survived: the code
// after it goes on with its stated fallback.
#include "foundation/errors/vrk_exception.h"
#include "platform/assertion.h"

#define GPS_REPORT(expression) ::platform::checkFailed((expression), ZAV_SOURCE_FILE, __LINE__)
