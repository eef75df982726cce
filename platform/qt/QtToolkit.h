// Process-wide toolkit set-up shared by the application entry and the dialog backend.
#pragma once

#include <QFont>

#include "platform/DialogTemplate.h"

class QApplication;

// Keeps the window's pixel geometry unscaled on high-DPI screens. Must run before the
// QApplication exists.
void PrepareToolkitEnvironment();

// Settings every QApplication of ours gets: windows closing never quits on their own (the
// modal loop decides when the dialog ends).
void ConfigureApplication(QApplication& app);

// The running QApplication, or one created for the rest of the process when there is none
// yet (dialogs run from tests).
QApplication& EnsureApplication();

// The Linux stand-in for the template's font: a sans serif with the shell font's metrics, at
// the pixel size the point size has at 96 DPI.
QFont DialogFont(const DialogTemplate& tmpl);
