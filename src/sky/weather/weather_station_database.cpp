/*
 * Turns a station list into a key file and an entry file, and finds a station's entry through
 * them. Build appends each entry to one byte buffer and a key with the entry's offset to another,
 * then commits both files. Open loads the keys into mKeys and the entry file into mEntries; Lookup
 * searches the keys and decodes just the entry it needs. The files belong together, since the
 * keys' offsets point into the entries. Build does not sort, so the list must already be in
 * identifier order, and it loads nothing, so Open must come before Lookup.
 */
#include "sky/weather/weather_station_database.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/archives/keg_file_stream.h"
#include "foundation/errors/vrk_exception.h"
#include "foundation/streams/memory_stream.h"
#include "platform/path.h"
#include "platform/replace_file.h"

namespace {

constexpr const char* kStationFolder = "metar";
// Build writes here; Open looks here after "metar", so that a freshly built
// database is found.
constexpr const char* kBuildFolder = "data";
constexpr size_t kMaxListLine = 255;
constexpr size_t kTagBytes = 7; // "<abcd>" and its NUL

[[noreturn]] void raiseWithName(const char* message, const char* name, const char* userMessage)
{
    VRKStr text(message);
    text.substitute(name);
    VRK_RAISE(text.getText(), userMessage);
}

// Degrees, minutes and optional seconds of "dd-mm[-ss]H", and the
// hemisphere letter, which stands three characters after the last "-".
float arcSecondsOf(const char* text, const char* kind, char& hemisphere)
{
    // "51-28-39N" has its last dash at 5 and its letter at 8, and gives 51 * 3600 + 28 * 60 + 39 =
    // 185319. "51-28N" has its letter at 5 and gives 185280.
    const size_t length = std::strlen(text);
    if (length <= 4) raiseWithName(kind, text, gMsgInternalError);
    const char* lastDash = std::strrchr(text, '-');
    if (!lastDash) VRK_RAISE("Degrees must be present", gMsgInternalError);
    // The last number must have exactly two digits for the letter to be found: in "51-2N" the
    // position computed is 5, the text's length, and the text is refused.
    const size_t letterAt = static_cast<size_t>(lastDash - text) + 3;
    if (letterAt >= length) raiseWithName(kind, text, gMsgInternalError);
    hemisphere = text[letterAt];
    const float degrees = static_cast<float>(std::atoi(text));
    // The dash exists because strrchr found one above. atoi stops at the first character that is
    // not a digit, so the following dash or letter does no harm.
    const char* dash = std::strchr(text, '-');
    const float minutes = static_cast<float>(std::atoi(dash + 1));
    const char* second = std::strchr(dash + 1, '-');
    const float seconds = second ? static_cast<float>(std::atoi(second + 1)) : 0.0f;
    return degrees * 3600.0f + minutes * 60.0f + seconds;
}

bool readWhole(const char* name, std::string& bytes)
{
    // The second folder is tried only when the first read fails, so a database in "metar" hides
    // one of the same name in "data".
    return kegReadWholeFile(kStationFolder, name, bytes) || kegReadWholeFile(kBuildFolder, name, bytes);
}

} // namespace

double latitudeFromText(const char* text)
{
    char hemisphere = 0;
    const float value = arcSecondsOf(text, "Can't convert <<1>> to a latitude", hemisphere);
    // South is negative; a letter other than 'S' counts as north.
    return hemisphere == 'S' ? -value : value;
}

double longitudeFromText(const char* text)
{
    char hemisphere = 0;
    const float value = arcSecondsOf(text, "Can't convert <<1>> to a longitude", hemisphere);
    // Longitudes run eastward through the full circle of 360 * 3600 = 1296000 arc-seconds, so
    // "000-30W" becomes 1296000 - 1800 = 1294200. A float holds whole numbers of this size
    // exactly.
    return hemisphere == 'W' ? 1296000.0f - value : value;
}

std::string splitAtSemicolon(std::string& line)
{
    const size_t at = line.find(';');
    std::string field;
    if (at == std::string::npos) {
        // Once the line is used up, further calls return empty fields, which atoi and atof turn
        // into 0.
        field.swap(line);
        return field;
    }
    field = line.substr(0, at);
    line.erase(0, at + 1);
    return field;
}

// ---- CWeatherStationEntry ----

CWeatherStationEntry::~CWeatherStationEntry() = default;

// Accepts more tags than WriteTags produces; fields whose tags are absent keep the values they
// had.
int CWeatherStationEntry::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'icao': stream.ReadString(icao); return kTagHandled;
    case 'bnum': stream.ReadLong(blockNumber); return kTagHandled;
    case 'snum': stream.ReadLong(stationNumber); return kTagHandled;
    case 'plac': stream.ReadString(place); return kTagHandled;
    case 'stat': stream.ReadString(state); return kTagHandled;
    case 'coun': stream.ReadString(country); return kTagHandled;
    case 'wmor': stream.ReadLong(wmoRegion); return kTagHandled;
    case 'lpos': stream.ReadPosition(position); return kTagHandled;
    default: return CStreamableObject::ReadTag(tag, stream);
    }
}

