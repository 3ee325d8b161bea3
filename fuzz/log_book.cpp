// Feeds arbitrary bytes as a log book after a valid header: every record read
// back must be complete (its text and values within what the file held), and
// the read must end.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "shell/events/event_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = (std::filesystem::temp_directory_path() / ("zav-fuzz-log-" + std::to_string(::getpid()) + ".log")).string();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) std::abort();
    uint8_t header[kLogBookHeaderSize] = {0, 1};
    std::fwrite(header, 1, sizeof header, file);
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    CEventManager manager;
    if (!manager.OpenLogBook(path)) std::abort();
    size_t total = 0;
    while (auto event = manager.ReadEvent()) {
        total += 12 + 4 + event->text.size();
        for (const auto& info : event->details) total += 20 + info->value.size() + info->label.size() + 4 * info->values.size();
        if (total > size) std::abort();
    }
    return 0;
}
