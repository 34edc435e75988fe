#pragma once
// The language component of a form: its caption and font, then every named
// component's string properties and line lists; list views, tree views,
// header controls and grids by their own keys.
#include "platform/rtl/Classes.h"
#include "wkUnits/wkLangRes.h"

class TwkFormLangRes : public TwkLangRes {
  Q_OBJECT
 public:
  explicit TwkFormLangRes(QObject* owner, bool active = false);

  // A change of any of the three lists refreshes the translation.
  TStringList StringProperties;   // default "Caption"
  TStringList StringsProperties;  // default "Tabs", "Items"
  TStringList IgnoreControls;     // exact names left alone
  bool IgnoreFormCaption = false;
  bool IncludeListViewItems = false;
  bool IncludeListViewHead = false;
  bool IncludeTreeViewItems = false;

  void Translate() override;
  // Components made after the form was translated (a page built at its first
  // showing), translated as Translate does the form's own.
  void TranslateComponents(const std::vector<QObject*>& Components);

 private:
  void TranslateEach(const std::vector<QObject*>& Components);
  void TranslateComponent(QObject* component);
  void TranslateStringProperty(QObject* component, const std::string& prop);
  void TranslateStringsProperty(QObject* component, const std::string& prop);
};
