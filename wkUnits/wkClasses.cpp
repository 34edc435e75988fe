#include "wkUnits/wkClasses.h"
