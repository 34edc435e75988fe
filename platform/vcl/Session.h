#pragma once
// The end of the user's session: the session manager's SIGTERM (also SIGHUP
// and an interactive SIGINT) reaches the GUI thread as one call.
#include <functional>

namespace vcl {

// Installs the handler; later calls replace it. Needs the application object.
void OnSessionEnd(std::function<void()> handler);

}  // namespace vcl
