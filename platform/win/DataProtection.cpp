/*
 * Encrypts text with ChaCha20-Poly1305 under a key file and writes the result as printable text,
 * or reverses this. ProtectData joins prefix, nonce, ciphertext and tag in that order, and
 * UnprotectData cuts the same layout apart and hands out the text only after the tag matches. Both
 * get the key from UserKey, but only protecting may create it.
 */
#include "platform/win/DataProtection.h"

#include <nettle/chacha-poly1305.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <mutex>
#include <optional>

#include "platform/crypto/Random.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Registry.h"

namespace win {
namespace {

constexpr char kPrefix[] = "DP1:";
constexpr size_t kPrefixLen = sizeof kPrefix - 1;

std::string KeyFile() { return ExtractFilePath(RegistryStoreFile()) + "userkey"; }

bool RandomBytes(uint8_t* out, size_t n) {
  try {
    crypto::RandomBytes(out, n);
    return true;
  } catch (const EOSError&) {
    return false;
  }
}

// The key file as it stands: a regular file of the user's, owner-only,
// of the key's size. Anything else is never used nor replaced.
enum class KeyState { Missing, Usable, Unusable };

KeyState ReadKey(const std::string& native, std::string& key) {
  const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  // Only ENOENT lets a new key be made. A symbolic link, which O_NOFOLLOW refuses, counts as
  // Unusable.
  if (fd < 0) return errno == ENOENT ? KeyState::Missing : KeyState::Unusable;
  struct stat st;
  // One byte more than a key, so that an oversized file shows: 33 bytes read is not 32, and the
  // file is turned down.
  key.assign(CHACHA_POLY1305_KEY_SIZE + 1, '\0');
  const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() &&
                  (st.st_mode & 077) == 0 && ::read(fd, key.data(), key.size()) == CHACHA_POLY1305_KEY_SIZE;
  ::close(fd);
  key.resize(CHACHA_POLY1305_KEY_SIZE);
  return ok ? KeyState::Usable : KeyState::Unusable;
}

// The user's key, made on first use. A new key is linked into place only
// where none exists, so one already in use is never replaced, also when
// two programs make one at the same moment.
std::optional<std::string> UserKey(bool create) {
  // Threads of one process share the pid and so the temporary name below; the lock keeps them
  // apart.
  static std::mutex guard;
  std::lock_guard<std::mutex> lock(guard);
  const std::string native = NativePath(KeyFile());
  std::string key;
  const KeyState state = ReadKey(native, key);
  if (state == KeyState::Usable) return key;
  if (state == KeyState::Unusable || !create) return std::nullopt;

  if (!ForceDirectories(ExtractFileDir(KeyFile()))) return std::nullopt;
  ::chmod(native.substr(0, native.rfind('/')).c_str(), 0700);
  key.assign(CHACHA_POLY1305_KEY_SIZE, '\0');
  if (!RandomBytes(reinterpret_cast<uint8_t*>(key.data()), key.size())) return std::nullopt;
  const std::string temp = native + ".new" + std::to_string(::getpid());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return std::nullopt;
  // The key is complete and synced before it gets its final name, so no reader finds half a key
  // there. fchmod sets the exact mode whatever the umask.
  const bool written = ::fchmod(fd, 0600) == 0 && ::write(fd, key.data(), key.size()) == CHACHA_POLY1305_KEY_SIZE &&
                       ::fsync(fd) == 0;
  ::close(fd);
  // link fails when the name already exists, where rename would overwrite the other program's key.
  const bool linked = written && ::link(temp.c_str(), native.c_str()) == 0;
  ::unlink(temp.c_str());
  if (linked) return key;
  // Another program was first: its key is the one.
  return ReadKey(native, key) == KeyState::Usable ? std::optional<std::string>(key) : std::nullopt;
}

std::string Hex(const uint8_t* data, size_t n) {
  static const char digits[] = "0123456789ABCDEF";
  std::string s;
  s.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    s += digits[data[i] >> 4];
    s += digits[data[i] & 15];
  }
  return s;
}

// Accepts only what Hex writes: an odd length or a lower-case digit fails. "3F" gives 3 * 16 + 15
// = 63. On failure out may hold the bytes decoded so far.
bool Unhex(const std::string& s, std::string& out) {
  if (s.size() % 2) return false;
  out.clear();
  for (size_t i = 0; i < s.size(); i += 2) {
    int hi = -1, lo = -1;
    for (int k = 0; k < 2; ++k) {
      const char c = s[i + k];
      const int v = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (v < 0) return false;
      (k == 0 ? hi : lo) = v;
    }
    out += static_cast<char>(hi * 16 + lo);
  }
  return true;
}

}  // namespace

