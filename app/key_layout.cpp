#include "app/key_layout.h"

namespace {

// Columns step by 61 pixels, 66 across the gap between the hands; each of the first four rows
// starts 5 pixels right of the one above.
const KeyLabelPlace kPlaces[] = {
    {0x31, 5, 3, 60},    {0x32, 66, 3, 60},   {0x33, 127, 3, 60},  {0x34, 188, 3, 60},
    {0x35, 249, 3, 60},  {0x36, 315, 3, 60},  {0x37, 376, 3, 60},  {0x38, 437, 3, 60},
    {0x39, 498, 3, 60},  {0x30, 559, 3, 60},

    {0x51, 10, 18, 60},  {0x57, 71, 18, 60},  {0x45, 132, 18, 60}, {0x52, 193, 18, 60},
    {0x54, 254, 18, 60}, {0x59, 320, 18, 60}, {0x55, 381, 18, 60}, {0x49, 442, 18, 60},
    {0x4F, 503, 18, 60}, {0x50, 564, 18, 60},

    {0x41, 15, 33, 60},  {0x53, 76, 33, 60},  {0x44, 137, 33, 60}, {0x46, 198, 33, 60},
    {0x47, 259, 33, 60}, {0x48, 325, 33, 60}, {0x4A, 386, 33, 60}, {0x4B, 447, 33, 60},
    {0x4C, 508, 33, 60}, {0xBB, 569, 33, 60},

    {0x5A, 20, 48, 60},  {0x58, 81, 48, 60},  {0x43, 142, 48, 60}, {0x56, 203, 48, 60},
    {0x42, 264, 48, 60}, {0x4E, 330, 48, 60}, {0x4D, 391, 48, 60}, {0xBC, 452, 48, 60},
    {0xBE, 513, 48, 60}, {0xBF, 574, 48, 60},

    {0x1D, 260, 63, 60}, {0x20, 321, 63, 80}, {0x1C, 402, 63, 60}, {0x0D, 463, 63, 60},
};

}  // namespace

const KeyLabelPlace* keyLabelPlaces() { return kPlaces; }

std::size_t keyLabelCount() { return sizeof kPlaces / sizeof kPlaces[0]; }
