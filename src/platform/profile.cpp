#include "platform/profile.h"

#include "platform/path.h"
#include "platform/replace_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <optional>
#include <utility>
#include <vector>

namespace platform {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view text)
{
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// One line of the file as read, with what it means.
struct Line {
    enum class Kind { kOther, kSection, kKey };
    explicit Line(std::string lineText) : text(std::move(lineText)) {}
    std::string text;        // without its line end
    Kind kind = Kind::kOther;
    std::string name;        // section or key name
    std::string value;       // key value
};

// What a line of the file means: a section header, a key, or neither.
void classify(Line& line)
{
    std::string_view text = trim(line.text);
    if (text.empty() || text.front() == ';') return;
    if (text.front() == '[') {
        size_t close = text.find(']');
        line.kind = Line::Kind::kSection;
        line.name = trim(text.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
        return;
    }
    size_t equals = text.find('=');
    if (equals == std::string_view::npos) return;
    line.kind = Line::Kind::kKey;
    line.name = trim(text.substr(0, equals));
    line.value = trim(text.substr(equals + 1));
}

Line classified(std::string text)
{
    Line line(std::move(text));
    classify(line);
    return line;
}

// The lines of a file's bytes. Lines may end in LF or CR LF.
std::vector<Line> parseLines(const std::string& contents)
{
    std::vector<Line> lines;
    size_t start = 0;
    while (start < contents.size()) {
        size_t end = contents.find('\n', start);
        if (end == std::string::npos) end = contents.size();
        size_t textEnd = end;
        if (textEnd > start && contents[textEnd - 1] == '\r') --textEnd;
        lines.push_back(classified(contents.substr(start, textEnd - start)));
        start = end + 1;
    }
    return lines;
}

// The file's lines, an empty list for a missing file, nothing when the file
// exists but cannot be read (a write must not replace what it could not see).
std::optional<std::vector<Line>> readLines(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        if (errno == ENOENT || errno == ENOTDIR) return std::vector<Line>();
        return std::nullopt;
    }
    std::string contents;
    char block[4096];
    size_t count;
    while ((count = std::fread(block, 1, sizeof block, file)) > 0) contents.append(block, count);
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return std::nullopt;
    return parseLines(contents);
}

// Index of the first header of `section`, if any.
std::optional<size_t> findSection(const std::vector<Line>& lines, std::string_view section)
{
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind == Line::Kind::kSection && equalIgnoringCase(lines[i].name, section)) return i;
    }
    return std::nullopt;
}

// Index one past the last line of the section whose header is at `header`.
size_t sectionEnd(const std::vector<Line>& lines, size_t header)
{
    size_t end = header + 1;
    while (end < lines.size() && lines[end].kind != Line::Kind::kSection) ++end;
    return end;
}

std::optional<size_t> findKey(const std::vector<Line>& lines, std::string_view section, std::string_view key)
{
    std::optional<size_t> header = findSection(lines, section);
    if (!header) return std::nullopt;
    size_t end = sectionEnd(lines, *header);
    for (size_t i = *header + 1; i < end; ++i) {
        if (lines[i].kind == Line::Kind::kKey && equalIgnoringCase(lines[i].name, key)) return i;
    }
    return std::nullopt;
}

std::string stripQuotes(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
}

int digitValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    c = foldCase(c);
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    return 99;
}

// The integer reading of the Windows profile functions.
int parseProfileInt(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i + 1 < text.size() && text[i] == '0') {
        char prefix = foldCase(text[i + 1]);
        if (prefix == 'x') base = 16;
        if (prefix == 'o') base = 8;
        if (prefix == 'b') base = 2;
        if (base != 10) i += 2;
    }
    uint32_t value = 0;
    for (; i < text.size(); ++i) {
        int digit = digitValue(text[i]);
        if (digit >= base) break;
        value = value * static_cast<uint32_t>(base) + static_cast<uint32_t>(digit);
    }
    if (negative) value = 0u - value;
    return static_cast<int>(value);
}

