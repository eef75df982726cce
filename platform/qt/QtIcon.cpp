/*
 * Turns a positive resource id into an icon through an embedded PNG.
 */
#include "platform/qt/QtIcon.h"

#include <QPixmap>

QIcon IconResource(int id) {
    if (id <= 0) {
        return QIcon();
    }
    // QPixmap needs the QGuiApplication to exist already; id 5 loads ":/icons/5.png".
    const QPixmap pixmap(QStringLiteral(":/icons/%1.png").arg(id));
    return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}
