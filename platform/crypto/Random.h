#pragma once
// Random bytes from the system's random source.
#include <cstddef>
#include <functional>

#include "platform/rtl/Exceptions.h"

namespace crypto {

// Fills out with count random bytes; raises EOSError when the source fails.
void RandomBytes(void* out, size_t count);

// Puts another source in the system's place (tests); an empty function
// brings the system's source back. Not to be swapped while other threads draw.
void SetRandomSource(std::function<void(void* out, size_t count)> source);

}  // namespace crypto
