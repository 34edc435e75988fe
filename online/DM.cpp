#include "online/DM.h"

TDataM* DataM = nullptr;
