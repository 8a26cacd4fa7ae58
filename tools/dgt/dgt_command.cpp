/*
 * Implements the dgt command. `make` parses its options, loads the picture with LoadDgtPicture,
 * has BuildDgt produce the texture data file in memory, and writes it atomically. `info` reads a
 * file through the engine's own l3dGetTextureData, checks the compressed member's length against
 * its levels, and prints the result. Engine failures arrive as LExceptGame, and an EngineMessages
 * object kept alive across those calls supplies the text through Last(). Unknown commands or
 * malformed options print the usage and return 2.
 */
#include "tools/dgt/dgt_command.h"

#include "base/dbtl/ddata.h"
#include "base/lerr/lexcept_game.h"
#include "base/text/convert.h"
#include "render/device/l3dtexture_data.h"
#include "tools/dgt/dgt_picture.h"
#include "tools/dgt/dgt_writer.h"
#include "tools/dgt/engine_messages.h"
#include "tools/file_output.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace tools {

namespace {

constexpr char kDgtUsage[] = "usage: dgt make IMAGE OUT [--alpha|--no-alpha] [--size N]\n"
                          "       dgt info FILE\n";

struct MakeOptions {
    std::string image;
    std::string output;
    std::optional<bool> alpha;
    std::optional<std::uint32_t> size;
};

bool ParseMake(const std::vector<std::string>& arguments, MakeOptions& options)
{
    if (arguments.size() < 3)
        return false;
    options.image = arguments[1];
    options.output = arguments[2];
    for (std::size_t i = 3; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (option == "--alpha" || option == "--no-alpha") {
            // Each option may appear at most once; a second --alpha/--no-alpha, or a second
            // --size, makes the whole command bad usage.
            if (options.alpha)
                return false;
            options.alpha = option == "--alpha";
        } else if (option == "--size" && i + 1 < arguments.size() && !options.size) {
            const std::string& value = arguments[++i];
            std::uint32_t size = 0;
            // Only digits within 32 bits with nothing left over are accepted, so "12x" or "-4" is
            // refused; whether the value is a multiple of 4 is left to BuildDgt.
            const auto [end, problem] = std::from_chars(value.data(), value.data() + value.size(), size);
            if (problem != std::errc() || end != value.data() + value.size())
                return false;
            options.size = size;
        } else {
            return false;
        }
    }
    return true;
}

int Make(const MakeOptions& options, std::ostream& err)
{
    const EngineMessages messages;
    std::string error;
    std::string file;
    try {
        dbtl::DImageHolder picture;
        bool translucent = false;
        if (!LoadDgtPicture(options.image, picture, translucent, error)) {
            err << "dgt: " << error << "\n";
            return 1;
        }
        // The engine makes DXT textures only of whole blocks.
        const std::uint32_t larger = std::max(picture.GetWidth(), picture.GetHeight());
        // By default the larger side is rounded up to a multiple of 4: a 30 x 17 picture gives 32.
        const std::uint32_t size = options.size.value_or((larger + 3) / 4 * 4);
        // Without --alpha or --no-alpha, the tag follows whether the picture has any translucency.
        if (!BuildDgt(picture, size, options.alpha.value_or(translucent), file, error)) {
            err << "dgt: " << options.image << ": " << error << "\n";
            return 1;
        }
    } catch (const LExceptGame&) {
        err << "dgt: " << messages.Last() << "\n";
        return 1;
    }
    if (!WriteFileAtomically(options.output, file, error)) {
        err << "dgt: " << error << "\n";
        return 1;
    }
    return 0;
}

int Info(const std::string& path, std::ostream& out, std::ostream& err)
{
    dbtl::DData file;
    if (!file.Open(text::utf8ToSjis(path).c_str(), dbtl::DData::kRead)) {
        err << "dgt: cannot open " << path << "\n";
        return 1;
    }
    const EngineMessages messages;
    dbtl::DData compress;
    dbtl::DData raw;
    std::uint32_t size = 0;
    bool alpha = false;
    try {
        // The call with true fills `compress` and decides whether the file is texture data at all;
        // the call with false then fills `raw`, used here only for its size.
        if (!l3dGetTextureData(file, compress, size, alpha, true)) {
            err << "dgt: " << path << " is not a texture data file\n";
            return 1;
        }
        l3dGetTextureData(file, raw, size, alpha, false);
    } catch (const LExceptGame&) {
        err << "dgt: " << messages.Last() << "\n";
        return 1;
    }

    std::uint64_t needed = 0;
    std::string sides;
    const std::uint32_t levels = l3dDxtLevelCount(size);
    // Each level halves the side. Three levels of size 16, for example, are listed as "16 8 4",
    // and `needed` sums the DXT bytes of each.
    for (std::uint32_t i = 0; i < levels; ++i) {
        needed += l3dDxtLevelBytes(size >> i, size >> i, alpha);
        sides += (i ? " " : "") + std::to_string(size >> i);
    }
    const std::int64_t compressBytes = compress.GetSize();
    // A negative size, or fewer bytes than the levels need, is an error; surplus bytes are
    // accepted.
    if (compressBytes < 0 || static_cast<std::uint64_t>(compressBytes) < needed) {
        err << "dgt: " << path << ": \"compress\" holds " << compressBytes << " bytes; its " << levels
            << " levels need " << needed << "\n";
        return 1;
    }
    out << "tag " << (alpha ? L3D_TEXDATA_TAG_ALPHA : L3D_TEXDATA_TAG_COLOR) << "\n"
        << "size " << size << "\n"
        << "compress " << compressBytes << " (" << levels << " levels: " << sides << ")\n"
        << "raw " << raw.GetSize() << "\n";
    return 0;
}

} // namespace

int RunDgtCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    // A `make` with bad options does not return here but falls through to the usage text below.
    if (!arguments.empty() && arguments[0] == "make") {
        MakeOptions options;
        if (ParseMake(arguments, options))
            return Make(options, err);
    } else if (arguments.size() == 2 && arguments[0] == "info") {
        return Info(arguments[1], out, err);
    }
    err << kDgtUsage;
    return 2;
}

} // namespace tools
