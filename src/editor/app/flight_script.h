#pragma once
// The key script of a flight ("/keys:FILE", run_options.h): one key a line,
// "<frame> <key>", where the key is a function of the default key table by
// its name ("Throttle Up") or its four-letter id ("aith"), and the frame may
// be a range "<first>-<last>" over which the key is held. Blank lines and
// lines starting with '#' are passed over.
#include <cstdint>
#include <string>
#include <vector>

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