void CWeatherStationEntry::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    stream.WriteTag('icao');
    stream.WriteString(icao);
    stream.WriteTag('lpos');
    stream.WritePosition(position);
}

// ---- CWeatherStationKey ----

CWeatherStationKey::CWeatherStationKey()
{
    SetIdentifier("none");
}

CWeatherStationKey::~CWeatherStationKey() = default;

void CWeatherStationKey::SetIdentifier(const char* text)
{
    // Zeroing all eight bytes and copying at most seven keeps the identifier terminated, which the
    // strcmp in Lookup relies on.
    std::memset(identifier, 0, sizeof identifier);
    std::strncpy(identifier, text, sizeof identifier - 1);
}

int CWeatherStationKey::ReadTag(STag tag, CStream& stream)
{
    switch (tag.getCode()) {
    case 'wthk': {
        VRKStr text;
        stream.ReadString(text);
        SetIdentifier(text.getText());
        return kTagHandled;
    }
    case 'fptr': stream.ReadLong(offset); return kTagHandled;
    default: return CStreamableObject::ReadTag(tag, stream);
    }
}

void CWeatherStationKey::WriteTags(CStream& stream)
{
    CStreamableObject::WriteTags(stream);
    stream.WriteTag('wthk');
    stream.WriteString(VRKStr(identifier));
    stream.WriteTag('fptr');
    stream.WriteLong(offset);
}

// ---- CWeatherStationDatabase ----

CWeatherStationDatabase::CWeatherStationDatabase(int mode)
{
    if (mode == 1) return;
    // A failed open leaves no destructor to run: the keys read go here.
    try {
        Open("wthrkey.bin", "wthrdb.bin");
    } catch (...) {
        mKeys.deleteElements();
        throw;
    }
}

CWeatherStationDatabase::~CWeatherStationDatabase()
{
    mKeys.deleteElements();
}

void CWeatherStationDatabase::Open(const char* keyFileName, const char* entryFileName)
{
    mEntryFileName = entryFileName;
    std::string keys;
    if (!readWhole(keyFileName, keys)) raiseWithName("Could not open file <<1>>", keyFileName, gMsgFileReadError);
    // The old keys go only after the new key file has been read, because ReadObject adds to the
    // list through ReadTag rather than replacing it.
    mKeys.deleteElements();
    CMemoryStream stream(keys.data(), static_cast<int32_t>(keys.size()), 'wthr', false, kBinaryStream);
    ReadObject(stream, true);
    if (!readWhole(entryFileName, mEntries))
        raiseWithName("Could not open file <<1>>", entryFileName, gMsgFileReadError);
}

