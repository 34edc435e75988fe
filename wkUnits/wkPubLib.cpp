#include "wkUnits/wkPubLib.h"

#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <cmath>
#include <utility>

#include "platform/gdiplus/GdiPlus.h"
#include "platform/rtl/Text.h"

namespace {

TInputNoteAnswerer g_InputNoteAnswerer;

// Number * Numerator / Denominator, rounded to the nearest whole number.
int MulDiv(int Number, int Numerator, int Denominator) {
  return static_cast<int>(std::lround(static_cast<double>(Number) * Numerator / Denominator));
}

const char* const kColorSchemes[] = {"柠黄本色", "黑色经典", "怀旧米黄", "激情大红",
                                     "绿野仙踪", "梦幻柔蓝", "粉色幻想", "清爽透白"};

// 宋体 at 9 points (12 pixels on a 96-dpi screen).
QFont LabelFont() { return gdiplus::TGPFont("宋体", 12, gdiplus::FontStyleRegular).Font(); }

}  // namespace

int DbcsCharCount(const std::string& S) {
  int count = 0;
  for (size_t i = 0; i < S.size(); ++i) {
    const auto byte = static_cast<unsigned char>(S[i]);
    if (byte >= 0x81 && byte <= 0xFE) {
      if (i + 1 == S.size()) break;  // an incomplete character
      ++i;
    }
    ++count;
  }
  return count;
}

QSize AverageCharSize(const QFont& Font) {
  const QFontMetrics metrics(Font);
  return QSize(metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52,
               metrics.height());
}

bool InputNoteDialog(const std::string& Caption, const std::string& Prompt, const QFont& Font, int& ColorIndex,
                     std::string& Text) {
  const QSize units = AverageCharSize(Font);
  const auto dx = [&](int x) { return MulDiv(x, units.width(), 4); };
  const auto dy = [&](int y) { return MulDiv(y, units.height(), 8); };

  QDialog form;
  form.setObjectName(QStringLiteral("InputNoteDialog"));
  form.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  form.setWindowTitle(ToQ(Caption));
  form.setFont(Font);
  form.setFixedSize(dx(180), dy(93));
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    form.move(screen->geometry().center() - form.rect().center());

  auto* prompt = new QLabel(ToQ(Prompt), &form);
  prompt->setObjectName(QStringLiteral("lblPrompt"));
  prompt->setFont(LabelFont());
  prompt->move(dx(8), dy(8));
  prompt->adjustSize();

  auto* edit = new QLineEdit(&form);
  edit->setObjectName(QStringLiteral("edtText"));
  edit->setMaxLength(255);
  edit->setText(ToQ(Text));
  edit->setGeometry(dx(8), dy(19), dx(164), edit->sizeHint().height());
  edit->selectAll();

  auto* colorLabel = new QLabel(ToQ("选择背景颜色"), &form);
  colorLabel->setObjectName(QStringLiteral("lblColor"));
  colorLabel->setFont(LabelFont());
  colorLabel->move(dx(8), dy(36));
  colorLabel->adjustSize();

  auto* colors = new QComboBox(&form);
  colors->setObjectName(QStringLiteral("cbbColor"));
  for (const char* scheme : kColorSchemes) colors->addItem(ToQ(scheme));
  colors->setCurrentIndex(0);
  colors->setGeometry(dx(8), dy(46), dx(164), colors->sizeHint().height());

  auto* ok = new QPushButton(ToQ("确定"), &form);
  ok->setObjectName(QStringLiteral("btnOK"));
  ok->setDefault(true);
  ok->setGeometry(dx(38), dy(71), dx(50), dy(14));
  QObject::connect(ok, &QPushButton::clicked, &form, &QDialog::accept);
  // Escape rejects the dialog, as Cancel does.
  auto* cancel = new QPushButton(ToQ("取消"), &form);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  cancel->setAutoDefault(false);
  cancel->setGeometry(dx(92), dy(71), dx(50), dy(14));
  QObject::connect(cancel, &QPushButton::clicked, &form, &QDialog::reject);
  edit->setFocus();

  if (g_InputNoteAnswerer) {
    form.show();
    g_InputNoteAnswerer(form);
  } else {
    form.exec();
  }
  if (form.result() != QDialog::Accepted) return false;
  Text = FromQ(edit->text());
  ColorIndex = colors->currentIndex();
  return true;
}

void InstallInputNoteAnswerer(TInputNoteAnswerer Answerer) { g_InputNoteAnswerer = std::move(Answerer); }

void SplitSlashFields(const std::string& S, int Count, std::string& F0, std::string& F1, std::string& F2,
                      std::string& F3, std::string& Head) {
  std::string* const fields[] = {&F0, &F1, &F2, &F3};
  Head.clear();
  std::string rest = S;
  for (int i = 0; i < Count; ++i) {
    const size_t slash = rest.find('/');
    const std::string field = rest.substr(0, slash);
    if (i < 4 && (slash != std::string::npos || i == 3)) *fields[i] = field;
    if (!field.empty() || slash != std::string::npos) Head += (i > 0 ? "/" : "") + field;
    if (slash == std::string::npos) break;
    rest.erase(0, slash + 1);
  }
}
