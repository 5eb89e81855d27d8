// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tools/windows/TAbout.h"

#include "ui/windows/PrepareWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <sodium.h>

namespace {

// The program's own code is under the GPL version 3 or any later version (LICENSE). Qt Charts is
// offered under the GPL version 3 only, which that licence allows: the program as built, linked with
// it, is distributed under the version 3.
const char* const programLicence = "Licence : GNU GPL version 3 ou ultérieure (GPL-3.0-or-later).";

} // namespace

// Builds one HTML table row per entry of a local array, so adding a library means adding one
// entry. The SQLite version comes from the caller, while Qt and libsodium are asked for theirs at
// run time; an empty version leaves its cell blank.
QString TAbout::librariesText(const QString& sqliteVersion) {
    const struct {
        const char* name;
        QString version;
        const char* use;
        const char* licence;
    } libraries[] = {
        {"Qt", QString::fromLatin1(qVersion()), "fenêtres, base de données, impression",
         "LGPL version 3"},
        {"Qt Charts", QString::fromLatin1(qVersion()), "graphiques", "GPL version 3"},
        {"SQLite", sqliteVersion, "moteur de la base de données", "domaine public"},
        {"libsodium", QString::fromLatin1(sodium_version_string()), "mots de passe des dossiers", "ISC"},
        {"libgcab", QString(), "archives des sauvegardes (.bkp)", "LGPL version 2.1 ou ultérieure"},
        {"GLib", QString(), "utilisée par libgcab", "LGPL version 2.1 ou ultérieure"},
        {"SimpleIni", QString(), "fichiers compte.ini et db.ini", "MIT"},
    };
    QString html = QStringLiteral("<table cellspacing=\"4\"><tr><th align=\"left\">Bibliothèque</th>"
                                  "<th align=\"left\">Version</th><th align=\"left\">Rôle</th>"
                                  "<th align=\"left\">Licence</th></tr>");
    // Only the version is escaped. The name, use and licence go in as they are, so a "<" or "&" in
    // a new entry has to be written as HTML. Passing the four texts to a single arg call also
    // keeps a "%1" inside one of them from being replaced by the next.
    for (const auto& l : libraries) {
        html += QStringLiteral("<tr><td><b>%1</b></td><td>%2</td><td>%3</td><td>%4</td></tr>")
                    .arg(QString::fromUtf8(l.name), l.version.toHtmlEscaped(), QString::fromUtf8(l.use),
                         QString::fromUtf8(l.licence));
    }
    return html + QStringLiteral("</table>");
}

// Builds the window once, from top to bottom; nothing is refreshed later, and the context is not
// kept as a member. The widgets are children of the dialog, which deletes them with itself.
TAbout::TAbout(WindowContext& ctx, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TAbout"));
    auto* lay = new QVBoxLayout(this);
    // The version macro must expand to a quoted string literal, because QStringLiteral works on
    // literals only.
    Lab_Version = new QLabel(QStringLiteral("Cartovanel ") + QStringLiteral(CARTOVANEL_VERSION), this);
    Lab_Version->setObjectName(QStringLiteral("Lab_Version"));
    // A copy of the label's font: the changes show only once setFont hands it back.
    QFont f = Lab_Version->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    Lab_Version->setFont(f);
    lay->addWidget(Lab_Version);
    lay->addWidget(new QLabel(QStringLiteral("Gestion de comptes bancaires personnels."), this));
    Lab_Licence = new QLabel(QString::fromUtf8(programLicence), this);
    Lab_Licence->setObjectName(QStringLiteral("Lab_Licence"));
    lay->addWidget(Lab_Licence);
    lay->addSpacing(6);
    lay->addWidget(new QLabel(QStringLiteral("Bibliothèques utilisées :"), this));
    Memo_Libraries = new QTextBrowser(this);
    Memo_Libraries->setObjectName(QStringLiteral("Memo_Libraries"));
    Memo_Libraries->setHtml(librariesText(ctx.db.sqliteVersion()));
    Memo_Libraries->setMinimumSize(560, 210);
    // The stretch of 1 gives the list the extra height when the window is enlarged.
    lay->addWidget(Memo_Libraries, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Btn_Close = new QPushButton(QStringLiteral(" &Fermer"), this);
    Btn_Close->setObjectName(QStringLiteral("Btn_Close"));
    // Enter closes the window as a click does.
    Btn_Close->setDefault(true);
    connect(Btn_Close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(Btn_Close);
    lay->addLayout(buttons);
    prepareWindow(ctx, this, QStringLiteral("  À propos"));
}
