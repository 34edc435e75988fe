#pragma once
// The sign-in step of the account operations (the login unit replaces this
// file when it lands).
#include <string>

// Signs in unless signed in during this run; true when signed in.
bool SignInToService(int Left, int Top);
// True for a VIP account; otherwise the warning, and false.
bool CheckVIP();
