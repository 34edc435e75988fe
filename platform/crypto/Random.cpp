/*
 * Fills buffers from the kernel's getrandom, unless a replacement function is set, which then
 * serves the draws instead.
 */
#include "platform/crypto/Random.h"

#include <sys/random.h>

#include <cerrno>

namespace crypto {
namespace {

std::function<void(void*, size_t)>& Source() {
  static std::function<void(void*, size_t)> source;
  return source;
}

void SystemRandomBytes(void* out, size_t count) {
  auto* bytes = static_cast<unsigned char*>(out);
  while (count > 0) {
    // getrandom may deliver fewer bytes than asked for, so the loop advances by what came; a call
    // interrupted by a signal is simply repeated.
    const ssize_t got = ::getrandom(bytes, count, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      RaiseLastOSError(errno);
    }
    bytes += got;
    count -= static_cast<size_t>(got);
  }
}

}  // namespace

void RandomBytes(void* out, size_t count) {
  if (Source()) Source()(out, count);
  else SystemRandomBytes(out, count);
}

void SetRandomSource(std::function<void(void*, size_t)> source) { Source() = std::move(source); }

}  // namespace crypto
