#pragma once

#include <cstdint>

// The order of `count` float keys, ascending: the index of the smallest key
// first. Null when `count` is 0 or `keys` is null. A radix sort of the keys'
// bit patterns, least significant byte first: input already in ascending
// order returns at once, and a byte that all keys share costs no pass; a
// few keys are sorted by insertion into the very same order.
// Equal keys keep their input order, except negative ones, which come out in
// reverse order; -0 sorts before +0. The array belongs to the sort and is
// overwritten by its next call. Main thread only.
std::uint32_t* l3dRadixSort(std::uint32_t count, const float* keys);

// Up to this many keys the sort goes by insertion.
constexpr std::uint32_t L3D_RADIX_FEW_KEYS = 32;

// The order l3dRadixSort gives `count` keys, 1 <= count <= L3D_RADIX_FEW_KEYS,
// written to the caller's `order`: for a hot caller with a few keys that
// keeps them on its own stack.
void l3dRadixSortFew(std::uint32_t count, const float* keys, std::uint32_t* order);

// Frees the sort's arrays (l3dTerm calls it); the next sort grows them anew.
void l3dRadixSortTerm();
