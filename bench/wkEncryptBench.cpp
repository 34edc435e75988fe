// Deciphering a 1 MB enciphered data file through DecryptFileToText against
// nettle's bare Twofish chaining over the same cipher bytes in memory.
#include <benchmark/benchmark.h>
#include <nettle/cbc.h>
#include <nettle/sha2.h>
#include <nettle/twofish.h>

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/rtl/Files.h"
#include "wkUnits/wkEncrypt.h"

namespace {

constexpr size_t kPlainSize = 1 << 20;

// The file lies in a folder of its own, so that no other run or user's link
// is in its place.
struct Fixture {
  std::string folder, fileName, plain, file;
  Fixture() {
    folder = (std::filesystem::temp_directory_path() / "tandrel-encrypt-bench.XXXXXX").string();
    if (!::mkdtemp(folder.data())) throw std::runtime_error("cannot make a temporary folder");
    fileName = folder + "/data.dat";
    const std::string line = "晴转多云 12~18℃ 东北风3-4级\r\n";
    while (plain.size() < kPlainSize) plain += line;
    plain.resize(kPlainSize);
    EncryptTextToFile(fileName, plain, g_DataPassPhrase);
    file = ReadFileBytes(fileName);
  }
  ~Fixture() { std::filesystem::remove_all(folder); }
};

const Fixture& Data() {
  static const Fixture fixture;
  return fixture;
}

// nettle alone: key from the salt and phrase, then chaining over the blocks.
void BareDecipher(const std::string& file, std::string& out) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
  sha512_ctx hash;
  sha512_init(&hash);
  sha512_update(&hash, 8, bytes);
  sha512_update(&hash, g_DataPassPhrase.size(), reinterpret_cast<const uint8_t*>(g_DataPassPhrase.data()));
  uint8_t digest[SHA512_DIGEST_SIZE];
  sha512_digest(&hash, sizeof digest, digest);
  twofish_ctx cipher;
  twofish256_set_key(&cipher, digest);
  uint8_t iv[TWOFISH_BLOCK_SIZE] = {};
  twofish_encrypt(&cipher, sizeof iv, iv, iv);
  cbc_decrypt(&cipher, reinterpret_cast<nettle_cipher_func*>(twofish_decrypt), TWOFISH_BLOCK_SIZE, iv, kPlainSize,
              reinterpret_cast<uint8_t*>(out.data()), bytes + 8);
}

void BM_CheckSameResult(benchmark::State& state) {
  std::string text, bare(kPlainSize, '\0');
  DecryptFileToText(Data().fileName, g_DataPassPhrase, text);
  BareDecipher(Data().file, bare);
  if (text != Data().plain || bare != Data().plain) state.SkipWithError("results differ");
  for (auto _ : state) {
  }
}

void BM_DecryptFileToText(benchmark::State& state) {
  std::string text;
  for (auto _ : state) {
    DecryptFileToText(Data().fileName, g_DataPassPhrase, text);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPlainSize));
}

void BM_NettleTwofishCbc(benchmark::State& state) {
  std::string out(kPlainSize, '\0');
  for (auto _ : state) {
    BareDecipher(Data().file, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPlainSize));
}

double CpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// Both ways in turn in every iteration, so that a machine whose load changes
// during the run weighs on both alike; medians, so that a rare stall of the
// system does not count. loss_% is the median of the per-iteration losses.
void BM_WrapperLossInTurn(benchmark::State& state) {
  std::string text, out(kPlainSize, '\0');
  std::vector<double> wrapper, bare, loss;
  for (auto _ : state) {
    const double start = CpuSeconds();
    DecryptFileToText(Data().fileName, g_DataPassPhrase, text);
    const double middle = CpuSeconds();
    BareDecipher(Data().file, out);
    const double end = CpuSeconds();
    benchmark::DoNotOptimize(text.data());
    benchmark::DoNotOptimize(out.data());
    wrapper.push_back(middle - start);
    bare.push_back(end - middle);
    loss.push_back(((middle - start) / (end - middle) - 1) * 100);
  }
  state.counters["wrapper_MiB/s"] = kPlainSize / 1048576.0 / Median(wrapper);
  state.counters["bare_MiB/s"] = kPlainSize / 1048576.0 / Median(bare);
  state.counters["loss_%"] = Median(loss);
}

}  // namespace

BENCHMARK(BM_CheckSameResult)->Iterations(1);
BENCHMARK(BM_DecryptFileToText);
BENCHMARK(BM_NettleTwofishCbc);
BENCHMARK(BM_WrapperLossInTurn);
