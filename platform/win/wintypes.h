#pragma once

#include <cstdint>

// The few Windows-shaped basic types that our stand-ins for Windows
// interfaces share: result codes, rectangles, GUIDs and handles. Values are
// those of the platform's public documentation.

using HRESULT = int32_t;

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);

// An opaque window handle. The window layer decides what it points at; the
// graphics layer only passes it through to its back end.
struct NativeWindow;
using HWND = NativeWindow*;

using HANDLE = void*;

struct RECT {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

struct POINT {
    int32_t x;
    int32_t y;
};

// Opaque; only ever passed as null.
struct RGNDATA;

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];

    friend bool operator==(const GUID&, const GUID&) = default;
};

// A 64-bit number seen as its two 32-bit halves (driver versions).
struct LARGE_INTEGER {
    uint32_t LowPart;
    int32_t HighPart;
};
