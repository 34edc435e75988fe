#include "panels/uPanelItems.h"

void RegisterPanelItems() {}
