#pragma once

#include "base/dbtl/ddata.h"

#include <cstdint>

// Texture data files ("dgt"): "DMF " containers holding a texture twice, as
// DXT1/DXT3 blocks for devices with compressed textures and as an ordinary
// image for the others, with an 8-byte "spec" member stored first: the tag,
// then the side of the square texture (u32, little-endian).

constexpr char L3D_TEXDATA_SPEC[] = "spec";
constexpr char L3D_TEXDATA_COMPRESS[] = "compress";
constexpr char L3D_TEXDATA_RAW[] = "raw";
// Colour only, DXT1 blocks; with alpha, DXT3 blocks.
constexpr char L3D_TEXDATA_TAG_COLOR[] = "DTCC";
constexpr char L3D_TEXDATA_TAG_ALPHA[] = "DTCA";
constexpr std::uint32_t L3D_TEXDATA_SPEC_BYTES = 8;

// The compressed member: level 0, then every halving of the side that stays
// at least 4 pixels. A level of w x h pixels is ceil(w / 4) x ceil(h / 4)
// blocks of 8 bytes (DXT1) or 16 bytes (DXT3), rows of blocks one after the
// other.
std::uint32_t l3dDxtLevelCount(std::uint32_t size);
std::uint32_t l3dDxtBlockBytes(bool alpha);
std::uint64_t l3dDxtRowBytes(std::uint32_t width, bool alpha);
std::uint64_t l3dDxtLevelBytes(std::uint32_t width, std::uint32_t height, bool alpha);
// The bytes of the first `levels` levels of a square texture of side `size`.
std::uint64_t l3dDxtChainBytes(std::uint32_t size, std::uint32_t levels, bool alpha);

// Recognises a texture data file on `source` and makes `destination` a
// window on its "compress" member (wantCompressed) or its "raw" member, with
// the side and the alpha flag from "spec". False when the source is not a
// "DMF " container (the caller reads it as an image); a container without
// a usable "spec" or without the wanted member is fatal.
bool l3dGetTextureData(dbtl::DData& source, dbtl::DData& destination, std::uint32_t& size, bool& alpha,
                       bool wantCompressed);
