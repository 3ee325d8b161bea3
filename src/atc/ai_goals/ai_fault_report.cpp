/*
 * Writes each fault line to the ATC log, then hands it to the installed sink, or to stderr while
 * that is empty.
 */
#include "atc/ai_goals/ai_fault_report.h"

#include <cstdio>
#include <utility>

#include "atc/atc_log.h"

namespace {

AIFaultSink& sink()
{
    static AIFaultSink installed;
    return installed;
}

} // namespace

AIFaultSink setAIFaultSink(AIFaultSink replacement)
{
    // The move leaves the sink unspecified until the next line assigns it.
    AIFaultSink previous = std::move(sink());
    sink() = std::move(replacement);
    return previous;
}

void reportAIFault(const std::string& line)
{
    writeATCLog("%s\n", line.c_str());
    if (sink()) {
        sink()(line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}
