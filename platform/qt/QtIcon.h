// Icons embedded in the program, named by resource id.
#pragma once

#include <QIcon>

// The icon embedded as ":/icons/<id>.png"; null when the program has none of that id.
QIcon IconResource(int id);
