#pragma once

#include <cerrno>
#include <cstdint>

// Result codes of the framework functions: 1 for success, otherwise a code
// with the top bit set (negative as a signed value).
using KOVRA_RESULT = int32_t;

inline constexpr KOVRA_RESULT KOV_OK = 1;
inline constexpr KOVRA_RESULT KOV_E_BUSY = static_cast<KOVRA_RESULT>(0x80000001u);
inline constexpr KOVRA_RESULT KOV_E_THREAD = static_cast<KOVRA_RESULT>(0x80000004u);
inline constexpr KOVRA_RESULT KOV_E_KEY = static_cast<KOVRA_RESULT>(0x80000005u);
inline constexpr KOVRA_RESULT KOV_E_NOT_FOUND = static_cast<KOVRA_RESULT>(0x80000006u);
inline constexpr KOVRA_RESULT KOV_E_NOT_WRITABLE = static_cast<KOVRA_RESULT>(0x80000008u);
inline constexpr KOVRA_RESULT KOV_E_IO = static_cast<KOVRA_RESULT>(0x8000000bu);
inline constexpr KOVRA_RESULT KOV_E_SHORT_WRITE = static_cast<KOVRA_RESULT>(0x8000000cu);
// A write the disk refused for want of room (ENOSPC, or the user's quota).
inline constexpr KOVRA_RESULT KOV_E_DISK_FULL = static_cast<KOVRA_RESULT>(0x8000000du);
// A write past the process's file-size limit (EFBIG).
inline constexpr KOVRA_RESULT KOV_E_FILE_TOO_LARGE = static_cast<KOVRA_RESULT>(0x8000000eu);
// A file to be written under a temporary name found every name it may take
// taken by things it must leave alone.
inline constexpr KOVRA_RESULT KOV_E_NAMES_TAKEN = static_cast<KOVRA_RESULT>(0x8000000fu);

// The result of a write to disk that failed with `error`: a full disk (or
// quota) and the file-size limit have results of their own, so that the
// reports say why; any other error gives `otherwise`.
inline KOVRA_RESULT kovWriteFailure(int error, KOVRA_RESULT otherwise)
{
    if (error == ENOSPC || error == EDQUOT)
        return KOV_E_DISK_FULL;
    if (error == EFBIG)
        return KOV_E_FILE_TOO_LARGE;
    return otherwise;
}

// Why an operation that failed with `result` failed, in the words every
// report of a file uses; empty where the result tells no more than that it
// failed.
inline const char16_t* kovResultReason(KOVRA_RESULT result)
{
    switch (result) {
    case KOV_E_DISK_FULL:
        return u"the disk is full";
    case KOV_E_FILE_TOO_LARGE:
        return u"the file is past the file-size limit";
    case KOV_E_NAMES_TAKEN:
        return u"every temporary name beside it is taken";
    default:
        return u"";
    }
}
