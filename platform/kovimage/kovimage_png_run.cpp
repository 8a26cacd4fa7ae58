// Image module: one libpng run over a file (signature, header, step) and its read, error and warning callbacks.

#include "platform/kovimage/kovimage_png.h"

#include "base/kov/kovfile.h"
#include "base/kov/kovreport.h"
#include "platform/win/msw_result.h"

#include <csetjmp>
#include <cstring>

namespace {

constexpr size_t kSignatureBytes = 8;

bool readSignature(KOVRA_FILE* file)
{
    png_byte signature[kSignatureBytes];
    size_t got = 0;
    KOVRA_RESULT read;
    {
        KovFileLockGuard hold;
        read = kovFileRead(kSignatureBytes, signature, file, &got);
    }
    return read == KOV_OK && got == kSignatureBytes && png_sig_cmp(signature, 0, kSignatureBytes) == 0;
}

// The frame libpng may jump back to.
KOVRA_RESULT readHeaderAndStep(png_structp png, png_infop info, KOVRA_FILE* file, KOVRA_IMAGE_PNG_STEP step,
    void* argument)
{
    if (setjmp(png_jmpbuf(png)))
        return KOV_MSW_UNSUPPORTED;
    png_set_read_fn(png, file, _kovImagePngRead);
    png_set_sig_bytes(png, static_cast<int>(kSignatureBytes));
    png_read_info(png, info);
    return step(png, info, argument);
}

// libpng names the chunk a warning is about. An embedded colour profile that
// libpng finds wrong is dropped without changing the pixels; a damaged CRC
// of those chunks stays fatal, as every other warning.
bool isProfileWarning(png_const_charp message)
{
    if (!message)
        return false;
    const bool profile = std::strncmp(message, "iCCP: ", 6) == 0 || std::strncmp(message, "sRGB: ", 6) == 0;
    return profile && !std::strstr(message, "CRC");
}

} // namespace

KOVRA_RESULT _kovImagePngRun(KOVRA_FILE* file, KOVRA_IMAGE_PNG_STEP step, void* argument)
{
    if (!readSignature(file))
        return KOV_MSW_UNSUPPORTED;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, _kovImagePngError, _kovImagePngWarning);
    if (!png)
        return KOV_MSW_UNSUPPORTED;
    png_infop info = png_create_info_struct(png);
    const KOVRA_RESULT result = info ? readHeaderAndStep(png, info, file, step, argument) : KOV_MSW_UNSUPPORTED;
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return result;
}

void _kovImagePngRead(png_structp png, png_bytep data, size_t length)
{
    auto* file = static_cast<KOVRA_FILE*>(png_get_io_ptr(png));
    size_t got = 0;
    KOVRA_RESULT read;
    {
        KovFileLockGuard hold;
        read = kovFileRead(length, data, file, &got);
    }
    if (read != KOV_OK || got != length)
        png_error(png, "can't read data");
}

void _kovImagePngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void _kovImagePngWarning(png_structp png, png_const_charp message)
{
    if (!isProfileWarning(message))
        _kovImagePngError(png, message);
    try {
        kovReport(KOV_REPORT_MESSAGE, u"Message: [%s] libpng: %s", "_kovImagePngRun", message);
    } catch (...) {
        // The note is best effort; a failing log must not unwind through libpng.
    }
}
