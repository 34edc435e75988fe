// Twofish, SHA-512, Ed25519 and the random source against the published vectors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/crypto/Ed25519.h"
#include "platform/crypto/Random.h"
#include "platform/crypto/Sha512.h"
#include "platform/crypto/Twofish.h"

namespace {

using crypto::Twofish;

// Takes two digits a byte and drops an odd last one: "ABC" gives the single byte AB. A pair that
// does not start as a number makes std::stoi throw.
std::vector<uint8_t> FromHex(const std::string& hex) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

// Writes the high half of each byte first, so 0x57 becomes "57". Elements must be unsigned, as a
// negative one would index before the digits, and n must not exceed the length of bytes. The
// digits are upper case, so expected texts compared with the result must be too.
template <class Bytes>
std::string ToHex(const Bytes& bytes, size_t n) {
  static const char digits[] = "0123456789ABCDEF";
  std::string hex;
  for (size_t i = 0; i < n; ++i) {
    hex += digits[bytes[i] >> 4];
    hex += digits[bytes[i] & 15];
  }
  return hex;
}

// The cipher gets the key as a bare pointer, so its length goes unchecked here: callers pass 32
// bytes, or 64 hex digits, and whole 16-byte blocks of plain text.
std::string Encrypted(const std::vector<uint8_t>& key, const std::vector<uint8_t>& plain) {
  std::vector<uint8_t> out(plain.size());
  Twofish(key.data()).Encrypt(out.data(), plain.data(), plain.size());
  return ToHex(out, out.size());
}

TEST(TwofishTest, MeetsThePublishedVectorsFor256BitKeys) {
  struct Vector {
    const char *key, *plain, *cipher;
  };
  const Vector vectors[] = {
      {"0000000000000000000000000000000000000000000000000000000000000000", "00000000000000000000000000000000",
       "57FF739D4DC92C1BD7FC01700CC8216F"},
      {"0123456789ABCDEFFEDCBA987654321000112233445566778899AABBCCDDEEFF", "00000000000000000000000000000000",
       "37527BE0052334B89F0CFCCAE87CFA20"},
      // The last step of the 256-bit table below.
      {"248A7F3528B168ACFDD1386E3F51E30C2E2158BC3E5FC714C1EEECA0EA696D48", "431058F4DBC7F734DA4F02F04CC4F459",
       "37FE26FF1CF66175F5DDF4C33B97A205"},
  };
  for (const Vector& v : vectors) {
    SCOPED_TRACE(v.key);
    EXPECT_EQ(Encrypted(FromHex(v.key), FromHex(v.plain)), v.cipher);
  }
}

TEST(TwofishTest, MeetsThePublishedTableOfChainedKeys) {
  // Each step enciphers the last cipher text under a key made of the last
  // plain text and the first half of the last key.
  std::vector<uint8_t> key(32), plain(16), cipher(16);
  // Step 2 still runs under the all-zero key, because step 1 puts its zero plain text in front of
  // a zero half. Checking it apart from step 49 tells a fault in the cipher itself from one that
  // shows only once the keys change.
  std::string second;
  for (int step = 1; step <= 49; ++step) {
    Twofish(key.data()).Encrypt(cipher.data(), plain.data(), 16);
    if (step == 2) second = ToHex(cipher, 16);
    // The order matters: the key drops its second half, then takes the old plain text in front to
    // be 32 bytes again, and only then may the cipher text replace the plain text. After step 2
    // the key is the first cipher text followed by 16 zero bytes.
    key.erase(key.begin() + 16, key.end());
    key.insert(key.begin(), plain.begin(), plain.end());
    plain = cipher;
  }
  EXPECT_EQ(second, "D43BB7556EA32E46F2A282B7D45B4E0D");
  EXPECT_EQ(ToHex(cipher, 16), "37FE26FF1CF66175F5DDF4C33B97A205");
}

TEST(TwofishTest, ChainingMatchesAPlainLoopOverBlocksBothWays) {
  const std::vector<uint8_t> key = FromHex("0123456789ABCDEFFEDCBA987654321000112233445566778899AABBCCDDEEFF");
  const Twofish cipher(key.data());
  std::vector<uint8_t> plain(16 * 5);
  // Since 7 is odd, the values repeat only after 256 bytes, so all 80 differ and a skipped or
  // swapped block cannot go unnoticed.
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i * 7 + 1);
  const std::vector<uint8_t> iv = FromHex("000102030405060708090A0B0C0D0E0F");

