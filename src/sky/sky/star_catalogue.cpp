/*
 * Turns the TAB-separated star catalogue into the sky's star array. CSky::ReadStarCatalogue reads
 * the whole file into a string, and parseStarCatalogue splits each line after the heading and
 * places its star on a sphere of the given radius. The positions are worked out here from
 * mSphereRadius, so the radius must be set before the catalogue is read. A second read fills
 * mStars from the start again.
 */
#include "sky/sky/star_catalogue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/errors/vrk_exception.h"
#include "foundation/text/vrk_str.h"
#include "render/files/data_files.h"
#include "sky/sky/celestial_ephemeris.h"
#include "sky/sky/sky.h"

namespace {

constexpr double kHoursToRadians = 6.2831853071640005 / 24.0;

// The TAB-separated fields of one line; absent ones stay empty.
std::vector<std::string> splitFields(const std::string& line)
{
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return fields;
}

double number(const std::vector<std::string>& fields, size_t index)
{
  // A field that is absent, not a number, infinite or out of range for a double becomes 0, so the
  // sines and cosines below get finite angles.
  if (index >= fields.size()) return 0.0;
  const double value = std::strtod(fields[index].c_str(), nullptr);
  return std::isfinite(value) ? value : 0.0;
}

}  // namespace

int parseStarCatalogue(const std::string& text, double sphereRadius, SStar* stars, int capacity)
{
  int count = 0;
  size_t pos = text.find('\n');  // the heading
  if (pos == std::string::npos) return 0;
  ++pos;
  const double scale = sphereRadius * 256.0;
  while (pos < text.size() && count < capacity) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    // The file is opened in binary mode, so CRLF line ends keep their carriage return until here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<std::string> fields = splitFields(line);

    SStar& star = stars[count++];
    // The reset zero-fills the 12-byte name, so the 9 bytes copied at most always leave a
    // terminator.
    star = SStar();
    if (fields.size() > 1) {
      // At most 11 characters are read; 9 are kept.
      const std::string name = fields[1].substr(0, 11);
      std::memcpy(star.name, name.data(), std::min<size_t>(name.size(), 9));
    }
    const double alpha = number(fields, 3) * kHoursToRadians;
    const double delta = number(fields, 4) * ephemeris::kDegToRad;
    star.rightAscension = static_cast<float>(alpha);
    star.declination = static_cast<float>(delta);
    star.magnitude = static_cast<float>(number(fields, 5));
    // At declination 0, a right ascension of 6 hours is pi/2 and lands on +x; 0 hours lands on -z.
    star.x = static_cast<int32_t>(std::lround(std::cos(delta) * std::sin(alpha) * scale));
    star.y = static_cast<int32_t>(std::lround(std::sin(delta) * scale));
    star.z = static_cast<int32_t>(std::lround(-std::cos(delta) * std::cos(alpha) * scale));
  }
  return count;
}

void CSky::ReadStarCatalogue(const char* fileName)
{
  FILE* file = openDataFile("", fileName, "rb");
  if (!file) {
    VRKStr message("Can't open file <<1>>");
    message.substitute(fileName);
    raiseException(message.getText(), gMsgFileReadError, "core/stars", __LINE__);
  }
  std::string text;
  char buffer[4096];
  for (;;) {
    const size_t got = readDataBytes(file, buffer, sizeof buffer);
    if (got == 0) break;
    text.append(buffer, got);
  }
  closeDataFile(file);
  mStarCount = parseStarCatalogue(text, mSphereRadius, mStars, kMaxStars);
}

void CSky::LoadStarCatalogue() { ReadStarCatalogue("data\\visfk5.txt"); }