bool CWeatherStationDatabase::Lookup(const char* identifier, CWeatherStationEntry& entry)
{
    // The search needs keys in ascending strcmp order. With five keys the first probe is index 2,
    // list position 3. An empty list starts with high at -1 and finds nothing. Among equal
    // identifiers the one probed first wins.
    int low = 0;
    int high = static_cast<int>(mKeys.count()) - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const CWeatherStationKey* key = mKeys.at(static_cast<uint16_t>(middle + 1)); // positions count from 1
        const int order = std::strcmp(key->identifier, identifier);
        // Room for two tags, 14 bytes, is required: in a file of 100 bytes offset 86 is accepted
        // and 87 is not. The comparison covers the tag's NUL as well.
        if (order == 0) {
            // An offset that does not point at an object inside the entry
            // file finds nothing.
            if (key->offset < 0 || static_cast<size_t>(key->offset) + 2 * kTagBytes > mEntries.size()
                || std::memcmp(mEntries.data() + key->offset, "<bgno>", kTagBytes) != 0)
                return false;
            CMemoryStream stream(mEntries.data(), static_cast<int32_t>(mEntries.size()), 'wthr', false,
                kBinaryStream);
            stream.Seek(key->offset);
            // Reading into a local entry leaves the caller's entry unchanged if the read raises.
            CWeatherStationEntry found;
            found.ReadObject(stream, true);
            entry = found;
            return true;
        }
        if (order < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return false;
}

void CWeatherStationDatabase::Build(const char* stationListName, const char* keyFileName, const char* entryFileName)
{
    std::string list;
    if (!kegReadWholeFile(kStationFolder, stationListName, list))
        raiseWithName("Could not open file <<1>>", stationListName, gMsgFileReadError);

    const std::string keyPath = platform::resolvePath(std::string(kBuildFolder) + "\\" + keyFileName);
    const std::string entryPath = platform::resolvePath(std::string(kBuildFolder) + "\\" + entryFileName);
    // Both outputs are opened before the list is parsed, so an unusable path raises early. They
    // are written and committed only after the last line, so a malformed line raises before either
    // is committed.
    platform::PendingFile keyFile;
    platform::PendingFile entryFile;
    if (!keyFile.create(keyPath)) raiseWithName("Could not open file <<1>>", keyFileName, gMsgFileWriteError);
    if (!entryFile.create(entryPath))
        raiseWithName("Could not open file <<1>>", entryFileName, gMsgFileWriteError);

    CMemoryStream keys(1 << 16, 'wthr', false, kBinaryStream);
    CMemoryStream entries(1 << 16, 'wthr', false, kBinaryStream);
    std::string keyBytes, entryBytes;
    // Copies what lies before the stream's position. The stream must be rewound before it is
    // written again, or the same bytes would be appended twice.
    auto drain = [](CMemoryStream& stream, std::string& bytes) {
        bytes.append(stream.GetBuffer(), static_cast<size_t>(stream.GetPosition()));
    };
    // The outer object of each file is opened by hand here and closed by the 'endo' tags after the
    // loop.
    entries.WriteTag('bgno');
    keys.WriteTag('bgno');

    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find('\n', start);
        if (end == std::string::npos) end = list.size();
        std::string line = list.substr(start, end - start);
        // A last line without a newline puts start past the end and stops the loop; a newline at
        // the very end adds no empty line.
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Lines longer than the list's line length are cut there.
        if (line.size() > kMaxListLine) line.resize(kMaxListLine);

        CWeatherStationEntry entry;
        entry.icao = splitAtSemicolon(line).c_str();
        entry.blockNumber = std::atoi(splitAtSemicolon(line).c_str());
        entry.stationNumber = std::atoi(splitAtSemicolon(line).c_str());
        entry.place = splitAtSemicolon(line).c_str();
        entry.state = splitAtSemicolon(line).c_str();
        entry.country = splitAtSemicolon(line).c_str();
        entry.wmoRegion = std::atoi(splitAtSemicolon(line).c_str());
        // The coordinates are fields eight and nine. A line without them, even a blank one, yields
        // an empty text here and raises.
        entry.position.latitude = latitudeFromText(splitAtSemicolon(line).c_str());
        entry.position.longitude = longitudeFromText(splitAtSemicolon(line).c_str());
        // Fields ten and eleven are dropped to reach the altitude in field twelve.
        splitAtSemicolon(line);
        splitAtSemicolon(line);
        entry.position.altitude = std::atof(splitAtSemicolon(line).c_str());
        entry.position.flag = 0;

        entries.WriteTag('whte');
        CWeatherStationKey key;
        key.SetIdentifier(entry.icao.getText());
        // Taken after the 'whte' tag and before the entry is written, so that it points at the
        // entry's own 'bgno', as Lookup demands. The bytes already drained count too: 32800
        // drained and a position of 500 give 33300.
        key.offset = static_cast<int32_t>(entryBytes.size()) + entries.GetPosition();
        entry.WriteObject(entries);
        keys.WriteTag('wthk');
        key.WriteObject(keys);
        // The memory streams are emptied into the files' bytes as they fill.
        if (entries.GetPosition() > (1 << 15)) {
            // Draining past 32768 bytes leaves nearly half of the 65536-byte buffer free for the
            // next record.
            drain(entries, entryBytes);
            entries.Rewind();
        }
        if (keys.GetPosition() > (1 << 15)) {
            drain(keys, keyBytes);
            keys.Rewind();
        }
    }
    entries.WriteTag('endo');
    keys.WriteTag('endo');
    drain(entries, entryBytes);
    drain(keys, keyBytes);
    // The chain stops at the first failure, so neither file is committed unless both were written.
    if (!keyFile.write(keyBytes) || !entryFile.write(entryBytes) || !keyFile.commit() || !entryFile.commit())
        raiseWithName("Could not open file <<1>>", keyFileName, gMsgFileWriteError);
}

// The tag 'wthk' has two roles: here it announces a whole key object, while inside that object
// CWeatherStationKey reads it as the identifier.
int CWeatherStationDatabase::ReadTag(STag tag, CStream& stream)
{
    if (tag.getCode() != 'wthk') return CStreamableObject::ReadTag(tag, stream);
    CWeatherStationKey* key = new (std::nothrow) CWeatherStationKey;
    if (!key) VRK_RAISE("No memory to create new weather station key", gMsgOutOfMemory);
    // Listed before it is read, so that a read that raises leaves it to the
    // list's owner.
    mKeys.add(key);
    key->ReadObject(stream, true);
    return kTagHandled;
}

// Writes nothing, not even the base class's tags; Build produces the files itself.
void CWeatherStationDatabase::WriteTags(CStream&) {}
