// Script classes of the picture dialogs: TOpenPictureDialog and
// TSavePictureDialog, file dialogs for the pictures the program reads.
#include "panels/uScriptControls.h"

using script::Call;

namespace {

constexpr const char* kPictures = "All pictures|*.png;*.jpg;*.jpeg;*.bmp;*.gif;*.ico|PNG|*.png|JPEG|*.jpg;*.jpeg|"
                                  "Bitmaps|*.bmp|GIF|*.gif|Icons|*.ico";

// Serves both classes: the upper-case class name the script used decides Save, and Save in turn
// decides which script class the new object is registered under.
void MakePictureDialog(Call& c) {
  auto* dialog = new TScriptFileDialog;
  dialog->Filter = kPictures;
  dialog->Save = c.ClassName == "TSAVEPICTUREDIALOG";
  ScriptConstructed(c, dialog, ScriptControlClass(dialog->Save ? "TSavePictureDialog" : "TOpenPictureDialog"));
}

}  // namespace

void AddExtDlgClasses(script::Library& Lib) {
  AddControlClass(Lib, "TOpenPictureDialog", "TOpenDialog",
                  [](Call& c) { c.Result = ScriptObjectAs<TScriptFileDialog>(c)->Execute(); })
      .AddConstructor(kScriptCreate, MakePictureDialog)
      .AddMethod("function Execute: Boolean");
  // The save dialog names TOpenPictureDialog as its parent, so that class has to be added first.
  // It brings just its own constructor entry, since the difference between the two lies in the
  // Save flag.
  AddControlClass(Lib, "TSavePictureDialog", "TOpenPictureDialog").AddConstructor(kScriptCreate, MakePictureDialog);
}
