#include "panels/uPanelHooks.h"

TPanelHooks g_PanelHooks;
