#include "ui/SymbolFont.h"

#include <QFont>
#include <QGuiApplication>
#include <QStringList>

namespace SymbolFont {

void install() {
    const QString symbols = QString::fromLatin1(family);
    // The families of the windows, the ledger grid and the reports, and the desktop's own.
    QStringList families{QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"),
                         QStringLiteral("Arial"),       QStringLiteral("Segoe UI"),
                         QStringLiteral("Tahoma"),      QStringLiteral("Sans Serif")};
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        families << QGuiApplication::font().family();
    }
    for (const QString& f : families) {
        // insertSubstitution keeps a substitute once, however often this runs.
        QFont::insertSubstitution(f, symbols);
    }
}

} // namespace SymbolFont
