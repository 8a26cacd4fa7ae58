#pragma once

#include "base/kov/kovresult.h"

// Result codes of the framework's Windows layer (window, input, sockets,
// launcher, video): 1 for success, otherwise a code with the top bit set.
inline constexpr KOVRA_RESULT KOV_MSW_OK = KOV_OK;
inline constexpr KOVRA_RESULT KOV_MSW_NOT_YET = static_cast<KOVRA_RESULT>(0x80000001u);
inline constexpr KOVRA_RESULT KOV_MSW_BAD_ARGUMENT = static_cast<KOVRA_RESULT>(0x80000002u);
inline constexpr KOVRA_RESULT KOV_MSW_NOT_MADE = static_cast<KOVRA_RESULT>(0x80000004u);
inline constexpr KOVRA_RESULT KOV_MSW_UNSUPPORTED = static_cast<KOVRA_RESULT>(0x80000006u);
inline constexpr KOVRA_RESULT KOV_MSW_NOT_FINISHED = static_cast<KOVRA_RESULT>(0x80000009u);
inline constexpr KOVRA_RESULT KOV_MSW_CLOSED = static_cast<KOVRA_RESULT>(0x8000000bu);
