#include "render/input/input_method.h"

#include "platform/input_method.h"

namespace {
bool gIMEState = false;
}

void enableIME(bool enable, void* window) {
  if (window) {
    setIMEForWindow(window, enable, false, true);
    return;
  }
  platform::setTextInputEnabled(enable);
}

void setIMEForWindow(void* window, bool enable, bool /*open*/, bool /*cancelComposition*/) {
  if (!window) return;
  // Compositions are never open on this platform, so cancelling one and the
  // open status have nothing to act on; the text input follows the field.
  gIMEState = enable;
  platform::setTextInputEnabled(enable);
}

void setIMECompositionFont(void* /*window*/, const void* /*fontDescription*/) {
  // The platform's text input draws no composition window of its own.
}

bool imeEnabled() { return gIMEState; }
