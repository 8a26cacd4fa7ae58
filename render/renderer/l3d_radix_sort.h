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

// Frees the sort's arrays (l3dTerm calls it); the next sort grows them anew.
void l3dRadixSortTerm();
