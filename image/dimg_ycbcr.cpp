/*
 * Start-up hook that only reports success; the tables are compile-time constants.
 */
#include "image/dimg_ycbcr.h"

bool _DimgInitYCbCrTable() { return true; }
