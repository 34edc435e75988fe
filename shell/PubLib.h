#pragma once
// Program-wide variables of the shell.

// [System] ifAutoOpenMainForm: the main window is shown at start.
extern bool ifAutoOpenMainForm;
