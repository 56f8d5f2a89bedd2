#pragma once

#include <array>

// The DXCC award categories whose credit lists a download reads, in the order it reads them.
inline constexpr std::array<const char*, 17> AwardIds = {
    "DXCC-M",  "DXCC-CW", "DXCC-PH", "DXCC-RTTY", "DXCC-160", "DXCC-80",
    "DXCC-40", "DXCC-30", "DXCC-20", "DXCC-17",   "DXCC-15",  "DXCC-12",
    "DXCC-10", "DXCC-6",  "DXCC-2",  "DXCC-CHAL", "DXCC-SAT"};
