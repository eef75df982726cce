// The connection to the display, as the viewer's user sees it.
// - Start-up: while the QApplication connects, Qt's own messages are held back; when no display
//   can be opened the program says so in one line and ends with status 1 (Qt itself would abort
//   with advice about reinstalling).
// - Later: when Qt reports that the connection broke (the X server or the Wayland compositor
//   went away), it ends the process right after; the running dialogs are torn down first, so the
//   camera's stream is stopped and its connection ended. The status stays Qt's, nonzero.
#pragma once

// Before the QApplication is made.
void HoldToolkitMessagesWhileConnecting();

// Once the QApplication exists: replays what was held and watches for the connection breaking.
void WatchDisplayConnection();
