/*
 * Models each pixel kind 0 to 7 in plain run-time code. Read widens a pixel to 8-bit RGBA, Write
 * narrows it back, and Convert combines the two into the four operations. Tests can then compute
 * expected bytes without relying on the converters under test. Two-byte kinds are little-endian
 * words, and kind 7 goes through the fixed-point Y, Cr and Cb helpers.
 */
#include "pixel_oracle.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace oracle {

namespace {

// Rounds index times coefficient to the nearest integer; for example, Table(1.402f, 10) gives 14.
int Table(float coefficient, int index) { return static_cast<int>(std::nearbyint(static_cast<float>(index) * coefficient)); }

// Keeps every derived channel within 0 to 255 before it is stored in a byte.
int Clamp(int v) { return std::clamp(v, 0, 255); }

int LoadWord(const std::uint8_t* p) { return p[0] | (p[1] << 8); }

void StoreWord(std::uint8_t* p, int w)
{
    p[0] = static_cast<std::uint8_t>(w & 0xFF);
    p[1] = static_cast<std::uint8_t>((w >> 8) & 0xFF);
}

// Arithmetic shift by 7 of a possibly negative sum.
int Shift7(int v) { return static_cast<int>(std::floor(v / 128.0)); }

int Y(int r, int g, int b) { return Clamp(Shift7(Table(38.272f, r) + Table(75.136f, g) + Table(14.592f, b))); }
int Cr(int r, int g, int b)
{
    return Clamp(Shift7(Table(64.0f, r) + Table(-53.59232f, g) + Table(-10.40768f, b)) + 128);
}
int Cb(int r, int g, int b)
{
    return Clamp(Shift7(Table(-21.59872f, r) + Table(-42.40128f, g) + Table(64.0f, b)) + 128);
}

} // namespace

int Bytes(int kind)
{
    // Indexed directly by kind, so kind must be 0 to 7.
    static const int bytes[8] = {4, 3, 4, 3, 2, 2, 2, 3};
    return bytes[kind];
}

bool HasAlpha(int kind) { return kind == 0 || kind == 2 || kind == 4 || kind == 5; }

Rgba Read(int kind, const std::uint8_t* p)
{
    // The word is loaded only for two-byte kinds; the other cases ignore w.
    const int w = Bytes(kind) == 2 ? LoadWord(p) : 0;
    switch (kind) {
    case 0: return {p[0], p[1], p[2], p[3]};
    case 1: return {p[0], p[1], p[2], 255};
    case 2: return {p[2], p[1], p[0], p[3]};
    case 3: return {p[2], p[1], p[0], 255};
    // 5-bit fields scale by 8, so 31 reads as 248. Bit 15 alone decides alpha, 255 or 0.
    case 4: return {((w >> 10) & 31) * 8, ((w >> 5) & 31) * 8, (w & 31) * 8, (w & 0x8000) ? 255 : 0};
    // 4-bit fields scale by 16, so nibble 15 reads as 240.
    case 5: return {((w >> 8) & 15) * 16, ((w >> 4) & 15) * 16, (w & 15) * 16, ((w >> 12) & 15) * 16};
    // Red sits at bit 11 and green at bit 6, so bit 5 is never read.
    case 6: return {((w >> 11) & 31) * 8, ((w >> 6) & 31) * 8, (w & 31) * 8, 255};
    default: {
        const int y = p[0];
        const int cr = p[1];
        const int cb = p[2];
        // Green mixes both chroma terms before the floor shift, while red and blue each use one
        // term.
        const int g = Shift7(Table(-91.40992f, cr - 128) + Table(-44.04992f, cb - 128));
        // Shift7 floors rather than truncating, so a sum of -1 becomes -1, not 0.
        return {Clamp(y + Table(1.402f, cr - 128)), Clamp(y + g), Clamp(y + Table(1.772f, cb - 128)), 255};
    }
    }
}

void Write(int kind, std::uint8_t* p, Rgba c)
{
    switch (kind) {
    case 0: p[0] = c.r; p[1] = c.g; p[2] = c.b; p[3] = c.a; break;
    case 1: p[0] = c.r; p[1] = c.g; p[2] = c.b; break;
    case 2: p[0] = c.b; p[1] = c.g; p[2] = c.r; p[3] = c.a; break;
    case 3: p[0] = c.b; p[1] = c.g; p[2] = c.r; break;
    // Each field keeps its top 5 bits, so 255 stores 31. An alpha of 128 or more sets bit 15.
    case 4: StoreWord(p, (c.a >= 128 ? 0x8000 : 0) | (c.r / 8) << 10 | (c.g / 8) << 5 | c.b / 8); break;
    case 5: StoreWord(p, (c.a / 16) << 12 | (c.r / 16) << 8 | (c.g / 16) << 4 | c.b / 16); break;
    case 6: StoreWord(p, (c.r / 8) << 11 | (c.g / 8) << 6 | c.b / 8); break;
    default:
        p[0] = static_cast<std::uint8_t>(Y(c.r, c.g, c.b));
        p[1] = static_cast<std::uint8_t>(Cr(c.r, c.g, c.b));
        p[2] = static_cast<std::uint8_t>(Cb(c.r, c.g, c.b));
        break;
    }
}

void Convert(Op op, int dstKind, int srcKind, std::uint8_t* d, const std::uint8_t* s, int alpha)
{
    // A destination without alpha has no alpha for Color to keep or SetAlpha to set, so both
    // reduce to a plain conversion.
    if (op != Op::Alpha && !HasAlpha(dstKind)) {
        op = Op::Blit;
    }
    const Rgba in = Read(srcKind, s);
    switch (op) {
    case Op::Blit:
        // Kind 7 is excluded, so even same-kind copies of it go through the Read and Write round
        // trip.
        if (dstKind == srcKind && dstKind != 7) {
            std::memcpy(d, s, Bytes(dstKind));
        } else if (dstKind == 5 && srcKind == 4) {
            // The listed exception: 5-bit fields cut to their top nibble, bit 15 left in place.
            const int w = LoadWord(s);
            StoreWord(d, (w & 0x8000) | (in.r / 16) << 8 | (in.g / 16) << 4 | in.b / 16);
        } else {
            Write(dstKind, d, in);
        }
        break;
    case Op::Color:
        // Takes the source colour but keeps the destination's current alpha.
        Write(dstKind, d, {in.r, in.g, in.b, Read(dstKind, d).a});
        break;
    case Op::Alpha:
        if (HasAlpha(dstKind)) {
            const Rgba old = Read(dstKind, d);
            // The new alpha is the source green; destinations without alpha are left untouched.
            Write(dstKind, d, {old.r, old.g, old.b, in.g});
        }
        break;
    case Op::SetAlpha:
        Write(dstKind, d, {in.r, in.g, in.b, alpha});
        break;
    }
}

} // namespace oracle