  // C(i) = E(P(i) XOR C(i-1)), C(0) = iv.
  std::vector<uint8_t> expected(plain.size());
  std::vector<uint8_t> chain = iv;
  for (size_t b = 0; b < plain.size(); b += 16) {
    uint8_t block[16];
    for (size_t i = 0; i < 16; ++i) block[i] = plain[b + i] ^ chain[i];
    cipher.Encrypt(&expected[b], block, 16);
    // The next block is mixed with this cipher text, so after the loop chain holds the last cipher
    // block, which the running value is compared with below.
    chain.assign(&expected[b], &expected[b] + 16);
  }

  // In two calls, so the chaining value has to run on between them.
  std::vector<uint8_t> enciphered(plain.size());
  std::vector<uint8_t> running = iv;
  // The first call takes two blocks and the second the other three. The call overwrites running
  // with its last cipher block; starting the second call from iv again would spoil the third
  // block.
  cipher.CbcEncrypt(running.data(), enciphered.data(), plain.data(), 32);
  cipher.CbcEncrypt(running.data(), enciphered.data() + 32, plain.data() + 32, plain.size() - 32);
  EXPECT_EQ(enciphered, expected);
  EXPECT_EQ(running, chain);

  // Deciphered in place, also in two calls.
  std::vector<uint8_t> text = enciphered;
  running = iv;
  // Split after three blocks, unlike the enciphering, so the result cannot depend on where the
  // calls divide. In place, each cipher block has to be kept before plain text covers it, as the
  // next block needs it. The chaining value again ends as the last cipher block, not the last
  // plain one.
  cipher.CbcDecrypt(running.data(), text.data(), text.data(), 48);
  cipher.CbcDecrypt(running.data(), text.data() + 48, text.data() + 48, text.size() - 48);
  EXPECT_EQ(text, plain);
  EXPECT_EQ(running, chain);
}

TEST(Sha512Test, MeetsThePublishedVectors) {
  EXPECT_EQ(ToHex(crypto::Sha512({"abc"}), 64),
            "DDAF35A193617ABACC417349AE20413112E6FA4E89A97EA20A9EEEE64B55D39A"
            "2192992A274FC1A836BA3C23A3FEEBBD454D4423643CE80E2A9AC94FA54CA49F");
  // This message is 112 bytes long: with the end mark and the 16-byte length it needs 129, one
  // more than a 128-byte block, so the padding runs into a second block.
  EXPECT_EQ(ToHex(crypto::Sha512({"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmn"
                                  "hijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu"}),
                  64),
            "8E959B75DAE313DA8CF4F72814FC143F8F7779C6EB9F7FA17299AEADB6889018"
            "501D289E4900F7E4331B99DEC4B5433AC7D329EEB6DD26545E96E55B874BE909");
}

// An empty part adds nothing, and the borders between parts leave no trace in the hash. The second
// check makes sure that a missing last byte does.
TEST(Sha512Test, PartsAreHashedAsOneMessage) {
  EXPECT_EQ(ToHex(crypto::Sha512({"a", "", "bc"}), 64), ToHex(crypto::Sha512({"abc"}), 64));
  EXPECT_NE(ToHex(crypto::Sha512({"ab"}), 64), ToHex(crypto::Sha512({"abc"}), 64));
}

// Built from a range rather than a C string, so zero bytes inside keys and signatures are kept.
std::string Bytes(const std::string& hex) {
  const std::vector<uint8_t> b = FromHex(hex);
  return std::string(b.begin(), b.end());
}

