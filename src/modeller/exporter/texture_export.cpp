/*
 * Copies the textures of an export into TGA files and, when asked, runs palquant on the copies.
 * AssignTextureFiles fills sourcePath and tgaPath in the texture records, and ExportTextures reads
 * both, so names must be assigned first. For each distinct tgaPath the host loads the source, the
 * image is encoded wholly in memory, and the bytes go to a pending file that is then committed. A
 * failed copy stops the export, while a failed palquant job only sets a flag on the exporter.
 */
#include "modeller/exporter/texture_export.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

#include "modeller/exporter/texture_names.h"
#include "modeller/k3m/k3m_text.h"
#include "modeller/palquant/palquant.h"
#include "platform/replace_file.h"

extern char** environ;

namespace modeller {

namespace {

namespace fs = std::filesystem;

constexpr int kTargaHeaderBytes = 18;
constexpr int kMaxTargaSide = 65535;
constexpr int kScaledSide = 256;

// Low byte first: 300 (0x012C) is stored as 2C 01. The caller must leave room for two bytes at
// `at` and pass a value of 0 to 65535, since higher bits are dropped.
void putLe16(std::string& bytes, size_t at, int value)
{
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

}  // namespace

int quantizeTgaChannel(double x)
{
    // Written as a negated test so that NaN, which fails every ordered comparison, also gives 0
    // and never reaches the integer conversion.
    if (!(x > 0)) return 0;
    if (x >= 255) return 255;
    return static_cast<int>(x + 0.5);
}

int targaBitsFor(const SRawImage& image)
{
    // One alpha between the ends sets both flags at once, and so does a mix of 0 and 255 across
    // pixels. All 0 or all 255 sets only one, so the image stays at 24 bits.
    bool notZero = false, notFull = false;
    for (int y = 0; y < image.info.height; ++y)
        for (int x = 0; x < image.info.width; ++x) {
            const int a = channelTo8(image.pixel64(x, y)[3]);
            notZero = notZero || a != 0;
            notFull = notFull || a != 255;
            if (notZero && notFull) return 32;
        }
    return 24;
}

std::string encodeTextureTarga(const SRawImage& image, int width, int height)
{
    const int sourceWidth = image.info.width, sourceHeight = image.info.height;
    if (width < 0) width = sourceWidth;
    if (height < 0) height = sourceHeight;
    if (width <= 0 || height <= 0 || width > kMaxTargaSide || height > kMaxTargaSide || sourceWidth <= 0 ||
        sourceHeight <= 0)
        return {};
    // Decided from the whole source, not the sampled pixels, so the copy's depth doesn't depend on
    // the size asked for.
    const int bits = targaBitsFor(image);
    const size_t bytesPerPixel = static_cast<size_t>(bits / 8);
    // For 256 x 256 at 24 bits this is 18 + 196608 = 196626 bytes. The zero fill also sets the
    // header fields not written below, such as the ID length and the origin.
    std::string bytes(kTargaHeaderBytes + static_cast<size_t>(width) * static_cast<size_t>(height) * bytesPerPixel,
                      '\0');
    bytes[2] = 2;  // uncompressed true colour
    putLe16(bytes, 12, width);
    putLe16(bytes, 14, height);
    bytes[16] = static_cast<char>(bits);
    bytes[17] = 0x20;  // first row is the top row
    size_t at = kTargaHeaderBytes;
    for (int r = 0; r < height; ++r) {
        // Point sampling; 64-bit products keep c x W within range.
        const int y = static_cast<int>(static_cast<int64_t>(r) * sourceHeight / height);
        for (int c = 0; c < width; ++c) {
            // Rounds down, and c stays below width, so x stays below sourceWidth: from 100 to 256
            // columns, the last c = 255 gives 25500 / 256 = 99.
            const int x = static_cast<int>(static_cast<int64_t>(c) * sourceWidth / width);
            const std::array<uint16_t, 4> p = image.pixel64(x, y);
            bytes[at++] = static_cast<char>(channelTo8(p[2]));
            bytes[at++] = static_cast<char>(channelTo8(p[1]));
            bytes[at++] = static_cast<char>(channelTo8(p[0]));
            if (bits == 32) bytes[at++] = static_cast<char>(channelTo8(p[3]));
        }
    }
    return bytes;
}

int ExportTextureAsTga(IHostInterface& host, const std::string& source, const std::string& destination, int width,
                       int height)
{
    const std::unique_ptr<SRawImage> image = host.loadBitmap(source);
    if (!image) {
        host.message(k3mFormat("Can't load %s", source.c_str()));
        return 0;
    }
    // Encoded before the destination is created, so an unusable image returns without touching the
    // target.
    const std::string bytes = encodeTextureTarga(*image, width, height);
    if (bytes.empty()) {
        host.message(k3mFormat("Can't load %s", source.c_str()));
        return 0;
    }
    platform::PendingFile file;
    if (!file.create(destination)) {
        host.message(k3mFormat("Can't create %s", destination.c_str()));
        return 0;
    }
    file.write(bytes);
    if (!file.commit()) {
        host.message(k3mFormat("Error writing %s", destination.c_str()));
        return 0;
    }
    return 1;
}

std::vector<std::string> ExportSourceFiles(const std::vector<TextureRecord>& textures,
                                           const std::function<std::string(const std::string&)>& resolve)
{
    std::vector<std::string> files;
    for (const TextureRecord& texture : textures)
        for (const std::string* name : {&texture.diffuse, &texture.bump, &texture.opacityMap}) {
            if (name->empty()) continue;
            const std::vector<std::string> family = TextureSourceFiles(resolve ? resolve(*name) : *name);
            files.insert(files.end(), family.begin(), family.end());
        }
    return files;
}

void AssignTextureFiles(std::vector<TextureRecord>& textures, const std::string& folder,
                        const std::function<std::string(const std::string&)>& resolve, bool quantized)
{
    std::vector<STextureSource> sources;
    for (TextureRecord& texture : textures) {
        texture.sourcePath = resolve ? resolve(texture.diffuse) : texture.diffuse;
        sources.push_back({texture.diffuse, texture.sourcePath});
    }
    const std::vector<std::string> names =
        ChooseTextureCopyNames(sources, folder, ExportSourceFiles(textures, resolve), quantized);
    for (size_t i = 0; i < textures.size(); ++i) textures[i].tgaPath = names[i];
}

std::string DefaultPalquantProgram()
{
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        const fs::path beside = self.parent_path() / "palquant";
        if (::access(beside.c_str(), X_OK) == 0) return beside.string();
    }
    // A name without a slash is what makes posix_spawnp search PATH.
    return "palquant";
}

EPalquantJob RunPalquantJob(const std::string& program, const std::string& tgaPath,
                            const std::vector<std::string>& keep,
                            const std::function<void(const std::string&)>& message)
{
    const std::string raw = palquantOutputPath(tgaPath, "raw"), act = palquantOutputPath(tgaPath, "act");
    // A source of the export (a RAW, its palette or opacity) is never
    // replaced by a quantized copy.
    for (const std::string& file : keep) {
        if (!SameFileIgnoringCase(raw, file) && !SameFileIgnoringCase(act, file)) continue;
        message(k3mFormat("palquant was not run on %s: its results would replace %s", tgaPath.c_str(), file.c_str()));
        return EPalquantJob::Failed;
    }
    // An argument list, never a command line: a texture name may hold any
    // character a shell would act on.
    std::string name = "palquant", argument = tgaPath;
    // argv takes pointers to modifiable chars, hence the local strings, which must outlive the
    // spawn call.
    char* argv[] = {name.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int started = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    // posix_spawnp returns the error number itself rather than setting errno.
    if (started != 0) {
        message(k3mFormat("Can't run palquant: %s", std::strerror(started)));
        return EPalquantJob::NotStarted;
    }
    int status = 0;
    pid_t done;
    // A signal handled in this process can interrupt the wait; repeating it keeps the child from
    // being left unreaped.
    do {
        done = ::waitpid(pid, &status, 0);
    } while (done < 0 && errno == EINTR);
    // -1 when the wait itself failed, the exit status after a normal end, else 128 plus the
    // signal, such as 137 for signal 9.
    const int code = done != pid ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::error_code error;
    // A zero exit isn't enough: both results must be there as regular files, so the message can
    // report exit 0 when one is absent.
    if (code != 0 || !fs::is_regular_file(raw, error) || !fs::is_regular_file(act, error)) {
        message(k3mFormat("palquant failed on %s (exit %d)", tgaPath.c_str(), code));
        return EPalquantJob::Failed;
    }
    return EPalquantJob::Done;
}

bool ExportTextures(K3mExporter& exporter, IHostInterface& host, const STextureExportSettings& settings)
{
    const std::vector<TextureRecord>& textures = exporter.textures();
    host.progressStart("Exporting textures");
    const int n = static_cast<int>(textures.size());
    const int side = exporter.options.scaleTo256 ? kScaledSide : -1;
    std::set<std::string> written;
    // Points into the exporter's vector, which must not grow or shrink until the palquant loop is
    // done.
    std::vector<const TextureRecord*> jobs;
    for (int i = 0; i < n; ++i) {
        // With three textures this reports 0, 33 and 66. With none the loop is skipped, so n is
        // never 0 in the division.
        host.progressUpdate(i * 100 / n);
        if (host.cancelled()) return false;
        const TextureRecord& texture = textures[static_cast<size_t>(i)];
        // Textures differing only in their material share one copy.
        if (!written.insert(texture.tgaPath).second) continue;
        if (!ExportTextureAsTga(host, texture.sourcePath, texture.tgaPath, side, side)) {
            host.message(k3mFormat("Error saving %s to %s", texture.sourcePath.c_str(), texture.tgaPath.c_str()));
            return false;
        }
        jobs.push_back(&texture);
    }
    if (!exporter.options.runPalquant || jobs.empty()) return true;
    host.progressStart("Running PALQUANT");
    const std::string program =
        settings.palquantProgram.empty() ? DefaultPalquantProgram() : settings.palquantProgram;
    auto message = [&host](const std::string& text) { host.message(text); };
    const std::vector<std::string> keep =
        ExportSourceFiles(textures, [&exporter](const std::string& name) { return exporter.textureFile(name); });
    for (const TextureRecord* texture : jobs) {
        const EPalquantJob job = RunPalquantJob(program, texture->tgaPath, keep, message);
        if (job != EPalquantJob::Done) exporter.texturesIncomplete = true;
        // The same program would be tried for the next TGA, so a failed start ends the run, while
        // any other failure lets the remaining jobs go on.
        if (job == EPalquantJob::NotStarted) break;
    }
    // palquant's results are extras: the K3M stands whatever they did.
    return true;
}

void installTextureExport(K3mExporter& exporter, STextureExportSettings settings)
{
    // The lambda owns its settings, so the caller's need not live on, and it gets the exporter as
    // an argument instead of capturing a reference to it.
    exporter.textureExport = [settings = std::move(settings)](K3mExporter& self, IHostInterface& host) {
        return ExportTextures(self, host, settings);
    };
}

}  // namespace modeller
