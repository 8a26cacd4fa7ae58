/*
 * Produces PNG and DCI bytes for reader tests. WritePng gives libpng one row pointer per row.
 * Encode, the only frame that uses setjmp, then writes the header, palette, transparency and rows
 * into a string. Any libpng failure comes back as a runtime_error. PackSamples builds packed rows,
 * InsertChunk splices in a hand-built chunk after IHDR, optionally with a wrong CRC, and ToDci
 * swaps the signature and can XOR-scramble the rest.
 */
#include "png_fixture.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <stdexcept>

namespace {

void Append(png_structp png, png_bytep data, png_size_t length)
{
    // The io pointer is the output string passed to png_set_write_fn.
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// Output goes to memory, so there is nothing to flush.
void Flush(png_structp) {}

// The libpng frame: nothing with a destructor lives here.
bool Encode(png_structp png, png_infop info, const PngPicture& picture, std::string* out,
            std::vector<png_bytep>* rowPointers)
{
    // A libpng error jumps back here, which makes Encode return false.
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_write_fn(png, out, Append, Flush);
    png_set_IHDR(png, info, picture.width, picture.height, picture.bitDepth, picture.colourType,
                 picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!picture.palette.empty()) {
        // Three bytes per entry, so a partial triple at the end is dropped.
        png_set_PLTE(png, info, reinterpret_cast<png_const_colorp>(picture.palette.data()),
                     static_cast<int>(picture.palette.size() / 3));
    }
    if (!picture.paletteAlpha.empty()) {
        png_set_tRNS(png, info, picture.paletteAlpha.data(), static_cast<int>(picture.paletteAlpha.size()), nullptr);
    }
    if (picture.transparentGrey) {
        png_color_16 value{};
        value.gray = *picture.transparentGrey;
        // A tRNS with only a grey value marks that grey level as transparent.
        png_set_tRNS(png, info, nullptr, 0, &value);
    }
    png_set_rows(png, info, rowPointers->data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

std::string Chunk(const std::string& type, const std::string& data, std::uint32_t crcDelta)
{
    const std::string body = type + data;
    const std::uint32_t crc =
        static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())) + crcDelta;
    std::string chunk;
    // The data length is written big-endian in four bytes.
    for (std::uint32_t value : {static_cast<std::uint32_t>(data.size())}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            chunk.push_back(static_cast<char>(value >> shift));
        }
    }
    chunk += body;
    for (int shift = 24; shift >= 0; shift -= 8) {
        chunk.push_back(static_cast<char>(crc >> shift));
    }
    return chunk;
}

} // namespace

std::string WritePng(const PngPicture& picture)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Every row has the same size, so row bytes are the total divided by the height.
    const std::size_t rowBytes = picture.rows.size() / picture.height;
    std::vector<png_bytep> rowPointers;
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        rowPointers.push_back(const_cast<png_bytep>(picture.rows.data() + y * rowBytes));
    }
    std::string out;
    const bool written = Encode(png, info, picture, &out, &rowPointers);
    // libpng's structures are freed before any throw, so a failed write does not leak them.
    png_destroy_write_struct(&png, &info);
    if (!written) {
        throw std::runtime_error("libpng could not write the fixture");
    }
    return out;
}

std::vector<std::uint8_t> PackSamples(const std::vector<std::uint16_t>& samples, int bitDepth)
{
    std::vector<std::uint8_t> bytes;
    if (bitDepth == 16) {
        for (std::uint16_t sample : samples) {
            bytes.push_back(static_cast<std::uint8_t>(sample >> 8));
            bytes.push_back(static_cast<std::uint8_t>(sample));
        }
        return bytes;
    }
    // Samples pack most significant first. At depth 2, {3, 1, 2} fill one byte from the top: 0xC0
    // | 0x10 | 0x08 = 0xD8.
    bytes.assign((samples.size() * bitDepth + 7) / 8, 0);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const std::size_t bit = i * bitDepth;
        bytes[bit / 8] |= static_cast<std::uint8_t>(samples[i] << (8 - bitDepth - bit % 8));
    }
    return bytes;
}

std::string InsertChunk(const std::string& png, const std::string& type, const std::string& data,
                        std::uint32_t crcDelta)
{
    // 8 signature bytes, then IHDR: 4 length, 4 type, 13 data and 4 CRC bytes.
    constexpr std::size_t kAfterHeader = 8 + 25;
    return png.substr(0, kAfterHeader) + Chunk(type, data, crcDelta) + png.substr(kAfterHeader);
}

std::string ToDci(const std::string& png, bool scrambled)
{
    // The plain and scrambled forms use different signature bytes.
    std::string dci = scrambled ? std::string("DCI\xCC\xBB\xAA\x99\x88", 8) : std::string("DCI\x88\x99\xAA\xBB\xCC", 8);
    dci += png.substr(8);
    if (scrambled) {
        // Offsets count from the start of the file, so byte 8 is XORed with 8 and byte 256 with 0;
        // the signature itself is not changed.
        for (std::size_t i = 8; i < dci.size(); ++i) {
            dci[i] = static_cast<char>(dci[i] ^ static_cast<char>(i & 0xFF));
        }
    }
    return dci;
}