// The batch open now, if any (see ProfileBatch).
struct SBatch {
    std::string path;
    std::optional<std::vector<Line>> lines;
    bool written = false;
};
SBatch* gBatch = nullptr;

// The lines of the file: the batch's when it is the batch's file.
std::optional<std::vector<Line>> currentLines(const std::string& path)
{
    if (gBatch && gBatch->path == path) return gBatch->lines;
    return readLines(path);
}

std::string fileText(const std::vector<Line>& lines);

// The key set in the lines as writeProfileString sets it; the lines read as
// the file written from them would read.
void setKey(std::vector<Line>& lines, std::string_view section, std::string_view key, std::string_view value)
{
    std::string entry = std::string(key) + "=" + std::string(value);
    if (std::optional<size_t> found = findKey(lines, section, key)) {
        // Keep the key's spelling as the file has it.
        lines[*found] = classified(lines[*found].name + "=" + std::string(value));
    } else if (std::optional<size_t> header = findSection(lines, section)) {
        // After the section's last line that is not blank, so that the blank
        // line before the next section stays where it is.
        size_t at = sectionEnd(lines, *header);
        while (at > *header + 1 && trim(lines[at - 1].text).empty()) --at;
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), classified(entry));
    } else {
        if (!lines.empty() && !trim(lines.back().text).empty()) lines.push_back(Line{""});
        lines.push_back(classified("[" + std::string(section) + "]"));
        lines.push_back(classified(entry));
    }
    // A line break inside a name or value makes more lines of the file.
    const auto breaks = [](std::string_view text) { return text.find('\n') != std::string_view::npos; };
    if (breaks(section) || breaks(key) || breaks(value)) lines = parseLines(fileText(lines));
}

std::string fileText(const std::vector<Line>& lines)
{
    std::string contents;
    for (const Line& line : lines) {
        contents += line.text;
        contents += "\r\n";
    }
    return contents;
}

}  // namespace

std::string getProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                             std::string_view fileName)
{
    std::optional<std::vector<Line>> lines = currentLines(resolvePath(fileName));
    if (!lines) return std::string(defaultValue);
    std::optional<size_t> found = findKey(*lines, section, key);
    if (!found) return std::string(defaultValue);
    return stripQuotes((*lines)[*found].value);
}

size_t getProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                        char* buffer, size_t size, std::string_view fileName)
{
    if (!buffer || size == 0) return 0;
    std::string value = getProfileString(section, key, defaultValue, fileName);
    size_t count = std::min(value.size(), size - 1);
    std::memcpy(buffer, value.data(), count);
    buffer[count] = '\0';
    return count;
}

int getProfileInt(std::string_view section, std::string_view key, int defaultValue, std::string_view fileName)
{
    std::string value = getProfileString(section, key, "", fileName);
    if (value.empty()) return defaultValue;
    return parseProfileInt(value);
}

bool writeProfileString(std::string_view section, std::string_view key, std::string_view value,
                        std::string_view fileName)
{
    std::string path = resolvePath(fileName);
    if (gBatch && gBatch->path == path) {
        if (!gBatch->lines) return false;
        setKey(*gBatch->lines, section, key, value);
        gBatch->written = true;
        return true;
    }
    std::optional<std::vector<Line>> read = readLines(path);
    if (!read) return false;
    setKey(*read, section, key, value);
    return replaceFileContents(path, fileText(*read));
}

ProfileBatch::ProfileBatch(std::string_view fileName)
{
    if (gBatch) return;
    auto batch = std::make_unique<SBatch>();
    batch->path = resolvePath(fileName);
    batch->lines = readLines(batch->path);
    gBatch = batch.release();
    mOwn = true;
}

ProfileBatch::~ProfileBatch()
{
    if (!mOwn) return;
    delete gBatch;
    gBatch = nullptr;
}

bool ProfileBatch::commit()
{
    if (!mOwn) return true;
    SBatch* batch = gBatch;
    gBatch = nullptr;
    mOwn = false;
    const bool written = batch->lines && (!batch->written || replaceFileContents(batch->path, fileText(*batch->lines)));
    delete batch;
    return written;
}

}  // namespace platform
