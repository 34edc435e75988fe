#pragma once
// The form and control classes of scripts that run on the GUI thread (the
// panel scripts and the skin settings scripts): TControl, TWinControl, TForm,
// TPageControl, TTabSheet, TLabel, TCustomEdit, TEdit, TButton, TCheckBox,
// TRadioButton, TComboBox, TGroupBox, TImage and the common dialogs, with the
// spin controls and picture dialogs of their own units. The objects are Qt
// widgets; a call reaches only an object that still exists. Engines on other
// threads (weather plug-ins) never get this library.
#include <QObject>
#include <functional>
#include <memory>
#include <string>

#include "platform/script/Script.h"
#include "wkUnits/wkGraphics.h"

class QWidget;

// A window that answers some TForm members itself (the desktop panel).
class TScriptFormMembers {
 public:
  // True when it took the call.
  virtual bool ScriptFormMember(script::Call& Call) = 0;

 protected:
  ~TScriptFormMembers() = default;
};

// The library, made once.
std::shared_ptr<const script::Library> ScriptControlsLibrary();
// A class of the library by name ("TForm", "TPageControl").
const script::ClassDef& ScriptControlClass(const std::string& Name);
// Object under Name in Engine, of class Class (of the library or derived
// from one of its classes).
void AddScriptControl(script::Engine& Engine, const std::string& Name, QObject* Object, const script::ClassDef& Class);
// Lets go of what Engine's script holds of the controls (a combo box's
// Items, which live until then, and the event handlers, which no longer
// run): before the engine goes, whose freeing may make controls fire.
void ReleaseScriptControls(const script::Engine& Engine);

// What the user picks in a script's dialogs. Kind: "open", "save", "folder"
// or "color"; Value holds the start (a file, a folder, a colour as text) and
// receives the choice; false when cancelled. Tests install their own
// chooser; nullptr goes back to the desktop's dialogs.
using TScriptDialogChooser =
    std::function<bool(const std::string& Kind, const std::string& Title, const std::string& Filter, std::string& Value)>;
void InstallScriptDialogChooser(TScriptDialogChooser Chooser);
bool ChooseInScriptDialog(const std::string& Kind, const std::string& Title, const std::string& Filter,
                          std::string& Value);

// A script's file dialog (TOpenDialog and the picture dialogs).
class TScriptFileDialog : public QObject {
 public:
  std::string FileName, Filter, InitialDir, Title;
  bool Save = false;
  bool Execute();
};

// --- For the adapter units ---
// A class of the library, found by ScriptControlClass.
script::ClassDef& AddControlClass(script::Library& Lib, const std::string& Name, const std::string& Parent,
                                  script::Dispatch Dispatch = nullptr);
// The object of a call; raises for one that no longer exists.
QObject* ScriptObject(const script::Call& Call);
template <class T>
T* ScriptObjectAs(const script::Call& Call) {
  auto* object = dynamic_cast<T*>(ScriptObject(Call));
  if (!object) throw Exception("Access violation: the object is nil or freed");
  return object;
}
// The object a script value names; nullptr for nil, raises for an object
// that no longer exists.
QObject* ScriptObjectArg(const script::Value& V);
// Object handed to a script as a value of its class (nil for nullptr).
script::Value ScriptObjectValue(QObject* Object);
// Records a new object of the class and returns it as the constructor's
// result; a control gets the owner's window as its parent, hidden until the
// script gives it a Parent.
void ScriptConstructed(script::Call& Call, QObject* Object, const script::ClassDef& Class);
// "constructor Create(AOwner: TComponent)"
extern const char* const kScriptCreate;
// Runs the script handler of the object's event (upper-case name), when one
// is set, with the object as Sender.
void FireScriptEvent(QObject* Object, const std::string& Event);
// A property of an event: the handler stored, or set.
void ScriptEventProperty(script::Call& Call, const std::string& Event);
// Destroys an object a script made, when it still exists.
void DestroyScriptObject(void* Object);

// The adapter units' classes.
void AddSpinClasses(script::Library& Lib);
void AddExtDlgClasses(script::Library& Lib);
