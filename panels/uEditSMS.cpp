/*
 * Adapts the shared in-place editor to the two boxes of an SMS panel: they differ in their scroll
 * bars and in whether Enter may add a line. Opening, the modal run and freeing come from
 * EditInPlace, with FormEditSMS holding the open editor.
 */
#include "panels/uEditSMS.h"

#include <QKeyEvent>
#include <QPlainTextEdit>

#include "panels/uPanelGlobals.h"

TFormEditSMS* FormEditSMS = nullptr;

TFormEditSMS::TFormEditSMS(bool SecondBox) : TFormEditInPlace("FormEditSMS"), SecondBox(SecondBox) {
  mmo1->setVerticalScrollBarPolicy(SecondBox ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
  mmo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

bool TFormEditSMS::AcceptKey(const QKeyEvent& Key) {
  // Key_Enter is the keypad's key; both have to be tested, or a line break could still be typed
  // there.
  if (Key.key() != Qt::Key_Return && Key.key() != Qt::Key_Enter) return true;
  return !SecondBox && g_FindSkinFile.empty();
}

bool EditSMSInPlace(int X, int Y, int Width, int Height, const std::string& Text, const std::string& FontSpec,
                    const std::string& EditColor, bool SecondBox, bool StayOnTop) {
  return EditInPlace(
      FormEditSMS, [SecondBox] { return new TFormEditSMS(SecondBox); }, X, Y, Width, Height, Text, FontSpec,
      EditColor, StayOnTop);
}

void CloseEditSMS(bool Ok) {
  if (FormEditSMS) FormEditSMS->CloseEditor(Ok);
}
