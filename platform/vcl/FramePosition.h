#pragma once
// Keeps the toolkit's idea of a top-level window's place on the screen true
// under window managers that put it into a frame of their own.
//
// The toolkit asks the server where the window is when the window itself is
// configured. A window manager that then moves only its frame, without the
// synthetic notice it owes the client, leaves that answer stale: a window
// shown at 100,300 believes it is at 0,0 when its frame was still there at
// the moment of asking. Following the frame's own moves closes that gap.
#include <QWidget>

namespace vcl {

// From now on, Window's geometry follows every move of the frames around it.
// Does nothing off X11; calling it again is harmless.
void FollowFramePosition(QWidget* Window);

}  // namespace vcl
