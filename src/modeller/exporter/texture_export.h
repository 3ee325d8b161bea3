#pragma once
// The texture export after a K3M file's sections: every texture of the model
// copied into a 24- or 32-bit TGA under the name the file's texture list
// carries, optionally point-sampled to 256 x 256, and, when asked, each TGA
// handed to palquant for an 8-bit RAW with its ACT palette under the
// texture's own name.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "modeller/exporter/k3m_exporter.h"
#include "modeller/importer/raw_act_reader.h"

namespace modeller {

// A 16-bit channel to 8 bits: c / 257 to the nearest integer.
inline constexpr double kChannel16To8 = 0.0038910505836575876;

// 0 at or below 0, 255 at or above 255, else the integer part of x + 0.5.
int quantizeTgaChannel(double x);
inline int channelTo8(uint16_t c) { return quantizeTgaChannel(c * kChannel16To8); }

// 32 when some alpha (as 8 bits) is not 0 and some is not 255, else 24.
int targaBitsFor(const SRawImage& image);

// The TGA of an image point-sampled to width x height (a size below 0: the
// image's own): an 18-byte header with descriptor 0x20, rows top first,
// blue, green, red and at 32 bits alpha. Empty when a size is 0 or beyond
// 65535.
std::string encodeTextureTarga(const SRawImage& image, int width, int height);

// Loads the source through the host and writes the TGA; 1 written, 0 failed
// after a message ("Can't load %s", "Can't create %s", "Error writing %s").
int ExportTextureAsTga(IHostInterface& host, const std::string& source, const std::string& destination, int width,
                       int height);

// Every file the textures of an export are read from (diffuse, bump and
// opacity maps, and the palettes and opacities of RAW images), by `resolve`.
std::vector<std::string> ExportSourceFiles(const std::vector<TextureRecord>& textures,
                                           const std::function<std::string(const std::string&)>& resolve);

// Names the TGA of each texture in `folder` (with its separator): base name
// of the source + ".tga". A later source of the same base name (letter case
// ignored), or a name that is any file the export reads (ExportSourceFiles,
// letter case ignored), takes "_2", "_3" ... before ".tga"; with `quantized`
// (palquant will run) so does a name whose .raw or .act is such a file. The
// same source keeps one name. `resolve` finds a texture's source file.
void AssignTextureFiles(std::vector<TextureRecord>& textures, const std::string& folder,
                        const std::function<std::string(const std::string&)>& resolve, bool quantized = false);

// palquant beside the running program when it is there, else "palquant"
// for the PATH search.
std::string DefaultPalquantProgram();

struct STextureExportSettings {
    std::string palquantProgram;  // empty: DefaultPalquantProgram()
};

// palquant on one TGA of the texture output, run on the TGA itself (no
// shell), so that what it says names that file; it replaces N.raw and N.act
// beside it (in the spelling files of those names have). Not run when one
// of them is one of the `keep` files (letter case ignored), which the copy
// names never choose.
enum class EPalquantJob { Done, Failed, NotStarted };
EPalquantJob RunPalquantJob(const std::string& program, const std::string& tgaPath,
                            const std::vector<std::string>& keep,
                            const std::function<void(const std::string&)>& message);

// The exporter's texture step: the TGA loop under "Exporting textures", then
// the palquant jobs under "Running PALQUANT" when asked and nothing stopped
// the loop. False when the loop stopped (a cancel or a failed texture); a
// palquant job that failed leaves the K3M standing and sets the exporter's
// texturesIncomplete.
bool ExportTextures(K3mExporter& exporter, IHostInterface& host, const STextureExportSettings& settings);

// Fills the exporter's texture step.
void installTextureExport(K3mExporter& exporter, STextureExportSettings settings = {});

}  // namespace modeller
