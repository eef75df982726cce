// Termination requests from outside the program (SIGTERM, SIGINT, SIGHUP) end it the way Exit
// does: the running dialogs are cancelled on the window thread, so the stream is stopped, the
// camera connection ended, the library unloaded and the buffers freed. The signal handler
// itself only writes the signal's number to a pipe that the event loop watches, and to one a
// thread of its own waits on: when the window thread is stuck in a library call and the loop
// does not answer within kEndBoundMs, that thread ends the process with the same status and a
// line naming the call (platform/ExitWatchdog.h).
#pragma once

// Installs the handlers and the watch; once per process, with a QApplication running.
void WatchTerminationSignals();

// The first termination signal that arrived; 0 while none has.
int TerminationSignal();