TEST(Ed25519Test, MeetsThePublishedVectors) {
  struct {
    const char *Secret, *Public, *Message, *Signature;
  } cases[] = {
      {"9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
       "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
       "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f059"
       "5bbe24655141438e7a100b"},
      {"4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
       "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
       "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4"
       "302aeeb00d291612bb0c00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Public);
    crypto::TEd25519PrivateKey key;
    const std::string secret = Bytes(c.Secret);
    // Copies without checking the length, so each secret must fit the key: 64 hex digits for 32
    // bytes. The expected texts are lower case because HexText writes them so, unlike ToHex above.
    std::copy(secret.begin(), secret.end(), key.data());
    EXPECT_EQ(crypto::HexText(crypto::Ed25519PublicKey(key)), c.Public);
    EXPECT_EQ(crypto::HexText(crypto::Ed25519Sign(key, Bytes(c.Message))), c.Signature);
    EXPECT_TRUE(crypto::Ed25519Verify(Bytes(c.Public), Bytes(c.Message), Bytes(c.Signature)));
  }
}

TEST(Ed25519Test, AnyChangeOrWrongLengthFailsTheCheck) {
  const crypto::TEd25519PrivateKey key = crypto::NewEd25519PrivateKey(), other = crypto::NewEd25519PrivateKey();
  const std::string pub = crypto::Ed25519PublicKey(key), message = "plug-ins";
  const std::string signature = crypto::Ed25519Sign(key, message);
  ASSERT_TRUE(crypto::Ed25519Verify(pub, message, signature));
  std::string flipped = signature;
  // Flips one bit and keeps the length of 64 bytes, so this case fails on its content, while the
  // short, long and empty signatures below fail on their length.
  flipped[10] ^= 1;
  struct {
    const char* What;
    std::string Public, Message, Signature;
  } cases[] = {
      {"changed message", pub, "plug-inz", signature},
      {"changed signature", pub, message, flipped},
      {"other key", crypto::Ed25519PublicKey(other), message, signature},
      {"short signature", pub, message, signature.substr(0, 63)},
      {"long signature", pub, message, signature + "x"},
      {"empty signature", pub, message, ""},
      {"short key", pub.substr(0, 31), message, signature},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_FALSE(crypto::Ed25519Verify(c.Public, c.Message, c.Signature));
  }
}

TEST(Ed25519Test, KeysAreWrittenAsHexText) {
  // The length is given because the text starts with a zero byte, which would otherwise end it at
  // once.
  EXPECT_EQ(crypto::HexText(std::string("\x00\x7f\xab\xff", 4)), "007fabff");
  EXPECT_EQ(crypto::HexBytes("007FabfF"), std::string("\x00\x7f\xab\xff", 4));
  // Empty text is a valid value of no bytes, distinct from the nullopt that odd lengths, other
  // characters and blanks give.
  EXPECT_EQ(crypto::HexBytes(""), std::string());
  for (const char* bad : {"0", "0g", "zz", " 00", "00 "}) EXPECT_EQ(crypto::HexBytes(bad), std::nullopt) << bad;
}

TEST(RandomTest, DrawsFreshBytesAndTakesAnotherSourceForTests) {
  std::vector<uint8_t> a(32), b(32);
  crypto::RandomBytes(a.data(), a.size());
  crypto::RandomBytes(b.data(), b.size());
  // Two honest draws of 32 bytes agree with a chance of 1 in 2^256, so this does not fail by luck.
  EXPECT_NE(a, b);

  crypto::SetRandomSource([](void* out, size_t n) { std::fill_n(static_cast<uint8_t*>(out), n, 0xA5); });
  crypto::RandomBytes(a.data(), a.size());
  EXPECT_EQ(a, std::vector<uint8_t>(32, 0xA5));
  // The source is shared by the whole process; left in place, it would feed constant bytes to
  // whatever draws later.
  crypto::SetRandomSource(nullptr);
  crypto::RandomBytes(a.data(), a.size());
  EXPECT_NE(a, std::vector<uint8_t>(32, 0xA5));
}

}  // namespace
