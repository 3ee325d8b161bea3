#pragma once
// Faults of AI traffic met while the situation runs: a goal step that fails,
// a goal file or flight plan that cannot be read, a goal that never ends its
// frame. They are told as one line on stderr, and in the ATC log while it is
// kept, never in a modal dialog: these paths run every frame, and a dialog
// there would stop the program once a frame. Each owner tells a fault once
// (the callers keep what they told). A test installs a sink to see the lines.
#include <functional>
#include <string>

using AIFaultSink = std::function<void(const std::string& line)>;

// Installs the sink (empty: stderr again) and returns the one it replaces.
AIFaultSink setAIFaultSink(AIFaultSink sink);

void reportAIFault(const std::string& line);
