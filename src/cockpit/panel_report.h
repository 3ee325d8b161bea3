#pragma once
// Problems found in panel files and cockpit art (a needle that cannot be
// drawn, an unsafe file name, a bad display format) are told to the user as
// one line each and the cockpit goes on without the faulty piece. The lines
// go to stderr; a test installs a sink to see them.
#include <functional>
#include <string>

using PanelReportSink = std::function<void(const std::string& line)>;

// Installs the sink (empty: stderr again) and returns the one it replaces.
PanelReportSink setPanelReportSink(PanelReportSink sink);

void reportPanelProblem(const std::string& line);
