/*
 * Sends each problem line to the installed sink, or to stderr while none is set; the sink is built
 * on first use.
 */
#include "cockpit/panel_report.h"

#include <cstdio>
#include <utility>

namespace {

PanelReportSink& sink()
{
    static PanelReportSink installed;
    return installed;
}

}  // namespace

PanelReportSink setPanelReportSink(PanelReportSink next)
{
    return std::exchange(sink(), std::move(next));
}

void reportPanelProblem(const std::string& line)
{
    if (sink()) {
        sink()(line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}
