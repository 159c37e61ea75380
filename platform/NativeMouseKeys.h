#pragma once
#include <cstdint>

// Mouse buttons and modifier keys at an event, one byte each.
struct NativeMouseKeys {
  uint8_t left = 0;
  uint8_t right = 0;
  uint8_t shift = 0;
  uint8_t control = 0;
  uint8_t alt = 0;
};
