// Makes the maker's Ed25519 key pair and the detached signatures that the
// weather plug-in update checks: FILE.sig holds the 64 signature bytes.
#include <cstdio>
#include <string>

#include "platform/crypto/Ed25519.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/System.h"
#include "platform/rtl/Text.h"

namespace {

// Runs one of three actions on files and reports by exit code: 0 for success, 1 for a failure and
// 2 for wrong usage. The private key is kept as one line of hex text, which keygen writes and
// ReadPrivateKey turns back into bytes for sign. Exceptions from the helpers end in main's
// handler, which prints them through Fail.
const char kUsage[] =
    "Usage: pluginsign keygen KEYFILE | sign KEYFILE FILE | verify PUBLICKEY FILE\n"
    "  keygen  writes a new private key to KEYFILE (owner only) and prints its public key,\n"
    "          the value of [system] WeatherPluginsKey\n"
    "  sign    writes FILE.sig, the signature of FILE by the key of KEYFILE\n"
    "  verify  checks FILE.sig against FILE and the public key (64 hex digits)\n";

int Fail(const std::string& message) {
  std::fprintf(stderr, "pluginsign: %s\n", GbkToUtf8(message).c_str());
  return 1;
}

crypto::TEd25519PrivateKey ReadPrivateKey(const std::string& KeyFile) {
  // Trim removes the line end that keygen adds. Text that is not hex, or that gives another number
  // of bytes than a key has, is refused before the copy into the fixed-size key.
  const std::optional<std::string> seed = crypto::HexBytes(Trim(ReadFileBytes(KeyFile)));
  if (!seed || seed->size() != crypto::kEd25519KeySize) throw Exception(KeyFile + " holds no private key");
  crypto::TEd25519PrivateKey key;
  std::copy(seed->begin(), seed->end(), key.data());
  return key;
}

}  // namespace

int main(int argc, char** argv) {
  SetCommandLine(argc, argv);
  const std::string action = ParamStr(1);
  // The action counts as a parameter: keygen takes 2, the others 3.
  const int count = action == "keygen" ? 2 : 3;
  if (ParamCount() != count || (action != "keygen" && action != "sign" && action != "verify")) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  try {
    if (action == "keygen") {
      // An existing file is never replaced, since losing a private key would end signing under its
      // public key.
      if (FileExists(ParamStr(2))) return Fail(ParamStr(2) + " exists already");
      const crypto::TEd25519PrivateKey key = crypto::NewEd25519PrivateKey();
      const std::string seed(reinterpret_cast<const char*>(key.data()), key.size());
      WriteFileAtomic(ParamStr(2), crypto::HexText(seed) + "\n", 0600);
      std::printf("%s\n", crypto::HexText(crypto::Ed25519PublicKey(key)).c_str());
    } else if (action == "sign") {
      const std::string file = ParamStr(3);
      WriteFileAtomic(file + ".sig", crypto::Ed25519Sign(ReadPrivateKey(ParamStr(2)), ReadFileBytes(file)), 0644);
    } else {
      const std::optional<std::string> pub = crypto::HexBytes(ParamStr(2));
      const std::string file = ParamStr(3);
      if (!pub || !crypto::Ed25519Verify(*pub, ReadFileBytes(file), ReadFileBytes(file + ".sig")))
        return Fail(file + ".sig is no valid signature of " + file + " by that key");
      std::puts("good signature");
    }
  } catch (const Exception& e) {
    return Fail(e.Message);
  }
  return 0;
}
