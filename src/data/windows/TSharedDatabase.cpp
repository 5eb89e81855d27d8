// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "data/windows/TSharedDatabase.h"

#include "data/ServerCheck.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/PrepareWindow.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Edits where the database lives: a local file or a PostgreSQL server. The fields start from a
// copy of the current settings, and settings() lays their contents back over that copy, so the
// test, the saving and the caller all work from the same values. Choosing a provider enables or
// disables the server fields. Saving checks the fields, writes the settings file and only then
// accepts; the password stays in its field and is handed out separately by password(). The list
// below gives the SSL modes in the order the box shows them.
const QStringList sslModes = {QStringLiteral("disable"), QStringLiteral("allow"), QStringLiteral("prefer"),
                              QStringLiteral("require"), QStringLiteral("verify-ca"),
                              QStringLiteral("verify-full")};

} // namespace

// The current settings are copied, so the caller's object is not touched by the editing; dialogs
// is kept by reference and must outlive the window.
TSharedDatabase::TSharedDatabase(const DbIni& current, QString dbIniPath, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), current_(current), dbIniPath_(std::move(dbIniPath)), dialogs_(dialogs) {
    setObjectName(QStringLiteral("TSharedDatabase"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);

    Cb_Provider = new QComboBox(this);
    Cb_Provider->setObjectName(QStringLiteral("Cb_Provider"));
    // The order of the two entries is relied upon: index 1 means the server in providerChanged(),
    // settings() and password().
    Cb_Provider->addItem(QStringLiteral("SQLite (fichier sur cet ordinateur)"), QStringLiteral("SQLite"));
    Cb_Provider->addItem(QStringLiteral("PostgreSQL (serveur partagé)"), QStringLiteral("PostgreSQL"));
    Cb_Provider->setCurrentIndex(current.isServer() ? 1 : 0);
    form->addRow(QStringLiteral("&Base de données :"), Cb_Provider);

    Lbl_File = new QLabel(this);
    Lbl_File->setObjectName(QStringLiteral("Lbl_File"));
    Lbl_File->setWordWrap(true);
    form->addRow(QString(), Lbl_File);

    Ed_Host = new QLineEdit(current.Host, this);
    Ed_Host->setObjectName(QStringLiteral("Ed_Host"));
    Ed_Host->setPlaceholderText(QStringLiteral("nom ou adresse du serveur"));
    form->addRow(QStringLiteral("&Serveur :"), Ed_Host);

    Ed_Port = new QSpinBox(this);
    Ed_Port->setObjectName(QStringLiteral("Ed_Port"));
    Ed_Port->setRange(1, 65535);
    // A stored port outside 1 to 65535, such as 0, is replaced by PostgreSQL's usual 5432;
    // otherwise the spin box would clamp it to a limit, 0 becoming 1.
    Ed_Port->setValue(current.Port > 0 && current.Port <= 65535 ? current.Port : 5432);
    form->addRow(QStringLiteral("&Port :"), Ed_Port);

    Ed_Database = new QLineEdit(current.Database, this);
    Ed_Database->setObjectName(QStringLiteral("Ed_Database"));
    form->addRow(QStringLiteral("B&ase :"), Ed_Database);

    Ed_User = new QLineEdit(current.User, this);
    Ed_User->setObjectName(QStringLiteral("Ed_User"));
    form->addRow(QStringLiteral("&Utilisateur :"), Ed_User);

    Cb_SslMode = new QComboBox(this);
    Cb_SslMode->setObjectName(QStringLiteral("Cb_SslMode"));
    Cb_SslMode->addItems(sslModes);
    // An SSL mode that is not in the list, or is spelled differently, gives -1 and falls back to
    // "prefer".
    const int ssl = sslModes.indexOf(current.SslMode);
    Cb_SslMode->setCurrentIndex(ssl >= 0 ? ssl : sslModes.indexOf(QStringLiteral("prefer")));
    Cb_SslMode->setToolTip(QStringLiteral("verify-full est conseillé pour un serveur hors du réseau local"));
    form->addRow(QStringLiteral("&Chiffrement (SSL) :"), Cb_SslMode);

    Ed_Password = new QLineEdit(this);
    Ed_Password->setObjectName(QStringLiteral("Ed_Password"));
    Ed_Password->setEchoMode(QLineEdit::Password);
    Ed_Password->setPlaceholderText(QStringLiteral("vide : celui du fichier ~/.pgpass"));
    Ed_Password->setToolTip(QStringLiteral("Le mot de passe n'est jamais enregistré : le programme le demande à "
                                           "chaque démarrage s'il n'est pas dans ~/.pgpass."));
    form->addRow(QStringLiteral("&Mot de passe :"), Ed_Password);

    auto* buttons = new QDialogButtonBox(this);
    // The action role keeps the dialog open after a test; the accept and reject roles are for the
    // other two buttons.
    Btn_Test = buttons->addButton(QStringLiteral("&Tester la connexion"), QDialogButtonBox::ActionRole);
    Btn_Test->setObjectName(QStringLiteral("Btn_Test"));
    Btn_Ok = buttons->addButton(QStringLiteral("&Enregistrer"), QDialogButtonBox::AcceptRole);
    Btn_Ok->setObjectName(QStringLiteral("Btn_Ok"));
    Btn_Ok->setDefault(true);
    Btn_Cancel = buttons->addButton(QStringLiteral("Annuler"), QDialogButtonBox::RejectRole);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    layout->addWidget(buttons);

    connect(Btn_Test, &QPushButton::clicked, this, &TSharedDatabase::Btn_TestClick);
    // Goes through Btn_OkClick() instead of straight to accept(), so the window stays open when a
    // check or the writing fails.
    connect(Btn_Ok, &QPushButton::clicked, this, &TSharedDatabase::Btn_OkClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Cb_Provider, &QComboBox::currentIndexChanged, this, [this] { providerChanged(); });
    // Called by hand because the provider was selected before the signal was connected; without it
    // the fields would not match the first choice.
    providerChanged();
    setMinimumWidth(460);
    prepareWindow(this, QStringLiteral("  Base de données partagée"));
}

void TSharedDatabase::providerChanged() {
    const bool server = Cb_Provider->currentIndex() == 1;
    for (QWidget* w : std::initializer_list<QWidget*>{Ed_Host, Ed_Port, Ed_Database, Ed_User, Cb_SslMode,
                                                      Ed_Password, Btn_Test}) {
        // Disabled fields keep their text, so going to the file and back to the server loses
        // nothing typed.
        w->setEnabled(server);
    }
    Lbl_File->setText(server ? QStringLiteral("Les dossiers sont sur le serveur, partagés par les ordinateurs "
                                              "de la maison.")
                             : QStringLiteral("Les dossiers sont dans le fichier %1 de cet ordinateur.")
                                   .arg(current_.databaseFileName()));
}

// Starts from the settings received, so a value that has no field in this window passes through
// unchanged.
DbIni TSharedDatabase::settings() const {
    DbIni d = current_;
    // Three cases: the server chosen writes its provider; a change from server to file writes the
    // file provider; file kept as file leaves the stored provider text as it was.
    if (Cb_Provider->currentIndex() == 1) {
        d.DataBaseProvider = QStringLiteral("PostgreSQL");
    } else if (current_.isServer()) {
        d.DataBaseProvider = QStringLiteral("OLEDB"); // the file, as before the server was chosen
    }
    // The server fields are stored even when the file is chosen, so they can be offered again
    // later. Blanks around the texts are dropped, which also makes a field of blanks count as
    // empty in Btn_OkClick().
    d.Host = Ed_Host->text().trimmed();
    d.Port = Ed_Port->value();
    d.Database = Ed_Database->text().trimmed();
    d.User = Ed_User->text().trimmed();
    d.SslMode = Cb_SslMode->currentText();
    return d;
}

// Empty for the file even when text remains in the disabled password field.
QString TSharedDatabase::password() const { return Cb_Provider->currentIndex() == 1 ? Ed_Password->text() : QString(); }

void TSharedDatabase::Btn_TestClick() {
    // The test uses the fields as they stand, before anything is saved.
    const DbIni d = settings();
    try {
        // A schema version above 0 means the program's tables are already there; otherwise the
        // message says they will be prepared at the first opening.
        const ServerCheck c = checkServer(d.serverSettings(), Ed_Password->text());
        dialogs_.information(
            this, c.schemaVersion > 0
                      ? QStringLiteral("Connexion réussie au serveur PostgreSQL %1.{CR}La base « %2 » contient déjà "
                                       "des dossiers Cartovanel.")
                            .arg(c.serverVersion, d.Database)
                      : QStringLiteral("Connexion réussie au serveur PostgreSQL %1.{CR}La base « %2 » est vide : "
                                       "le programme y préparera ses tables à sa première ouverture.")
                            .arg(c.serverVersion, d.Database));
    } catch (const DbError& e) {
        dialogs_.error(this,
                       QStringLiteral("Impossible de joindre le serveur PostgreSQL « %1 » (base « %2 ») :{CR}%3")
                           .arg(d.Host, d.Database, e.text()),
                       e.detail());
    }
}

void TSharedDatabase::Btn_OkClick() {
    const DbIni d = settings();
    // Host and database name are required only for a server. The user name may stay empty, and the
    // focus goes to the first of the two required fields that is missing.
    if (d.isServer() && (d.Host.isEmpty() || d.Database.isEmpty())) {
        dialogs_.error(this, QStringLiteral("Indiquez le serveur et la base de données."));
        (d.Host.isEmpty() ? Ed_Host : Ed_Database)->setFocus();
        return;
    }
    // Written before accept(), so an Accepted result tells the caller that the settings are on
    // disk; a failed write keeps the window open with its contents.
    if (!d.save(dbIniPath_)) {
        dialogs_.error(this, QStringLiteral("Impossible d'écrire le fichier %1.").arg(dbIniPath_));
        return;
    }
    accept();
}
