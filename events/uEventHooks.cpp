/*
 * Holds the program's single set of hooks, all empty at start.
 */
#include "events/uEventHooks.h"

TEventHooks g_EventHooks;
