#pragma once
// The importer's line input: the file read whole into lines, and the read
// formats of the K3M family parsed from one line into strings and numbers
// (a blank in a format skips white space, a number skips it before itself).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace modeller {

// Lines beyond this are corrupt: cutting them would misread the rest.
inline constexpr size_t kMaxImportLine = 4095;

class CImportLines {
public:
    bool load(const std::string& path);
    size_t remaining() const { return lines_.size() - next_; }
    // The next line; false at the end of the file.
    bool next(std::string& line);
    bool skip(int64_t count);
    // Whether a line longer than kMaxImportLine was taken.
    bool overlong() const { return overlong_; }
    // The number (from 1) of the line next() gave last.
    size_t lineNumber() const { return next_; }

private:
    std::vector<std::string> lines_;
    size_t next_ = 0;
    bool overlong_ = false;
};

class CLineScan {
public:
    explicit CLineScan(std::string line) : text_(std::move(line)) {}
    CLineScan& blank();
    CLineScan& literal(char c);
    CLineScan& integer(int& value);
    CLineScan& real(float& value);
    // "%[^\"]": one or more characters up to a double quote.
    CLineScan& untilQuote(std::string& value);
    bool ok() const { return ok_; }
    bool atEnd() const;
    // The text of a number that read as a NaN, an infinity or beyond the
    // float range ("nan", "1e39"): the scan fails there. Empty otherwise.
    const std::string& nonFinite() const { return nonFinite_; }

private:
    std::string text_;
    size_t at_ = 0;
    bool ok_ = true;
    std::string nonFinite_;
};

}  // namespace modeller
