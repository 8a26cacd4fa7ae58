#pragma once

#include "filter_oracle.h"
#include "guarded_image.h"

#include "image/dbtl/dimage.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <vector>

// Checks that hold alike for the filtered stretch transfer and the mipmap
// transfer, both called as (destination, dw, dh, source, sw, sh).
using ScaledBlit = void (*)(dbtl::DImage&, std::uint32_t, std::uint32_t, dbtl::DImage&, std::uint32_t,
                            std::uint32_t);
// The reference filter of one of them.
using ScaledReference = void (*)(const filter_oracle::Rect&, const filter_oracle::Rect&);

// The first width x height pixels of a snapshot of the image.
filter_oracle::Rect RectOf(int kind, std::vector<std::uint8_t>& bytes, const GuardedImage& image,
                           std::uint32_t width, std::uint32_t height);

// The transfer of whole random images against the reference, guards
// poisoned while it runs and compared afterwards.
void CheckAgainstReference(ScaledBlit blit, ScaledReference reference, int dstKind, int srcKind, std::uint32_t dw,
                           std::uint32_t dh, std::uint32_t sw, std::uint32_t sh, std::mt19937& random);

// CheckAgainstReference for every pair of kinds at each of the sizes
// (dw, dh, sw, sh), all images drawn from one generator seeded with `seed`.
void CheckEveryPairAgainstReference(ScaledBlit blit, ScaledReference reference,
                                    std::initializer_list<std::array<std::uint32_t, 4>> sizes, unsigned seed);

// Equal sizes convert every pixel of every pair of kinds as the plain
// transfer does.
void CheckEqualSizesConvertLikeThePlainTransfer(ScaledBlit blit, std::uint32_t width, std::uint32_t height);

// A top-down and a bottom-up image holding the same picture give the same
// picture, for each of the sizes (dw, dh, sw, sh).
void CheckBottomUpImagesShowTheSamePicture(ScaledBlit blit, std::uint32_t dstKind, std::uint32_t srcKind,
                                           std::initializer_list<std::array<std::uint32_t, 4>> sizes);

// A kind outside 0 to 7 on either side locks and writes nothing; valid kinds
// lock the destination, then the source, and unlock in the reverse order.
void CheckKindOutsideTheRangeLocksNothing(ScaledBlit blit);
