// The keyboard picture of the status window: where each key label stands.
#pragma once

#include <cstddef>

struct KeyLabelPlace {
  int code;  // virtual-key code whose guide word the label shows
  int x;
  int y;
  int width;
};

constexpr int kKeyLabelHeight = 12;

// The labels row by row, left to right, for the codes of Tsumiki::kKeyLabelCodes; the frame
// creates them in exactly this order.
std::size_t keyLabelCount();
KeyLabelPlace keyLabelPlace(std::size_t index);
