#pragma once
// The lines of a model source text (.MDL) as polygon sets read and write
// them: a reader over the whole text held in memory that parses each line
// within its bounds and names the file in every refusal, and the writer's
// line formats.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CModelTextReader {
public:
    // `text` is the file's content (CR LF or LF line ends); `fileName` is
    // named in the errors.
    CModelTextReader(std::string text, std::string fileName);

    // One line holding a single integer ("%d").
    int32_t ReadCount();
    // One line of comma-separated fields; at least `minimum` of them.
    std::vector<std::string_view> ReadFields(size_t minimum);
    // A vertex line "x,y,z"; NaN is refused.
    void ReadVector(double& x, double& y, double& z);
    // Lines not read yet (a count that asks for more lines cannot fit).
    int64_t LinesLeft() const;

    const std::string& FileName() const { return mFileName; }
    // Refuses the file: "<file> : <what>".
    [[noreturn]] void Fail(const char* what) const;

    static int32_t ParseInt(std::string_view field, const CModelTextReader& reader);
    static double ParseDouble(std::string_view field, const CModelTextReader& reader);

private:
    std::string_view NextLine();

    std::string mText;
    std::string mFileName;
    size_t mPosition = 0;
    int64_t mLinesLeft = 0;
};

// "%lf,%lf,%lf\n" as the runtime prints it (six decimals).
void appendModelVector(std::string& out, double x, double y, double z);
// printf-style formatting appended to a model text.
void appendModelLine(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
