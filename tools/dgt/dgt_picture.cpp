/*
 * Loads the picture for a texture twice: once directly, with a PNG's alpha put back to the file's
 * own value, and once through the engine's texture loader, which may merge in a "<stem>_a" alpha
 * image. That loader reads from a pack, so ServedPictures registers a PictureDirectory override
 * for the length of the load. The override maps the stem to the picture file and any other name to
 * a file beside it. The merged image is used only when the loader reports an alpha image.
 */
#include "tools/dgt/dgt_picture.h"

#include "base/dbtl/ddata.h"
#include "base/pack/lfm.h"
#include "base/text/convert.h"
#include "image/dimg_kind.h"
#include "image/dimg_merge_alpha.h"
#include "image/load/dimg_load.h"
#include "image/load/dimg_png.h"
#include "image/texture/l3d_texture_image.h"

#include <filesystem>

namespace tools {

namespace {

namespace fs = std::filesystem;

// Serves the empty pack from the picture's directory, the bare stem naming
// the picture itself, so that the engine's loader finds the picture and the
// alpha image beside it exactly as it would in a pack.
class PictureDirectory : public LFmOverride {
public:
    PictureDirectory(const fs::path& picture, std::string stem)
        : picture_(picture), directory_(picture.parent_path()), stem_(std::move(stem))
    {
    }

    bool IsDataExist(const char* name) override
    {
        // The stem is answered without a disk check, because it stands for the picture whose full
        // path, extension included, is already known.
        return name == stem_ || fs::is_regular_file(DiskPath(name));
    }

    bool OpenData(const char* path, dbtl::DData& stream, unsigned mode) override
    {
        const fs::path disk = path == stem_ ? picture_ : DiskPath(path);
        stream.Close();
        // Names arrive in Shift JIS. DiskPath turns them into a UTF-8 path, which is converted
        // back to Shift JIS for the stream's Open.
        return stream.Open(text::utf8ToSjis(disk.string()).c_str(), mode);
    }

private:
    fs::path DiskPath(const char* name) const { return directory_ / text::sjisToUtf8(name); }

    fs::path picture_;
    fs::path directory_;
    std::string stem_;
};

// Registered for one load, taken away on every way out.
class ServedPictures {
public:
    explicit ServedPictures(const dbtl::rcptr<LFmOverride>& served) { lfmRegistOverride(served); }
    // Registering an empty pointer removes the override, so it is also removed when the load
    // throws.
    ~ServedPictures() { lfmRegistOverride({}); }
    ServedPictures(const ServedPictures&) = delete;
    ServedPictures& operator=(const ServedPictures&) = delete;
};

bool anyTranslucent(const dbtl::DImage& picture)
{
    // Only the two 8-bit four-channel layouts are scanned texel by texel; any other format answers
    // by whether its kind has alpha at all.
    if (picture.GetFormat() != DIMG_RGBA8888 && picture.GetFormat() != DIMG_BGRA8888)
        return DimgHasAlpha(picture.GetFormat());
    for (std::uint32_t y = 0; y < picture.GetHeight(); ++y) {
        for (std::uint32_t x = 0; x < picture.GetWidth(); ++x) {
            if (picture.GetPixelPtr(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y))[3] != 255)
                return true;
        }
    }
    return false;
}

} // namespace

bool LoadDgtPicture(const std::string& path, dbtl::DImageHolder& picture, bool& translucent, std::string& error)
{
    const fs::path file(path);
    if (!fs::is_regular_file(file)) {
        error = "no image file " + path;
        return false;
    }
    // The image library reads a PNG's alpha as 255 minus the file's; the
    // picture takes the file's own.
    dbtl::DImage own;
    dbtl::DData stream;
    if (!stream.Open(text::utf8ToSjis(path).c_str(), dbtl::DData::kRead)) {
        error = "cannot open the image " + path;
        return false;
    }
    if (DimgLoadPng(stream, own) == DimgRead::Done) {
        std::uint8_t* top = own.LockTop();
        DimgMergeAlphaFor(own.GetFormat())(own, own, top, top, own.GetWidth(), own.GetHeight());
    } else if (DimgLoad(stream, own) != DimgRead::Done) {
        error = "cannot read the image " + path;
        return false;
    }

    const std::string stem = text::utf8ToSjis(file.stem().string());
    dbtl::rcptr<LFmOverride> served;
    served.Create<PictureDirectory>(file, stem);
    const ServedPictures serving(served);
    const int pack = lfmRegistPack("");
    dbtl::DImage merged;
    bool hasAlphaImage = false;
    l3dLoadTextureImage(pack, merged, hasAlphaImage, stem.c_str());
    const dbtl::DImage& chosen = hasAlphaImage ? merged : own;
    picture.Attach(chosen.GetBlock(), chosen.GetWidth(), chosen.GetHeight(), chosen.GetPitch(), chosen.GetFormat());
    // An alpha image makes the result count as translucent even if every value in it is 255.
    translucent = hasAlphaImage || anyTranslucent(picture);
    return true;
}

} // namespace tools
