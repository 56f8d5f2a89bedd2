#pragma once

#include <cstddef>

// Asks the system to back the whole pages of [data, data + bytes) with huge pages where it can
// (Linux's transparent huge pages): for a large buffer about to be filled, one page fault for
// each 2 MB instead of 512 of them, and fewer TLB misses when it is used at random. Only a hint:
// the memory's contents stay as they are, and nothing happens where the system offers no such
// pages.
void AdviseHugePages(const void* data, std::size_t bytes);
