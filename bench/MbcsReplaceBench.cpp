// Replacing a 3-byte token in a 1 MB text: the double-byte-aware
// MbcsReplaceAll against a plain std::string::find loop over the same text.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <string>

#include "wkUnits/FReplace.h"

namespace {

const std::string kToken = "<#>";
const std::string kReplacement = "2026-12-15";

// About 1 MB of page-like text with a token about every 120 bytes: text 0
// mixes ASCII markup with Chinese (GBK) words, text 1 is ASCII markup only.
const std::string& Text(int64_t kind) {
  static const std::array<std::string, 2> texts = [] {
    const char* mixed[] = {"<td class=\"w\">", "晴转多云", " 12~18℃ ", "东北风3-4级", "</td>\r\n", "湿度:45% "};
    const char* ascii[] = {"<td class=\"w\">", "Cloudy", " 12~18C ", "NE wind 3-4", "</td>\r\n", "humidity:45% "};
    std::string made[2];
    for (int k = 0; k < 2; ++k) {
      std::srand(7);
      while (made[k].size() < (1u << 20)) {
        for (int p = 0; p < 6; ++p) made[k] += (k == 0 ? mixed : ascii)[std::rand() % 6];
        made[k] += kToken;
      }
    }
    return std::array<std::string, 2>{made[0], made[1]};
  }();
  return texts[kind];
}

std::string FindReplaceAll(const std::string& s, const std::string& find, const std::string& replace) {
  std::string out;
  out.reserve(s.size() + (replace.size() > find.size() ? s.size() / 4 : 0));
  size_t from = 0;
  for (size_t hit = s.find(find); hit != std::string::npos; hit = s.find(find, from)) {
    out.append(s, from, hit - from);
    out += replace;
    from = hit + find.size();
  }
  out.append(s, from, std::string::npos);
  return out;
}

void BM_MbcsReplaceAll(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(MbcsReplaceAll(Text(state.range(0)), kToken, kReplacement, true));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Text(state.range(0)).size()));
}

void BM_MbcsReplaceAllNoCase(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(MbcsReplaceAll(Text(state.range(0)), kToken, kReplacement, false));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Text(state.range(0)).size()));
}

void BM_StdFindReplace(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(FindReplaceAll(Text(state.range(0)), kToken, kReplacement));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Text(state.range(0)).size()));
}

// Both ways must give the same text, or the comparison means nothing.
void BM_CheckSameResult(benchmark::State& state) {
  if (MbcsReplaceAll(Text(state.range(0)), kToken, kReplacement, true) != FindReplaceAll(Text(state.range(0)), kToken, kReplacement))
    state.SkipWithError("results differ");
  for (auto _ : state) {
  }
}

}  // namespace

BENCHMARK(BM_CheckSameResult)->Iterations(1)->Arg(0)->Arg(1);
BENCHMARK(BM_MbcsReplaceAll)->Arg(0)->Arg(1);
BENCHMARK(BM_MbcsReplaceAllNoCase)->Arg(0)->Arg(1);
BENCHMARK(BM_StdFindReplace)->Arg(0)->Arg(1);
