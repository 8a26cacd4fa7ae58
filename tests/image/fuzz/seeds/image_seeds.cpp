// Seeds of the image readers' fuzz targets, written into the directory given:
//   image_seeds bmp|png|jpeg|all DIRECTORY
// BMP files by the image library's writer and, for the depths and masks it
// does not write, by the tests' BMP builder; PNG (and the program's "DCI"
// form) written with libpng and JPEG with libjpeg, through the tests'
// fixture writers. Pictures are small, so that the fuzzer spends its time
// on the structure rather than on pixels.
#include "tests/image/bmp_bytes.h"
#include "tests/image/jpeg_fixture.h"
#include "tests/image/png_fixture.h"

#include "base/dbtl/ddata.h"
#include "image/dbtl/dimage.h"
#include "image/dimg_kind.h"
#include "image/load/dimg_bitmap.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using Seeds = std::map<std::string, std::string>;

// Each byte is i × step + i / 7, truncated to 8 bits. The i / 7 term breaks the plain arithmetic
// run, so step 3 gives 0, 3, 6, 9, 12, 15, 18, then 22.
std::vector<std::uint8_t> Gradient(std::uint32_t count, std::uint32_t step)
{
    std::vector<std::uint8_t> bytes(count);
    for (std::uint32_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * step + i / 7);
    return bytes;
}

// A 24-bit BMP of the image library's own writer, read back from a file.
std::string WrittenBitmap(const std::string& directory, std::uint32_t width, std::uint32_t height)
{
    // The bitmap is written to a temporary file in the output directory, then read back and
    // removed. Any failure returns an empty string, which main reports as a write failure.
    dbtl::DImage image;
    if (!image.Create(width, height, DIMG_RGBA8888))
        return {};
    std::uint8_t* top = image.GetTop();
    for (std::uint32_t y = 0; y < height; ++y) {
        // Each row uses its own step, 3 + y, so the rows differ.
        const std::vector<std::uint8_t> row = Gradient(width * 4, 3 + y);
        std::copy(row.begin(), row.end(), top + y * image.GetPitch());
    }
    const std::string path = directory + "/written.tmp";
    dbtl::DData out;
    if (!out.Open(path.c_str(), dbtl::DData::kWrite | dbtl::DData::kCreateAlways) || !DimgWriteBitmap(out, image))
        return {};
    out.Close();
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    return bytes;
}

void AddBmp(Seeds& seeds, const std::string& directory)
{
    seeds["written_3x2.bmp"] = WrittenBitmap(directory, 3, 2);
    seeds["written_9x5.bmp"] = WrittenBitmap(directory, 9, 5);
    std::string palette;
    // These are sixteen grey entries: i × 0x101010 puts i × 0x10 in each colour byte, for example
    // 0x202020 for i = 2.
    for (int i = 0; i < 16; ++i)
        palette += Le32(static_cast<std::uint32_t>(i * 0x101010));
    const std::string row4 = "\x01\x23\x45\x67";
    // Eight 4-bit pixels fill the 4-byte row exactly.
    seeds["palette4.bmp"] = Bmp().Width(8).Height(2).BitCount(4).ClrUsed(16).Between(palette).Rows(row4 + row4).Bytes();
    // The negative height makes this seed top-down, and its 3 index bytes per row are padded to 4.
    seeds["palette8_topdown.bmp"] =
        Bmp().Width(3).Height(-2).BitCount(8).ClrUsed(16).Between(palette).Rows(std::string("\x01\x02\x03\0\x04\x05\x06\0", 8)).Bytes();
    seeds["mono.bmp"] = Bmp().Width(5).Height(1).BitCount(1).ClrUsed(2).Between(Le32(0) + Le32(0xFFFFFF)).Rows(std::string("\xA8\0\0\0", 4)).Bytes();
    const std::string masks = Le32(0x00FF0000) + Le32(0x0000FF00) + Le32(0x000000FF);
    // Compression 3 places the three masks between the header and the pixels.
    seeds["bitfields32.bmp"] =
        Bmp().Width(2).BitCount(32).Compression(3).Between(masks).Rows(std::string("\x10\x20\x30\x40\x50\x60\x70\x80", 8)).Bytes();
    seeds["rgb16.bmp"] = Bmp().Width(2).BitCount(16).Rows(std::string("\x1F\x00\xE0\x03", 4)).Bytes();
}

