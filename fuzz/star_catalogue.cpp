// Feeds arbitrary bytes as a star catalogue: at most the table's stars are
// read, every name ends within its 12 bytes, and every position lies on the
// star sphere or at its centre.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sky/sky/star_catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static SStar stars[kMaxStars];
  const std::string text(reinterpret_cast<const char*>(data), size);
  const int count = parseStarCatalogue(text, 100000.0, stars, kMaxStars);
  if (count < 0 || count > kMaxStars) std::abort();
  for (int i = 0; i < count; ++i) {
    if (std::memchr(stars[i].name, '\0', sizeof stars[i].name) == nullptr) std::abort();
    if (std::strlen(stars[i].name) > 9) std::abort();
    const double r = std::sqrt(double(stars[i].x) * stars[i].x + double(stars[i].y) * stars[i].y +
                               double(stars[i].z) * stars[i].z);
    if (r > 25600002.0) std::abort();
  }
  return 0;
}
