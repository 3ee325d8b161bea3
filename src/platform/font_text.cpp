/*
 * Finds a font file by family through fontconfig, then measures and rasterises bytes of text
 * through FreeType. The library handle, the fontconfig setup and the family lookups are shared by
 * the whole process and made on first use, while each SystemFont owns one face. Both measure and
 * draw work at the size last set on that face, so open has to succeed first; after a failed open
 * or size change they find no face.
 */
#include "platform/font_text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace platform {

namespace {

// One FreeType library for the process, made on first use.
FT_Library freetype() {
  static FT_Library library = [] {
    FT_Library made = nullptr;
    // A failed start is kept as null and not tried again; open then returns false.
    if (FT_Init_FreeType(&made) != 0) made = nullptr;
    return made;
  }();
  return library;
}

// The file of an installed face whose family is `family`, preferring a
// regular (upright, normal weight) style; empty when there is none.
// fontconfig's configuration, loaded on first use and released at exit.
bool fontconfigReady() {
  static const bool ready = [] {
    if (!FcInit()) return false;
    std::atexit(FcFini);
    return true;
  }();
  return ready;
}

std::string listFaceFile(const std::string& family, int* index) {
  if (!fontconfigReady()) return {};
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  std::string file;
  // Starts below the lowest score of 0, so that a bold italic face is still taken when it is the
  // only one.
  int bestScore = -1;
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    FcChar8* path = nullptr;
    if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &path) != FcResultMatch) continue;
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN, faceIndex = 0;
    FcPatternGetInteger(fonts->fonts[i], FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(fonts->fonts[i], FC_SLANT, 0, &slant);
    FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &faceIndex);
    // Slant outweighs weight: upright regular scores 3, upright bold 2, italic regular 1, bold
    // italic 0. The strict comparison below keeps the first listed of equals.
    const int score = (slant == FC_SLANT_ROMAN ? 2 : 0) +
                      (weight == FC_WEIGHT_REGULAR || weight == FC_WEIGHT_BOOK ? 1 : 0);
    if (score > bestScore) {
      bestScore = score;
      // Copied here because the path belongs to the font set, which is destroyed before the
      // return.
      file = reinterpret_cast<const char*>(path);
      *index = faceIndex;
    }
  }
  if (fonts) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return file;
}

// The same, asked of fontconfig once a family: a listing costs far more than
// the drawing of a short text, and the installed fonts do not change while
// the program runs.
std::string findFaceFile(const std::string& family, int* index) {
  static std::mutex mutex;
  static std::map<std::string, std::pair<std::string, int>> found;
  const std::lock_guard<std::mutex> lock(mutex);
  auto at = found.find(family);
  if (at == found.end()) {
    int listed = 0;
    // A family without a face is kept too, as an empty path, so it is not listed again.
    std::string file = listFaceFile(family, &listed);
    at = found.emplace(family, std::make_pair(std::move(file), listed)).first;
  }
  *index = at->second.second;
  return at->second.first;
}

}  // namespace

uint32_t westernCodePoint(uint8_t byte) {
  // 0x80..0x9F of code page 1252; the rest is Latin-1.
  static const uint16_t kHigh[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  // 0x93 takes entry 19, which is 0x201C; 0xE9 is returned unchanged.
  return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : byte;
}

SystemFont::~SystemFont() { close(); }

bool SystemFont::open(const std::string& family, int pixelHeight) {
  close();
  if (family.empty() || pixelHeight <= 0 || !freetype()) return false;
  int index = 0;
  const std::string file = findFaceFile(family, &index);
  if (file.empty()) return false;
  FT_Face face = nullptr;
  if (FT_New_Face(freetype(), file.c_str(), index, &face) != 0) return false;
  // A width of 0 tells FreeType to use the height for both. The face is not yet in face_, so close
  // would not free it here.
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelHeight)) != 0) {
    FT_Done_Face(face);
    return false;
  }
  face_ = face;
  return true;
}

bool SystemFont::setPixelHeight(int pixelHeight) {
  if (!face_) return false;
  if (pixelHeight <= 0 || FT_Set_Pixel_Sizes(static_cast<FT_Face>(face_), 0, static_cast<FT_UInt>(pixelHeight)) != 0) {
    close();
    return false;
  }
  return true;
}

void SystemFont::close() {
  if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
  face_ = nullptr;
}

bool SystemFont::measure(std::string_view text, int* width, int* height) const {
  *width = *height = 0;
  if (!face_) return false;
  FT_Face face = static_cast<FT_Face>(face_);
  // Advances are in 64ths of a pixel and are summed before the shift: three of 480 give 1440, or
  // 22 pixels, where shifting each first would give 21.
  long advance = 0;
  for (unsigned char c : text)
    if (FT_Load_Char(face, westernCodePoint(c), FT_LOAD_DEFAULT) == 0) advance += face->glyph->advance.x;
  *width = static_cast<int>(advance >> 6);
  *height = static_cast<int>((face->size->metrics.ascender - face->size->metrics.descender) >> 6);
  return true;
}

void SystemFont::draw(std::string_view text, int x, int y, uint8_t* mask, int width, int height) const {
  if (!face_ || !mask) return;
  FT_Face face = static_cast<FT_Face>(face_);
  const int baseline = y + static_cast<int>(face->size->metrics.ascender >> 6);
  // The pen stays in 64ths so that fractions carry over from glyph to glyph.
  long pen = static_cast<long>(x) << 6;
  for (unsigned char c : text) {
    if (FT_Load_Char(face, westernCodePoint(c), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0)
      continue;
    const FT_GlyphSlot glyph = face->glyph;
    const FT_Bitmap& bitmap = glyph->bitmap;
    const int left = static_cast<int>(pen >> 6) + glyph->bitmap_left;
    // bitmap_top counts upwards from the baseline while mask rows count downwards, hence the
    // subtraction.
    const int top = baseline - glyph->bitmap_top;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
      const int my = top + static_cast<int>(row);
      if (my < 0 || my >= height) continue;
      const unsigned char* bits = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
      for (unsigned col = 0; col < bitmap.width; ++col) {
        const int mx = left + static_cast<int>(col);
        if (mx < 0 || mx >= width) continue;
        // One-bit rows hold the leftmost pixel in the highest bit: column 10 is in byte 1, shifted
        // right by 5. In a bitmap of whole bytes a pixel counts as ink from 128 up.
        const bool ink = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (bits[col >> 3] >> (7 - (col & 7))) & 1
                                                                 : bits[col] >= 128;
        if (ink) mask[my * width + mx] = 1;
      }
    }
    pen += glyph->advance.x;
  }
}

}  // namespace platform
