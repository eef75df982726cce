#include "platform/qt/QtIcon.h"

#include <QPixmap>

QIcon AppIcon() {
    const QPixmap pixmap(QStringLiteral(":/zolvEYE/zolvEYE.png"));
    return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}
