// The panel's script host.
#include "panels/FormSkin.h"

void TFrmSkin::CallScriptFunction(const std::string& Name, const std::vector<std::string>& Args) {
  (void)Name;
  (void)Args;
}
