// The channel dialog's programme search over 10,080 stored programmes (20
// channels, a week, one every 20 minutes): the rows whose title holds a
// text, and the dialog's list filled with them.
#include <benchmark/benchmark.h>

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeView>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>

#include "bench/BenchMain.h"
#include "online/DM.h"
#include "online/UTVPreference.h"
#include "online/uTVGuide.h"
#include "panels/uPanelGlobals.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Components.h"

namespace {

const char* const kTitles[] = {"新闻联播",     "焦点访谈", "电视剧：人世间", "天气预报",   "今日说法",
                               "动画大放映",   "体育新闻", "100%健康",       "人与自然",   "晚间新闻",
                               "综艺大观",     "经济半小时", "海峡两岸",     "英语天天学", "纪录片：长江"};
// The searches: a word of about a fifth of the titles, a sign of a few, a
// text of none, and every row.
const char* const kTexts[] = {"新闻", "%", "不存在", ""};

std::unique_ptr<QTemporaryDir> g_Folder;

void StoreWeek() {
  g_Folder = std::make_unique<QTemporaryDir>();
  g_DataPath = FromQ(g_Folder->path()) + "/";
  DataM = new TDataM;
  int title = 0;
  for (int channel = 1; channel <= 20; ++channel)
    for (int day = 20; day <= 26; ++day) {
      std::string xml = "<channel><programs>";
      for (int slot = 0; slot < 72; ++slot) {
        char start[32];
        std::snprintf(start, sizeof start, "2024-05-%02d %02d:%02d:00", day, slot / 3, slot % 3 * 20);
        xml += std::string("<program><startTime>") + start + "</startTime><endTime/><name>" +
               kTitles[title++ % std::size(kTitles)] + "</name></program>";
      }
      StoreTVPrograms("频道" + std::to_string(channel), GbkToUtf8(xml + "</programs></channel>"));
    }
}

void Tidy() {
  delete DataM;
  DataM = nullptr;
  g_Folder.reset();
}

const TBenchSetup setup{StoreWeek, Tidy};

void BM_SearchRows(benchmark::State& state) {
  db::TQuery query;
  const std::string text = kTexts[state.range(0)];
  size_t found = 0;
  for (auto _ : state) found = SearchTVPrograms(query, text).size();
  state.SetLabel("'" + GbkToUtf8(text) + "': " + std::to_string(found) + " rows");
}
BENCHMARK(BM_SearchRows)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The search button: the rows found, the list emptied and filled.
void BM_DialogSearch(benchmark::State& state) {
  TFrmTVPreference dialog;
  const std::string text = kTexts[state.range(0)];
  dialog.edtProgram->setText(text.empty() ? QStringLiteral(" ") : ToQ(text));
  for (auto _ : state) dialog.btnProgramClick();
  state.SetLabel("'" + GbkToUtf8(text) + "': " + std::to_string(dialog.lvTV->model()->rowCount()) + " rows");
}
BENCHMARK(BM_DialogSearch)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
