/*
 * Writes packed 8-bit RGB or RGBA rows as a PNG into a string through libpng, with a write
 * callback that appends to that string. EncodePng checks that the buffer matches the dimensions,
 * builds the table of row pointers and creates the libpng structures. It then calls encode, where
 * a setjmp catches libpng's error jump. The structures are destroyed whether or not writing
 * succeeded, and a failure leaves the output empty.
 */
#include "tools/dgt/png_encoder.h"

#include <png.h>

#include <csetjmp>

namespace tools {

namespace {

void append(png_structp png, png_bytep data, png_size_t length)
{
    // The I/O pointer is the output string that encode registers with png_set_write_fn.
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// Bytes go straight into the string, so there is nothing to flush.
void flush(png_structp) {}

// libpng reports errors by jumping back here: nothing with a destructor
// lives in this frame.
bool encode(png_structp png, png_infop info, std::uint32_t width, std::uint32_t height, bool alpha,
            png_bytepp rows, std::string* out)
{
    // Nonzero only when libpng jumps back after an error during the calls below.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, out, append, flush);
    png_set_IHDR(png, info, width, height, 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png, info, rows);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

} // namespace

bool EncodePng(std::uint32_t width, std::uint32_t height, bool alpha, const std::vector<std::uint8_t>& rows,
               std::string& out, std::string& error)
{
    // Width 10 in RGBA gives 40 bytes per row, and the buffer must then be exactly 40 x height
    // bytes.
    const std::size_t rowBytes = std::size_t{width} * (alpha ? 4 : 3);
    if (width == 0 || height == 0 || rows.size() != rowBytes * height) {
        error = "no picture to write as PNG";
        return false;
    }
    std::vector<png_bytep> pointers(height);
    for (std::uint32_t y = 0; y < height; ++y)
        pointers[y] = const_cast<png_bytep>(rows.data() + y * rowBytes);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    out.clear();
    // Short-circuit evaluation skips encoding when either libpng structure could not be created.
    const bool written = info && encode(png, info, width, height, alpha, pointers.data(), &out);
    png_destroy_write_struct(&png, &info);
    if (!written) {
        out.clear();
        error = "libpng could not write the picture";
    }
    return written;
}

} // namespace tools
