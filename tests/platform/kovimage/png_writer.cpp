/*
 * Encodes a PngPicture into an in-memory PNG with libpng, and splices extra chunks into such files
 * for tests. writePng checks the sample count, packs each row with packRow and hands the row
 * pointers to encode. encode runs libpng's writer with append as the output callback, writing into
 * a std::string. The libpng write structures are destroyed before any error is thrown. insertChunk
 * builds a chunk from length, type, data and zlib CRC, and places it just after IHDR.
 */
#include "png_writer.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <stdexcept>

namespace kovimage_test {

namespace {

// Grey and palette pictures fall to the default of one sample per pixel.
int channelsOf(int colourType)
{
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    default:
        return 1;
    }
}

std::vector<uint8_t> packRow(const uint16_t* samples, size_t count, int depth)
{
    // Row bytes round up: three 2-bit samples are 6 bits, one byte.
    std::vector<uint8_t> bytes((count * static_cast<size_t>(depth) + 7) / 8, 0);
    for (size_t i = 0; i < count; ++i) {
        if (depth == 16) {
            bytes[2 * i] = static_cast<uint8_t>(samples[i] >> 8);
            bytes[2 * i + 1] = static_cast<uint8_t>(samples[i]);
        } else {
            const size_t bit = i * static_cast<size_t>(depth);
            // Lower depths pack the first sample into the highest bits: at depth 2, samples 2 then
            // 1 give 2<<6 | 1<<4 = 0x90.
            bytes[bit / 8] |= static_cast<uint8_t>(samples[i] << (8 - depth - static_cast<int>(bit % 8)));
        }
    }
    return bytes;
}

void append(png_structp png, png_bytep data, size_t length)
{
    // libpng's write callback; the io pointer set by png_set_write_fn is the output string.
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void flush(png_structp) {}

// The frame libpng may jump back to: nothing with a destructor lives here.
bool encode(png_structp png, png_infop info, const PngPicture& picture, std::string* out, png_bytepp rows)
{
    // libpng longjmps here on a write error; encode then returns false and writePng throws.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, out, append, flush);
    png_set_IHDR(png, info, picture.width, picture.height, picture.bitDepth, picture.colourType,
        picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
        PNG_FILTER_TYPE_DEFAULT);
    if (!picture.palette.empty())
        png_set_PLTE(png, info, reinterpret_cast<png_const_colorp>(picture.palette.data()),
            static_cast<int>(picture.palette.size() / 3));
    if (!picture.paletteAlpha.empty())
        png_set_tRNS(png, info, picture.paletteAlpha.data(), static_cast<int>(picture.paletteAlpha.size()), nullptr);
    png_set_rows(png, info, rows);
    // The identity transform writes the rows as packed, read through the pointers set just before.
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

void putBigEndian(std::string& out, uint32_t value)
{
    // Most significant byte first, as PNG stores lengths and CRCs.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>(value >> shift));
}

} // namespace

std::string writePng(const PngPicture& picture)
{
    const size_t perRow = picture.width * static_cast<size_t>(channelsOf(picture.colourType));
    // For example, a 2×1 RGB picture needs 6 samples.
    if (picture.samples.size() != perRow * picture.height)
        throw std::invalid_argument("sample count does not match the picture");
    std::vector<std::vector<uint8_t>> packed;
    std::vector<png_bytep> rows;
    for (uint32_t y = 0; y < picture.height; ++y)
        packed.push_back(packRow(picture.samples.data() + y * perRow, perRow, picture.bitDepth));
    // Row pointers are taken only after every row is packed, and packed outlives the encode call
    // that reads them.
    for (auto& row : packed)
        rows.push_back(row.data());
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::string out;
    const bool written = encode(png, info, picture, &out, rows.data());
    // The structures are freed before the throw, so a failed write still releases them.
    png_destroy_write_struct(&png, &info);
    if (!written)
        throw std::runtime_error("libpng could not write the picture");
    return out;
}

std::string insertChunk(const std::string& png, const std::string& type, const std::string& data, bool badCrc)
{
    const std::string body = type + data;
    // The CRC covers type and data but not the length, as PNG requires; badCrc flips its lowest
    // bit.
    uint32_t crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size()));
    if (badCrc)
        crc ^= 1;
    std::string chunk;
    putBigEndian(chunk, static_cast<uint32_t>(data.size()));
    chunk += body;
    putBigEndian(chunk, crc);
    // 8-byte signature, then IHDR's 4-byte length, 4-byte type, 13 data bytes and 4-byte CRC: 33
    // bytes, so the new chunk follows IHDR directly.
    const size_t afterHeader = 8 + 8 + 13 + 4;
    return png.substr(0, afterHeader) + chunk + png.substr(afterHeader);
}

} // namespace kovimage_test
