// The application icon, embedded in the program.
#pragma once

#include <QIcon>

// Null icon only if the embedded image is missing from the build.
QIcon AppIcon();