void AddPng(Seeds& seeds)
{
    struct Kind {
        const char* name;
        int colourType;
        int bitDepth;
        int channels;
    };
    // These are the PNG colour types: 0 grey, 2 RGB, 3 palette, 4 grey with alpha and 6 RGBA. Each
    // kind is written both plain and interlaced, 16 files in all.
    const Kind kinds[] = {{"grey1", 0, 1, 1}, {"grey8", 0, 8, 1}, {"grey16", 0, 16, 1}, {"rgb8", 2, 8, 3},
        {"rgb16", 2, 16, 3}, {"palette4", 3, 4, 1}, {"greyalpha8", 4, 8, 2}, {"rgba8", 6, 8, 4}};
    for (const Kind& kind : kinds) {
        for (bool interlaced : {false, true}) {
            PngPicture picture;
            picture.width = 5;
            picture.height = 3;
            picture.colourType = kind.colourType;
            picture.bitDepth = kind.bitDepth;
            picture.interlaced = interlaced;
            // Samples wrap at 2^bitDepth, so a 1-bit grey row holds only 0 and 1.
            const int maximum = (1 << kind.bitDepth) - 1;
            for (std::uint32_t y = 0; y < picture.height; ++y) {
                std::vector<std::uint16_t> samples;
                for (std::uint32_t i = 0; i < picture.width * kind.channels; ++i)
                    samples.push_back(static_cast<std::uint16_t>((i * 37 + y * 11) % (maximum + 1)));
                const std::vector<std::uint8_t> row = PackSamples(samples, kind.bitDepth);
                picture.rows.insert(picture.rows.end(), row.begin(), row.end());
            }
            if (kind.colourType == 3) {
                // Sixteen palette entries cover every 4-bit index, each with one alpha value.
                picture.palette = Gradient(16 * 3, 5);
                picture.paletteAlpha = Gradient(16, 17);
            }
            // Only the 8-bit grey files carry a transparent grey.
            if (kind.colourType == 0 && kind.bitDepth == 8)
                picture.transparentGrey = 11;
            seeds[std::string(kind.name) + (interlaced ? "_interlaced" : "") + ".png"] = WritePng(picture);
        }
    }
    // Both DCI seeds are built from PNG seeds that the loop above has already stored. One uses the
    // second argument false and the other true.
    seeds["plain.dci"] = ToDci(seeds["rgb8.png"], false);
    seeds["scrambled.dci"] = ToDci(seeds["rgba8.png"], true);
}

void AddJpeg(Seeds& seeds)
{
    // Each sample count matches width × height × components.
    seeds["grey.jpg"] = WriteJpeg(9, 7, 1, Gradient(9 * 7, 5), 80, false);
    seeds["rgb.jpg"] = WriteJpeg(17, 9, 3, Gradient(17 * 9 * 3, 3), 75, false);
    seeds["progressive.jpg"] = WriteJpeg(16, 16, 3, Gradient(16 * 16 * 3, 7), 60, true);
    seeds["scan_per_component.jpg"] = WriteJpegScanPerComponent(8, 8, Gradient(8 * 8 * 3, 5), 70);
    // Scans repeated within the reader's bound, and beyond it.
    const std::string greyProgressive = WriteJpeg(16, 16, 1, Gradient(16 * 16, 9), 60, true);
    seeds["empty_scans.jpg"] = WithEmptyScans(greyProgressive, 20);
    seeds["empty_scans_beyond_bound.jpg"] = WithEmptyScans(greyProgressive, 300);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: image_seeds bmp|png|jpeg|all DIRECTORY\n");
        return 2;
    }
    const std::string kind = argv[1];
    const std::string directory = argv[2];
    Seeds seeds;
    if (kind == "bmp" || kind == "all")
        AddBmp(seeds, directory);
    if (kind == "png" || kind == "all")
        AddPng(seeds);
    if (kind == "jpeg" || kind == "all")
        AddJpeg(seeds);
    // An unknown kind produces no seeds and exits with 2, the same as a usage error.
    if (seeds.empty()) {
        std::fprintf(stderr, "image_seeds: unknown kind %s\n", argv[1]);
        return 2;
    }
    // Files are written in name order, which is the map's order. An empty seed counts as a
    // failure, since WrittenBitmap returns an empty string when it cannot write. The first failure
    // stops with 1 and leaves the earlier files in place.
    for (const auto& [name, bytes] : seeds) {
        std::ofstream out(directory + "/" + name, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (bytes.empty() || !out) {
            std::fprintf(stderr, "image_seeds: cannot write %s\n", name.c_str());
            return 1;
        }
    }
    return 0;
}