std::string ProtectData(const std::string& plain) {
  const std::optional<std::string> key = UserKey(true);
  if (!key) return "";
  uint8_t nonce[CHACHA_POLY1305_NONCE_SIZE];
  // A nonce must not repeat under the same key, so each call draws a new one, and equal texts give
  // different results.
  if (!RandomBytes(nonce, sizeof nonce)) return "";
  chacha_poly1305_ctx ctx;
  chacha_poly1305_set_key(&ctx, reinterpret_cast<const uint8_t*>(key->data()));
  chacha_poly1305_set_nonce(&ctx, nonce);
  // The tag follows the ciphertext: 5 bytes of text make 5 + 16 = 21 here, and with the 12-byte
  // nonce 33 bytes, or 66 digits after the prefix.
  std::string sealed(plain.size() + CHACHA_POLY1305_DIGEST_SIZE, '\0');
  uint8_t* out = reinterpret_cast<uint8_t*>(sealed.data());
  chacha_poly1305_encrypt(&ctx, plain.size(), out, reinterpret_cast<const uint8_t*>(plain.data()));
  chacha_poly1305_digest(&ctx, CHACHA_POLY1305_DIGEST_SIZE, out + plain.size());
  return kPrefix + Hex(nonce, sizeof nonce) + Hex(out, sealed.size());
}

bool UnprotectData(const std::string& stored, std::string& plain) {
  if (stored.compare(0, kPrefixLen, kPrefix) != 0) return false;
  std::string bytes;
  if (!Unhex(stored.substr(kPrefixLen), bytes)) return false;
  // Keeps the unsigned subtraction below from wrapping. Exactly 12 + 16 = 28 bytes is valid and
  // stands for an empty text.
  if (bytes.size() < CHACHA_POLY1305_NONCE_SIZE + CHACHA_POLY1305_DIGEST_SIZE) return false;
  const std::optional<std::string> key = UserKey(false);
  if (!key) return false;
  const size_t textLen = bytes.size() - CHACHA_POLY1305_NONCE_SIZE - CHACHA_POLY1305_DIGEST_SIZE;
  const uint8_t* nonce = reinterpret_cast<const uint8_t*>(bytes.data());
  const uint8_t* cipher = nonce + CHACHA_POLY1305_NONCE_SIZE;
  chacha_poly1305_ctx ctx;
  chacha_poly1305_set_key(&ctx, reinterpret_cast<const uint8_t*>(key->data()));
  chacha_poly1305_set_nonce(&ctx, nonce);
  // The tag can be computed only after all ciphertext has gone through decrypt, so the text waits
  // here and plain stays unchanged on failure.
  std::string text(textLen, '\0');
  chacha_poly1305_decrypt(&ctx, textLen, reinterpret_cast<uint8_t*>(text.data()), cipher);
  uint8_t digest[CHACHA_POLY1305_DIGEST_SIZE];
  chacha_poly1305_digest(&ctx, sizeof digest, digest);
  // Constant-time comparison of the tag.
  uint8_t diff = 0;
  for (size_t i = 0; i < sizeof digest; ++i) diff |= digest[i] ^ cipher[textLen + i];
  if (diff != 0) return false;
  plain = text;
  return true;
}

}  // namespace win
