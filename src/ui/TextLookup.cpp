#include "ui/TextLookup.h"

QString textLookup(const QString&, const QString&, const QString& defaultText) {
    QString s = defaultText;
    s.replace(QLatin1String("{CR}"), QLatin1String("\n"));
    return s;
}
