#pragma once
// The flight's command-line options and its key script. "/fly" starts the
// program flying from the edit position on the ground, "/fly:H" H ft over
// it; "/keys:FILE" names a key script for a headless flight: one key a line,
// "<frame> <key>", where the key is a function of the default key table by
// its name ("Throttle Up") or its four-letter id ("aith"), and the frame may
// be a range "<first>-<last>" over which the key is held. Blank lines and
// lines starting with '#' are passed over.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct SFlightOptions {
    bool fly = false;
    // Feet over the edit object; none: on the ground.
    std::optional<int32_t> height;
    std::string keysFile;
};

// The options among the words; the words it used are taken out. False, with
// the reason in `error`, for a word that starts like an option but is not
// one ("/fly:abc", "/fly:" without a height).
bool takeFlightOptions(std::vector<std::string>& words, SFlightOptions& options, std::string& error);

// One key held in a script.
struct SScriptKey {
    int32_t firstFrame = 0;
    int32_t lastFrame = 0;
    uint32_t function = 0;  // the key table's id
    std::string name;       // as the table names it
};

// Reads the key script; false, with a message naming the file (and the line
// of a bad line), when it cannot be read or holds a line that is no key.
bool readKeyScript(const std::string& path, std::vector<SScriptKey>& keys, std::string& error);
// The function of the key table with the name or id (letter case aside);
// 0 when there is none.
uint32_t findKeyFunction(const std::string& name, std::string* tableName = nullptr);
