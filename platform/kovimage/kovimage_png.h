#pragma once

#include "base/kov/kovresult.h"

#include <png.h>

struct KOVRA_FILE;

// One libpng run over a file: the signature, the header chunks, then a step.
// libpng reports errors by longjmp, so the step is a plain frame that holds
// nothing with a destructor; whatever it allocates it leaves in its argument
// for the caller to free.
using KOVRA_IMAGE_PNG_STEP = KOVRA_RESULT (*)(png_structp png, png_infop info, void* argument);

// The step's result, or KOV_MSW_UNSUPPORTED when the file is no PNG, cannot
// be read or libpng fails before or during the step.
KOVRA_RESULT _kovImagePngRun(KOVRA_FILE* file, KOVRA_IMAGE_PNG_STEP step, void* argument);

// libpng callbacks: reads under the file layer's lock (a short read is an
// error); errors and warnings end the run, except warnings about an
// embedded colour profile, which are logged.
void _kovImagePngRead(png_structp png, png_bytep data, size_t length);
[[noreturn]] void _kovImagePngError(png_structp png, png_const_charp message);
void _kovImagePngWarning(png_structp png, png_const_charp message);
