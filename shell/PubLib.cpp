#include "shell/PubLib.h"

bool ifAutoOpenMainForm = false;
