/*
 * Renders each demo picture into an RGBA image, encodes it with the image library's BMP writer
 * into a memory block sized in advance, and writes the bytes to DIRECTORY/<name>.bmp. runCommand
 * stops at the first picture that fails and returns 1; files written before that remain.
 */
#include "tools/demoimage/demoimage_command.h"

#include "tools/file_output.h"

#include "base/dbtl/ddata.h"
#include "base/dbtl/rcptr.h"
#include "image/dbtl/dimage.h"
#include "image/load/dimg_bitmap.h"

#include <filesystem>

namespace demoimage {

namespace {

constexpr uint32_t kBitmapHeaders = kDimgBitmapFileHeaderSize + kDimgBitmapInfoHeaderSize;

// Rows of 24-bit pixels padded to four bytes, as the writer stores them.
uint64_t bitmapSize(const Picture& picture)
{
    // Each row is 3 bytes per pixel rounded up to a multiple of 4: a width of 16 gives 48, and a
    // width of 5 gives 15, rounded up to 16.
    const uint64_t row = (uint64_t{picture.width} * 3 + 3) / 4 * 4;
    return kBitmapHeaders + row * picture.height;
}

} // namespace

std::string encodeBitmap(const Picture& picture)
{
    dbtl::DImage image;
    if (!image.Create(picture.width, picture.height, DIMG_RGBA8888))
        return {};
    for (uint32_t y = 0; y < picture.height; ++y) {
        for (uint32_t x = 0; x < picture.width; ++x) {
            const Rgb colour = picture.texel(x, y);
            uint8_t* pixel = image.GetPixelPtr(static_cast<int32_t>(x), static_cast<int32_t>(y));
            pixel[0] = colour.r;
            pixel[1] = colour.g;
            pixel[2] = colour.b;
            // Every texel is opaque; the pictures carry no alpha of their own.
            pixel[3] = 255;
        }
    }
    const uint64_t size = bitmapSize(picture);
    dbtl::rcptr<unsigned char> block;
    block.Alloc(size);
    dbtl::DData stream;
    // The block is exactly the predicted size, and a write that does not end at that position
    // counts as failure. A mismatch between bitmapSize and the writer's layout therefore yields an
    // empty result rather than mis-sized bytes.
    if (!stream.OpenMemory(picture.name, block, static_cast<int64_t>(size), dbtl::DData::kRead | dbtl::DData::kWrite)
        || !DimgWriteBitmap(stream, image) || stream.Tell() != static_cast<int64_t>(size))
        return {};
    stream.Close();
    return std::string(reinterpret_cast<const char*>(block.Get()), size);
}

int runCommand(const std::vector<std::string>& arguments, std::ostream& err)
{
    if (arguments.size() != 1) {
        err << "usage: demoimage DIRECTORY\n";
        return 2;
    }
    const std::filesystem::path directory = arguments[0];
    for (const Picture& picture : pictures()) {
        const std::filesystem::path path = directory / (std::string(picture.name) + ".bmp");
        std::error_code failed;
        // Directories that already exist are not an error; only a reported error code stops the
        // run.
        std::filesystem::create_directories(path.parent_path(), failed);
        if (failed) {
            err << "demoimage: cannot make " << path.parent_path().string() << ": " << failed.message() << "\n";
            return 1;
        }
        const std::string bytes = encodeBitmap(picture);
        if (bytes.empty()) {
            err << "demoimage: cannot encode " << picture.name << "\n";
            return 1;
        }
        std::string error;
        if (!tools::WriteFileAtomically(path.string(), bytes, error)) {
            err << "demoimage: " << error << "\n";
            return 1;
        }
    }
    return 0;
}

} // namespace demoimage
