// The pointer on the shipped month calendar, on the X server in DISPLAY
// (run it under Xvfb, with a window manager for the drag): a move onto and
// off the next-month button until its new picture is on the window, and the
// moves of a drag with the window updates each of them causes. Each step
// ends with a round trip to the X server, so the server has done what the
// step asked of it.
#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <cstdlib>

#include "panels/FormSkin.h"
#include "panels/uPanelGlobals.h"
#include "panels/uSkinsList.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "wkUnits/wkGlobals.h"

namespace {

void SyncWithServer() {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* connection = x11->connection();
  free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

void Send(TFrmSkin* Panel, QEvent::Type Type, QPoint Global, Qt::MouseButtons Buttons) {
  const QPoint local = Global - Panel->geometry().topLeft();
  const Qt::MouseButton button = Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(Type, local, local, Global, button, Buttons, Qt::NoModifier);
  QApplication::sendEvent(Panel, &event);
}

// Counts the window's moves and repaints.
class TWindowUpdates : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Move) ++Moves;
    if (event->type() == QEvent::Paint) ++Paints;
    return false;
  }
  int Moves = 0, Paints = 0;
};

TFrmSkin* OpenCalendar(TSkinsList& List) {
  g_SkinsList = &List;
  if (!OpenSkin(g_SkinsPath + "月历/MonthCal.ini", false, "X=200\1Y=100")) return nullptr;
  TFrmSkin* panel = List.GetItem(0);
  for (int i = 0; i < 50; ++i) QApplication::processEvents();
  return panel;
}

void BM_HoverButton(benchmark::State& state) {
  TSkinsList list;
  TFrmSkin* panel = OpenCalendar(list);
  if (!panel) return state.SkipWithError("the skin did not open");
  const QPoint origin = panel->geometry().topLeft();
  const QPoint onButton = origin + QPoint(284, 30), offButton = origin + QPoint(284, 52);
  const QImage before = panel->Layer().copy(272, 18, 24, 24);
  Send(panel, QEvent::MouseMove, onButton, Qt::NoButton);
  SyncWithServer();
  if (panel->Layer().copy(272, 18, 24, 24) == before) return state.SkipWithError("the button did not change");
  bool on = true;
  for (auto _ : state) {
    on = !on;
    Send(panel, QEvent::MouseMove, on ? onButton : offButton, Qt::NoButton);
    SyncWithServer();
  }
  list.Clear();
  g_SkinsList = nullptr;
}
BENCHMARK(BM_HoverButton)->Unit(benchmark::kMillisecond);

void BM_DragMove(benchmark::State& state) {
  TSkinsList list;
  TFrmSkin* panel = OpenCalendar(list);
  if (!panel) return state.SkipWithError("the skin did not open");
  TWindowUpdates updates;
  panel->installEventFilter(&updates);
  QPoint pointer = panel->geometry().topLeft() + QPoint(60, 50);
  Send(panel, QEvent::MouseButtonPress, pointer, Qt::LeftButton);
  int step = 1, moves = 0;
  for (auto _ : state) {
    // Back and forth over 200 pixels, clear of the screen's edges.
    if (pointer.x() > 500 || pointer.x() < 300) step = -step;
    pointer += QPoint(step, 0);
    Send(panel, QEvent::MouseMove, pointer, Qt::LeftButton);
    SyncWithServer();
    QApplication::processEvents();
    ++moves;
  }
  Send(panel, QEvent::MouseButtonRelease, pointer, Qt::NoButton);
  for (int i = 0; i < 50; ++i) QApplication::processEvents();
  state.counters["window_moves_per_move"] = double(updates.Moves) / moves;
  state.counters["repaints_per_move"] = double(updates.Paints) / moves;
  panel->removeEventFilter(&updates);
  list.Clear();
  g_SkinsList = nullptr;
}
BENCHMARK(BM_DragMove)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "panel_mouse_bench: needs an X server in DISPLAY (Xvfb)\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication app(argc, argv);
  const std::string data = QDir::tempPath().toStdString() + "/tandrel-mouse-bench/";
  ForceDirectories(data);
  g_SkinsPath = TANDREL_SOURCE_RES "skins/";
  g_ResPath = TANDREL_SOURCE_RES "Res/";
  g_SkinIniFile = data + "SkinList.ini";
  SkinFormAniEffect = 0;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
