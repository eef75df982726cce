// The end of the Windows session, seen from a thread of its own: the dialog's window thread may
// be stuck in a library call and never answer WM_ENDSESSION. A hidden top-level window on that
// thread hears it, and gives the normal end (the dialog's own WM_ENDSESSION tears the camera
// down) kEndBoundMs before the process ends itself (platform/ExitWatchdog.h).
#pragma once

// Once per process, before the main dialog runs.
void WatchSessionEnd();
