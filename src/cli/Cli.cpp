// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "cli/Cli.h"

#include "app/Core.h"
#include "automatic/Automatic.h"
#include "automatic/Forecast.h"
#include "categories/AssignmentRules.h"
#include "categories/DefaultCategories.h"
#include "data/Backup.h"
#include "data/Format.h"
#include "data/Journal.h"
#include "data/Migration.h"
#include "data/Money.h"
#include "data/AttributeStore.h"
#include "exchange/BankCsv.h"
#include "exchange/CsvProfiles.h"
#include "exchange/Exchange.h"
#include "exchange/Fields.h"
#include "exchange/QifStatement.h"
#include "exchange/StatementFormats.h"
#include "exchange/StatementImport.h"
#include "exchange/StatementPlan.h"
#include "exchange/TextCodec.h"
#include "folders/Folders.h"
#include "folders/Password.h"
#include "ledger/Ledger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>
#include <vector>

namespace Cli {

namespace {

// The exit status of an import that stored what it could read and refused unreadable lines.
constexpr int refusedLines = 3;

// A failure told to the user in one French sentence; nothing has been written.
struct Failure {
    QString text;
    int status = 1;
};

struct Options {
    QString command, file, folder, account, format, dateOrder, duplicates, from, to, passwordFile, passphraseFile, months;
    QString title, bankName, iban, openingBalance, openingDate;
    // A bank's CSV read with a saved profile or the columns given, one block of a QIF file.
    QString profile, columns, skip, qifAccount;
    // compte-cli database: the settings of db.ini; the server's password for every command.
    QString provider, host, port, database, user, sslMode, serverPasswordFile;
    bool show = false;
    bool yes = false;
    bool encrypt = false;
    bool replace = false;
    bool json = false;
    bool defaultCategories = false;
    bool preview = false, createAccounts = false;
    bool keepEdited = false, removeEdited = false;
};

const QStringList valueOptions = {"--folder", "--account", "--format", "--date-order",
                                  "--duplicates", "--from", "--to", "--password-file",
                                  "--title", "--bank", "--iban", "--opening-balance", "--opening-date",
                                  "--profile", "--columns", "--skip", "--qif-account", "--passphrase-file",
                                  "--months", "--provider", "--host", "--port", "--database", "--user",
                                  "--sslmode", "--server-password-file"};

// The commands that change nothing in the database: they open it for reading only, so they work while
// the program holds it.
const QStringList readingCommands = {"folders", "accounts", "balances", "export", "check", "forecast", "history",
                                     "imports", "rules"};

// The commands that can print their lines as JSON objects (--json) for scripts.
const QStringList jsonCommands = {"folders", "accounts", "balances", "forecast", "history", "imports", "rules"};

// What each command takes: its file argument, whether --folder and --account are required, and its
// help text.
struct CliCommand {
    QString name;
    enum class File { None, Optional, Required } file = File::None;
    bool folder = false, account = false;
    QString help;
};

const std::vector<CliCommand>& commands() {
    static const std::vector<CliCommand> list = {
        {"import", CliCommand::File::Required, true, false,
         "compte-cli import FICHIER --folder DOSSIER --account COMPTE [--format qif|text]\n"
         "           [--date-order dmy|mdy] [--duplicates skip|keep] [--password-file FICHIER]\n"
         "           [--profile NOM | --columns date=1,titre=3,debit=4,credit=5 [--skip N]]\n"
         "           [--qif-account NOM]\n"
         "  Importe un relevé QIF ou texte dans le compte ; les opérations déjà présentes sont ignorées\n"
         "  (--duplicates keep les importe quand même). Sort avec 0 quand chaque ligne est importée ou\n"
         "  ignorée comme doublon, 3 quand des lignes illisibles ont été refusées (les autres sont\n"
         "  importées, les refusées sont citées sur la sortie d'erreur), 1 en cas d'échec (rien n'est\n"
         "  importé, ainsi quand la base est ouverte par Cartovanel).\n"
         "  --profile lit le CSV d'une banque avec le profil de colonnes enregistré sous ce nom ; --columns\n"
         "  dit les colonnes (comptées à partir de 1 : date, valeur, titre, memo, montant, debit, credit,\n"
         "  categorie, souscategorie, reference, cheque, type, compte) et --skip les lignes avant la\n"
         "  première opération. --qif-account n'importe que le bloc !Account de ce nom d'un fichier QIF.\n"
         "compte-cli import RELEVE --folder DOSSIER [--account COMPTE] [--preview] [--create-accounts]\n"
         "           [--duplicates skip|keep] [--password-file FICHIER]\n"
         "  Un relevé bancaire (OFX, QFX, camt.053, camt.052), reconnu à son contenu : chaque compte du\n"
         "  fichier va au compte du dossier de même IBAN ou de même RIB ; --account donne celui d'un\n"
         "  fichier d'un seul compte, --create-accounts crée ceux que le dossier n'a pas (sinon la\n"
         "  commande les cite et sort avec 1 sans rien écrire). Les doublons probables sont laissés de\n"
         "  côté (--duplicates keep les importe), une opération saisie non pointée que le relevé\n"
         "  confirme est pointée. --preview affiche la décision de chaque ligne (état, date, montant,\n"
         "  libellé) et n'écrit rien.\n"},
        {"export", CliCommand::File::Required, true, true,
         "compte-cli export FICHIER --folder DOSSIER --account COMPTE [--format qif|text]\n"
         "           [--from jj/mm/aaaa] [--to jj/mm/aaaa] [--password-file FICHIER]\n"
         "  Exporte les opérations du compte en QIF (.qif) ou en texte (; pour .csv, tabulation sinon).\n"},
        {"accounts", CliCommand::File::None, true, false,
         "compte-cli accounts --folder DOSSIER [--password-file FICHIER] [--json]\n"
         "  Une ligne par compte : titre, solde réel, solde prévisionnel, montant à pointer. Avec --json,\n"
         "  un objet par ligne : id, title, bank, currency, real, estimated, toCheck.\n"},
        {"forecast", CliCommand::File::None, true, false,
         "compte-cli forecast --folder DOSSIER [--account COMPTE] [--months N] [--password-file FICHIER]\n"
         "  Le solde prévisionnel à partir du solde réel d'aujourd'hui, sur N mois (de 1 à 24, 3 par défaut) :\n"
         "  une ligne par mouvement daté (date, titre, montant, solde après lui), du plus ancien au plus\n"
         "  récent ; sans --account, de tous les comptes du dossier, les virements entre eux s'annulant.\n"},
        {"folders", CliCommand::File::None, false, false,
         "compte-cli folders [--json]\n"
         "  Une ligne par dossier : nom, nombre de comptes, protégé par un mot de passe (oui/non). Avec\n"
         "  --json, un objet par ligne : id, name, accounts, password (true/false).\n"},
        {"balances", CliCommand::File::None, false, false,
         "compte-cli balances [--folder DOSSIER] [--password-file FICHIER] [--json]\n"
         "  Les trois soldes de chaque compte et les totaux du dossier ; sans --folder, de chaque dossier\n"
         "  sans mot de passe. Avec --json, un objet par compte (kind \"account\", folder, id, title,\n"
         "  currency, real, estimated, toCheck) puis un par total (kind \"total\", folder, currency, real,\n"
         "  estimated, toCheck).\n"},
        {"folder-create", CliCommand::File::Required, false, false,
         "compte-cli folder-create NOM [--password-file FICHIER] [--default-categories]\n"
         "  Crée le dossier NOM, comme la commande « Créer un dossier » : protégé par le mot de passe de la\n"
         "  première ligne de FICHIER quand il est donné, avec les types d'opération habituels et, avec\n"
         "  --default-categories, le plan de catégories par défaut.\n"},
        {"account-create", CliCommand::File::None, true, false,
         "compte-cli account-create --folder DOSSIER --title TITRE [--bank BANQUE] [--iban IBAN]\n"
         "           [--opening-balance MONTANT] [--opening-date jj/mm/aaaa] [--password-file FICHIER]\n"
         "  Crée un compte dans le dossier, comme la fenêtre « Saisie d'une banque » : son opération\n"
         "  « SOLDE INITIAL » porte le solde d'ouverture (0 par défaut), datée du jour d'ouverture, sinon\n"
         "  du 1er janvier de l'année.\n"},
        {"backup", CliCommand::File::Optional, false, false,
         "compte-cli backup [FICHIER] [--yes] [--encrypt --passphrase-file FICHIER]\n"
         "  Sauvegarde la base et les images ; sans FICHIER, dans le dossier Backup sous un nom nouveau.\n"
         "  Un FICHIER qui existe déjà n'est remplacé qu'avec --yes. Avec --encrypt, la sauvegarde est\n"
         "  chiffrée avec la phrase secrète de la première ligne du fichier donné : une phrase secrète\n"
         "  perdue ne peut pas être retrouvée, et la sauvegarde ne peut plus être restaurée.\n"},
        {"restore", CliCommand::File::Required, false, false,
         "compte-cli restore FICHIER --yes [--passphrase-file FICHIER]\n"
         "  Remplace toutes les données par celles de la sauvegarde, après avoir vérifié la sauvegarde ;\n"
         "  les données actuelles sont d'abord conservées dans Backup/AVANT_RESTAURATION_....bkp. Une\n"
         "  sauvegarde chiffrée demande sa phrase secrète.\n"},
        {"check", CliCommand::File::None, false, false,
         "compte-cli check\n"
         "  Vérifie l'intégrité de la base, les soldes enregistrés contre les sommes des opérations et les\n"
         "  fichiers ou lignes orphelins ; sort avec 1 à la moindre anomalie.\n"},
        {"undo", CliCommand::File::None, false, false,
         "compte-cli undo [--folder DOSSIER] [--password-file FICHIER]\n"
         "  Annule la dernière commande du dossier (sans --folder : du seul dossier sans mot de passe).\n"},
        {"redo", CliCommand::File::None, false, false,
         "compte-cli redo [--folder DOSSIER] [--password-file FICHIER]\n"
         "  Rétablit la dernière commande annulée du dossier.\n"},
        {"history", CliCommand::File::None, false, false,
         "compte-cli history [--folder DOSSIER] [--password-file FICHIER]\n"
         "  Les étapes du journal, la plus récente d'abord : dossier, numéro, date, commande, état\n"
         "  (faite ou annulée) ; sans --folder, de chaque dossier sans mot de passe.\n"},
        {"imports", CliCommand::File::None, false, false,
         "compte-cli imports [--folder DOSSIER] [--password-file FICHIER]\n"
         "  Les imports de relevés du dossier, le plus récent d'abord : numéro, date, fichier, format, lignes\n"
         "  du fichier, opérations importées, opérations saisies pointées, doublons laissés de côté.\n"},
        {"rules", CliCommand::File::None, true, false,
         "compte-cli rules --folder DOSSIER [--password-file FICHIER] [--json]\n"
         "  Les règles d'affectation du dossier, dans leur ordre, une par ligne : rang, champ (libellé ou\n"
         "  mémo), condition (contient, commence par, correspond à), texte, montant minimum et maximum\n"
         "  (vides sans borne), compte (vide : tous), catégorie, libellé et type donnés. Avec --json, un\n"
         "  objet par règle : position, field, match, pattern, amountFrom, amountTo, account, category,\n"
         "  title, type.\n"},
        {"undo-import", CliCommand::File::Required, false, false,
         "compte-cli undo-import NUMÉRO [--folder DOSSIER] [--keep-edited | --remove-edited]\n"
         "           [--password-file FICHIER]\n"
         "  Annule un import (son numéro dans compte-cli imports), même après d'autres commandes : ses\n"
         "  opérations sont retirées avec leurs effets sur les soldes, les opérations saisies qu'il avait\n"
         "  pointées sont dépointées ; le même fichier pourra être importé de nouveau. Quand des opérations\n"
         "  de l'import ont été modifiées depuis, elles sont citées et rien n'est fait (sortie 1) sans\n"
         "  --keep-edited (elles restent telles quelles) ou --remove-edited (elles partent avec l'import).\n"},
        {"run-standing-orders", CliCommand::File::None, false, false,
         "compte-cli run-standing-orders [--folder DOSSIER] [--password-file FICHIER]\n"
         "  Passe les opérations automatiques et les échéances arrivées à terme (pour une tâche cron), les\n"
         "  retards compris, puis le nombre d'opérations de chaque opération automatique ; sans --folder,\n"
         "  dans chaque dossier sans mot de passe. Chaque dossier est passé en entier ou pas du tout : un\n"
         "  dossier en échec est signalé à part et n'empêche pas les autres.\n"},
        {"database", CliCommand::File::None, false, false,
         "compte-cli database --show | --provider sqlite | --provider postgresql --host HÔTE\n"
         "           --database BASE [--port PORT] [--user UTILISATEUR] [--sslmode MODE]\n"
         "  Montre ou change où sont les dossiers (db.ini) : le fichier de cet ordinateur (sqlite) ou une\n"
         "  base partagée sur un serveur PostgreSQL ; le changement vaut au prochain démarrage. Le mode SSL\n"
         "  est prefer par défaut, verify-full conseillé hors du réseau local. Le mot de passe n'est jamais\n"
         "  enregistré : chaque commande le trouve dans ~/.pgpass (ou PGPASSFILE), ou sur la première\n"
         "  ligne du fichier donné par --server-password-file FICHIER.\n"},
        {"migrate", CliCommand::File::None, false, false,
         "compte-cli migrate --to postgresql://UTILISATEUR@HÔTE[:PORT]/BASE|FICHIER.db [--replace]\n"
         "  Copie toute la base (dossiers, comptes, opérations, catégories, budget, images) vers une base\n"
         "  PostgreSQL ou vers un fichier SQLite, puis compare chaque table, les nombres de lignes et les\n"
         "  sommes. Une destination qui contient déjà des données est refusée, sauf avec --replace qui la\n"
         "  vide d'abord. Le mot de passe du serveur se garde dans ~/.pgpass (jamais dans l'adresse).\n"},
    };
    return list;
}

const CliCommand* findCommand(const QString& name) {
    for (const CliCommand& c : commands()) {
        if (c.name == name) {
            return &c;
        }
    }
    return nullptr;
}

QStringList commandNames() {
    QStringList names;
    for (const CliCommand& c : commands()) {
        names << c.name;
    }
    return names;
}

Options parse(const QStringList& args) {
    Options o;
    QStringList positional;
    for (qsizetype i = 0; i < args.size(); ++i) {
        QString a = args[i];
        QString value;
        bool hasValue = false;
        if (a.startsWith(QLatin1String("--")) && a.contains(QLatin1Char('='))) {
            value = a.mid(a.indexOf(QLatin1Char('=')) + 1);
            a = a.left(a.indexOf(QLatin1Char('=')));
            hasValue = true;
        }
        if (valueOptions.contains(a)) {
            if (!hasValue) {
                if (i + 1 >= args.size()) {
                    throw Failure{QStringLiteral("L'option %1 attend une valeur.").arg(a), 2};
                }
                value = args[++i];
            }
            QString* slot = a == QLatin1String("--folder")       ? &o.folder
                            : a == QLatin1String("--account")    ? &o.account
                            : a == QLatin1String("--format")     ? &o.format
                            : a == QLatin1String("--date-order") ? &o.dateOrder
                            : a == QLatin1String("--duplicates") ? &o.duplicates
                            : a == QLatin1String("--from")       ? &o.from
                            : a == QLatin1String("--to")         ? &o.to
                            : a == QLatin1String("--title")      ? &o.title
                            : a == QLatin1String("--bank")       ? &o.bankName
                            : a == QLatin1String("--iban")       ? &o.iban
                            : a == QLatin1String("--opening-balance") ? &o.openingBalance
                            : a == QLatin1String("--opening-date")    ? &o.openingDate
                            : a == QLatin1String("--profile")    ? &o.profile
                            : a == QLatin1String("--columns")    ? &o.columns
                            : a == QLatin1String("--skip")       ? &o.skip
                            : a == QLatin1String("--qif-account") ? &o.qifAccount
                            : a == QLatin1String("--passphrase-file") ? &o.passphraseFile
                            : a == QLatin1String("--months")     ? &o.months
                            : a == QLatin1String("--provider")   ? &o.provider
                            : a == QLatin1String("--host")       ? &o.host
                            : a == QLatin1String("--port")       ? &o.port
                            : a == QLatin1String("--database")   ? &o.database
                            : a == QLatin1String("--user")       ? &o.user
                            : a == QLatin1String("--sslmode")    ? &o.sslMode
                            : a == QLatin1String("--server-password-file") ? &o.serverPasswordFile
                                                                 : &o.passwordFile;
            *slot = value;
        } else if (a == QLatin1String("--show") && !hasValue) {
            o.show = true;
        } else if (a == QLatin1String("--yes") && !hasValue) {
            o.yes = true;
        } else if (a == QLatin1String("--encrypt") && !hasValue) {
            o.encrypt = true;
        } else if (a == QLatin1String("--replace") && !hasValue) {
            o.replace = true;
        } else if (a == QLatin1String("--json") && !hasValue) {
            o.json = true;
        } else if (a == QLatin1String("--default-categories") && !hasValue) {
            o.defaultCategories = true;
        } else if (a == QLatin1String("--preview") && !hasValue) {
            o.preview = true;
        } else if (a == QLatin1String("--create-accounts") && !hasValue) {
            o.createAccounts = true;
        } else if (a == QLatin1String("--keep-edited") && !hasValue) {
            o.keepEdited = true;
        } else if (a == QLatin1String("--remove-edited") && !hasValue) {
            o.removeEdited = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            throw Failure{QStringLiteral("Option inconnue : %1").arg(a), 2};
        } else {
            positional << a;
        }
    }
    if (positional.isEmpty()) {
        throw Failure{QStringLiteral("Indiquez une commande : %1.").arg(commandNames().join(QStringLiteral(", "))), 2};
    }
    o.command = positional.takeFirst();
    const CliCommand* cmd = findCommand(o.command);
    if (!cmd) {
        throw Failure{QStringLiteral("Commande inconnue : %1").arg(o.command), 2};
    }
    if (cmd->file == CliCommand::File::None && !positional.isEmpty()) {
        throw Failure{QStringLiteral("La commande %1 n'attend pas de fichier.").arg(o.command), 2};
    }
    if (o.command == QLatin1String("folder-create") && positional.size() != 1) {
        throw Failure{QStringLiteral("La commande folder-create attend le nom du dossier."), 2};
    }
    if (positional.size() > 1 || (cmd->file == CliCommand::File::Required && positional.isEmpty())) {
        throw Failure{QStringLiteral("La commande %1 attend un fichier.").arg(o.command), 2};
    }
    o.file = positional.value(0);
    if (cmd->account && o.account.isEmpty()) {
        throw Failure{QStringLiteral("Indiquez le compte avec --account."), 2};
    }
    if (cmd->folder && o.folder.isEmpty()) {
        throw Failure{QStringLiteral("Indiquez le dossier avec --folder."), 2};
    }
    if (o.command == QLatin1String("account-create") && o.title.trimmed().isEmpty()) {
        throw Failure{QStringLiteral("Indiquez le titre du compte avec --title."), 2};
    }
    if (o.json && !jsonCommands.contains(o.command)) {
        throw Failure{QStringLiteral("La commande %1 n'a pas de sortie --json.").arg(o.command), 2};
    }
    for (const auto& [value, allowed, name] :
         {std::tuple{o.format, QStringList{"qif", "text"}, "--format"},
          std::tuple{o.dateOrder, QStringList{"dmy", "mdy"}, "--date-order"},
          std::tuple{o.duplicates, QStringList{"skip", "keep"}, "--duplicates"}}) {
        if (!value.isEmpty() && !allowed.contains(value)) {
            throw Failure{QStringLiteral("Valeur de %1 inconnue : %2 (%3)")
                              .arg(QLatin1String(name), value, allowed.join(QStringLiteral(" ou "))),
                          2};
        }
    }
    if (!o.skip.isEmpty() && o.columns.isEmpty()) {
        throw Failure{QStringLiteral("--skip accompagne --columns."), 2};
    }
    if (!o.profile.isEmpty() && !o.columns.isEmpty()) {
        throw Failure{QStringLiteral("Donnez --profile ou --columns, pas les deux."), 2};
    }
    if (!o.qifAccount.isEmpty() && (!o.profile.isEmpty() || !o.columns.isEmpty())) {
        throw Failure{QStringLiteral("--qif-account vaut pour un fichier QIF, --profile et --columns pour un CSV."), 2};
    }
    return o;
}

QDate parseDay(const QString& text, const char* option) {
    const QDate d = Format::parseDate(text);
    if (!d.isValid()) {
        throw Failure{QStringLiteral("La date de %1 doit s'écrire jj/mm/aaaa : %2").arg(QLatin1String(option), text), 2};
    }
    return d;
}

// The password on the first line of a file (a password never goes on the command line, where other
// users of the machine could read it).
QString readPasswordFile(const QString& passwordFile) {
    QFile f(passwordFile);
    if (!f.open(QIODevice::ReadOnly)) {
        throw Failure{QStringLiteral("Impossible de lire le fichier du mot de passe %1 : %2")
                          .arg(passwordFile, f.errorString())};
    }
    QString typed = QString::fromUtf8(f.readLine(4096));
    while (typed.endsWith(QLatin1Char('\n')) || typed.endsWith(QLatin1Char('\r'))) {
        typed.chop(1);
    }
    return typed;
}

// Checks the folder's password, when it has one, against the first line of passwordFile. A password
// still stored in the older plain form is replaced by its hash, as the program's own opening does.
void unlockFolder(const TDataModule1& dm1, const ProfileRow& p, const QString& passwordFile) {
    if (p.LoginPassword.isEmpty()) {
        return;
    }
    if (passwordFile.isEmpty()) {
        throw Failure{QStringLiteral("Le dossier %1 est protégé par un mot de passe : "
                                     "donnez-le avec --password-file FICHIER.")
                          .arg(p.LoginName)};
    }
    const QString typed = readPasswordFile(passwordFile);
    // Wrong tries are counted with the window's: past five in a row, each check waits longer.
    Password::Tries tries(Password::Tries::fileIn(AppPaths::resolve().root));
    if (const int wait = tries.waitSeconds(p.ID, QDateTime::currentDateTime()); wait > 0) {
        QThread::sleep(static_cast<unsigned long>(wait));
    }
    if (!Folders::checkPassword(dm1, p.ID, typed)) {
        tries.failed(p.ID, QDateTime::currentDateTime());
        throw Failure{QStringLiteral("Mot de passe incorrect pour le dossier %1.").arg(p.LoginName)};
    }
    tries.succeeded(p.ID);
}

ProfileRow findFolder(const TDataModule1& dm1, const QString& name) {
    for (const ProfileRow& p : dm1.profiles()) {
        if (p.LoginName == name) {
            return p;
        }
    }
    throw Failure{QStringLiteral("Aucun dossier ne s'appelle %1.").arg(name)};
}

// Opens the folder named: its password, when it has one, is the first line of --password-file.
qint64 openFolder(const TDataModule1& dm1, Session& session, const Options& o) {
    const ProfileRow p = findFolder(dm1, o.folder);
    unlockFolder(dm1, p, o.passwordFile);
    session.setFolder(p.ID, p.LoginName);
    return p.ID;
}

// The folders a command works on: the one named (unlocked), or every folder without a password; the
// names of those left out because of their password go to skipped.
std::vector<ProfileRow> chosenFolders(const TDataModule1& dm1, const Options& o, QStringList* skipped) {
    if (!o.folder.isEmpty()) {
        const ProfileRow p = findFolder(dm1, o.folder);
        unlockFolder(dm1, p, o.passwordFile);
        return {p};
    }
    std::vector<ProfileRow> out;
    for (const ProfileRow& p : dm1.profiles()) {
        if (p.LoginPassword.isEmpty()) {
            out.push_back(p);
        } else {
            *skipped << p.LoginName;
        }
    }
    return out;
}

void saySkipped(const QStringList& skipped, QTextStream& err) {
    for (const QString& name : skipped) {
        err << QStringLiteral("Dossier %1 laissé de côté : il est protégé par un mot de passe (indiquez --folder "
                              "et --password-file).")
                   .arg(name)
            << '\n';
    }
}

BankAccountRow findAccount(const TDataModuleBank& bank, qint64 folder, const QString& title) {
    for (const BankAccountRow& a : bank.bankAccounts(folder)) {
        if (a.Title == title) {
            return a;
        }
    }
    throw Failure{QStringLiteral("Le dossier n'a pas de compte %1.").arg(title)};
}

// The separator a header line uses: the most frequent of tab, ";", ",", "|".
QString guessSeparator(const QString& header) {
    QString best = QStringLiteral("\t");
    int most = 0;
    for (const QString& s : {QStringLiteral("\t"), QStringLiteral(";"), QStringLiteral(","), QStringLiteral("|")}) {
        const int n = Fields::countSeparators(header, s);
        if (n > most) {
            most = n;
            best = s;
        }
    }
    return best;
}

// The links the import wizard makes by itself: each header column named like a field (case aside).
QStringList automaticLinks(const QStringList& header) {
    QStringList links;
    QStringList free = Exchange::fieldLabels();
    for (const QString& column : header) {
        for (qsizetype i = 0; i < free.size(); ++i) {
            if (free[i].compare(column, Qt::CaseInsensitive) == 0) {
                links << free[i] + QStringLiteral(" = ") + column;
                free.removeAt(i);
                break;
            }
        }
    }
    return links;
}

bool isQif(const Options& o) {
    return o.format.isEmpty() ? QFileInfo(o.file).suffix().compare(QLatin1String("qif"), Qt::CaseInsensitive) == 0
                              : o.format == QLatin1String("qif");
}

Values::DateOrder dateOrderOf(const Options& o) {
    return o.dateOrder == QLatin1String("dmy")   ? Values::DateOrder::DayMonth
           : o.dateOrder == QLatin1String("mdy") ? Values::DateOrder::MonthDay
                                                 : Values::DateOrder::Auto;
}

// A bank's CSV read with the columns given or a saved profile, or one block of a QIF file, booked into
// the account as the other imports are.
int importWithColumns(const TDataModule1& dm1, TDataModuleBank& bank, TDataModuleObject& obj, const Options& o,
                      qint64 folder, qint64 account, QTextStream& out, QTextStream& err) {
    QFile f(o.file);
    if (!f.open(QIODevice::ReadOnly)) {
        throw Failure{QStringLiteral("Impossible de lire le fichier %1 : %2").arg(o.file, f.errorString())};
    }
    if (f.size() > TextCodec::maxFileBytes) {
        throw Failure{QStringLiteral("Le fichier %1 est trop volumineux pour un relevé bancaire.").arg(o.file)};
    }
    const QByteArray bytes = f.readAll();
    Statement::File file;
    try {
        if (!o.qifAccount.isEmpty()) {
            file = Statement::readQif(bytes, dateOrderOf(o), o.qifAccount);
        } else {
            Statement::CsvMapping mapping;
            if (!o.profile.isEmpty()) {
                Statement::CsvProfileStore store(obj, folder);
                const std::optional<Statement::CsvProfile> p = store.find(o.profile);
                if (!p) {
                    QStringList names;
                    for (const Statement::CsvProfile& q : store.profiles()) {
                        names << q.name;
                    }
                    throw Failure{names.isEmpty() ? QStringLiteral("Aucun profil %1 : ce dossier n'en a aucun.").arg(o.profile)
                                                  : QStringLiteral("Aucun profil %1 ; les profils du dossier sont : %2.")
                                                        .arg(o.profile, names.join(QStringLiteral(", ")))};
                }
                mapping = p->mapping;
            } else {
                bool ok = true;
                const int skip = o.skip.isEmpty() ? 0 : o.skip.toInt(&ok);
                if (!ok || skip < 0) {
                    throw Failure{QStringLiteral("--skip attend un nombre de lignes : %1").arg(o.skip), 2};
                }
                QString error;
                const std::optional<Statement::CsvMapping> m = Statement::parseCsvColumns(o.columns, skip, &error);
                if (!m) {
                    throw Failure{error, 2};
                }
                mapping = *m;
            }
            if (!o.dateOrder.isEmpty()) {
                mapping.order = dateOrderOf(o);
            }
            file = Statement::readBankCsv(bytes, &mapping);
        }
    } catch (const Statement::StatementError& e) {
        throw Failure{e.text()};
    }
    if (file.accounts.size() != 1) {
        QStringList names;
        for (const Statement::Account& a : file.accounts) {
            names << (a.name.isEmpty() ? a.accountNumber : a.name);
        }
        throw Failure{QStringLiteral("Ce fichier tient %1 comptes (%2) : un seul peut aller dans le compte %3.")
                          .arg(file.accounts.size())
                          .arg(names.join(QStringLiteral(", ")), o.account)};
    }
    const Exchange::ImportPlan plan = Statement::importPlan(file, file.accounts.front());
    const Exchange::Duplicates dup =
        o.duplicates == QLatin1String("keep") ? Exchange::Duplicates::Keep : Exchange::Duplicates::Skip;
    const Exchange::ImportResult r = Exchange::applyImport(dm1, bank, account, plan, dup);
    for (const QString& w : file.warnings) {
        err << w << '\n';
    }
    for (const QString& l : Exchange::describe(plan.unreadable)) {
        err << l << '\n';
    }
    out << Exchange::summary(r, dup) << '\n';
    return r.unreadable > 0 ? refusedLines : 0;
}

// A bank statement (OFX, camt, CFONB, MT940) through the statement pipeline: its accounts matched by number, or the
// one --account names; the decisions printed with --preview, which writes nothing.
int importBankStatement(const TDataModule1& dm1, TDataModuleBank& bank, const Options& o, qint64 folder,
                        const QByteArray& bytes, QTextStream& out, QTextStream& err) {
    StatementImport::Plan plan = StatementImport::prepare(bank, Statement::read(bytes), o.file, bytes);
    if (!o.account.isEmpty()) {
        if (plan.targets.size() != 1) {
            throw Failure{QStringLiteral("Le fichier contient %1 : --account ne vaut que pour un fichier d'un seul "
                                         "compte, les autres vont au compte de même numéro.")
                              .arg(Exchange::counted(static_cast<qint64>(plan.targets.size()), "compte", "comptes")),
                          2};
        }
        StatementImport::retarget(bank, plan, 0, findAccount(bank, folder, o.account).Id);
    }
    QStringList unmatched;
    for (size_t i = 0; i < plan.targets.size(); ++i) {
        if (plan.targets[i].accountId >= 0) {
            continue;
        }
        if (o.createAccounts) {
            StatementImport::retarget(bank, plan, i, -1, true);
        } else {
            unmatched << StatementImport::describe(plan.targets[i].account);
        }
    }
    if (o.duplicates == QLatin1String("keep")) {
        for (StatementImport::Target& t : plan.targets) {
            for (StatementImport::Decision& d : t.lines) {
                d.ticked = true;
            }
        }
    }
    if (plan.earlier) {
        err << QStringLiteral("Attention : ") << StatementImport::earlierText(plan) << '\n';
    }
    for (const QString& w : plan.warnings) {
        err << QStringLiteral("Attention : ") << w << '\n';
    }
    for (const QString& l : Exchange::describe(plan.unreadable)) {
        err << l << '\n';
    }
    if (o.preview) {
        for (const StatementImport::Target& t : plan.targets) {
            const auto row = t.accountId >= 0 ? bank.bankAccount(t.accountId) : std::nullopt;
            out << QStringLiteral("Compte %1 -> %2")
                       .arg(StatementImport::describe(t.account),
                            row ? row->Title : t.create ? QStringLiteral("nouveau compte") : QStringLiteral("aucun compte"))
                << '\n';
            for (const StatementImport::Decision& d : t.lines) {
                const QString state = !d.ticked && d.state == StatementImport::State::New
                                          ? QStringLiteral("laissée de côté")
                                          : StatementImport::stateText(d.state) +
                                                (d.ticked || d.state != StatementImport::State::Duplicate
                                                     ? QString()
                                                     : QStringLiteral(" (laissée de côté)"));
                out << state << '\t' << Format::date(d.line.date) << '\t' << Format::amount(d.line.amount) << '\t'
                    << StatementImport::titleOf(d.line) << '\n';
            }
            if (t.account.closing.known) {
                out << QStringLiteral("Solde du relevé\t%1\tSolde après l'import\t%2")
                           .arg(Format::amount(t.account.closing.amount),
                                Format::amount(StatementImport::balanceAfter(bank, t)))
                    << '\n';
            }
        }
    }
    if (!unmatched.isEmpty()) {
        err << QStringLiteral("Comptes du fichier sans compte dans le dossier %1 (indiquez --account pour un fichier "
                              "d'un compte, ou --create-accounts) :")
                   .arg(o.folder)
            << '\n';
        for (const QString& u : unmatched) {
            err << QStringLiteral("  ") << u << '\n';
        }
        if (!o.preview) {
            err << QStringLiteral("Rien n'a été importé.") << '\n';
        }
        return 1;
    }
    if (o.preview) {
        return 0;
    }
    const StatementImport::Result r = StatementImport::book(&dm1, bank, plan);
    out << Exchange::counted(r.booked, "opération importée", "opérations importées") << QStringLiteral(", ")
        << Exchange::counted(r.pointed, "opération saisie pointée", "opérations saisies pointées") << QStringLiteral(", ")
        << Exchange::counted(r.skipped, "ligne laissée de côté", "lignes laissées de côté") << QStringLiteral(", ")
        << Exchange::counted(static_cast<qint64>(plan.unreadable.size()), "ligne illisible", "lignes illisibles") << '\n';
    for (const StatementImport::AccountResult& a : r.accounts) {
        if (a.closing.known && !sameMoney(a.closing.amount, a.balanceAfter)) {
            const auto row = bank.bankAccount(a.accountId);
            err << QStringLiteral("Attention : le compte %1 est à %2, le relevé annonce %3.")
                       .arg(row ? row->Title : QString(), Format::amount(a.balanceAfter), Format::amount(a.closing.amount))
                << '\n';
        }
    }
    return plan.unreadable.empty() ? 0 : refusedLines;
}

int importFile(const TDataModule1& dm1, TDataModuleBank& bank, const Options& o, qint64 account, QTextStream& out, QTextStream& err) {
    const Values::DateOrder qifOrder = o.dateOrder == QLatin1String("dmy")   ? Values::DateOrder::DayMonth
                                       : o.dateOrder == QLatin1String("mdy") ? Values::DateOrder::MonthDay
                                                                             : Values::DateOrder::Auto;
    const Exchange::Duplicates qifDuplicates =
        o.duplicates == QLatin1String("keep") ? Exchange::Duplicates::Keep : Exchange::Duplicates::Skip;
    if (isQif(o)) {
        // A QIF file is read, planned and booked by batches: a statement of a million records is never
        // held whole.
        Exchange::FileImport r;
        try {
            r = Exchange::importQifFile(dm1, bank, account, o.file, qifOrder, qifDuplicates,
                                        Exchange::knownSubCategories(bank));
        } catch (const TextCodec::FileRefused& e) {
            throw Failure{e.text()};
        }
        if (r.dateOrderAmbiguous) {
            throw Failure{QStringLiteral("Les dates du fichier peuvent se lire jour/mois ou mois/jour : "
                                         "précisez --date-order dmy ou --date-order mdy."),
                          1};
        }
        for (const QString& l : Exchange::describe(r.unreadable)) {
            err << l << '\n';
        }
        for (const QString& l : Exchange::describe(r.remarks)) {
            err << l << QStringLiteral(" (ligne importée)") << '\n';
        }
        out << Exchange::summary(r.result, qifDuplicates) << '\n';
        return r.result.unreadable > 0 ? refusedLines : 0;
    }
    QStringList lines;
    try {
        lines = TextCodec::readLines(o.file);
    } catch (const TextCodec::FileRefused& e) {
        throw Failure{e.text()};
    }
    const Values::DateOrder order = o.dateOrder == QLatin1String("dmy")   ? Values::DateOrder::DayMonth
                                    : o.dateOrder == QLatin1String("mdy") ? Values::DateOrder::MonthDay
                                                                          : Values::DateOrder::Auto;
    Exchange::ImportPlan plan;
    if (isQif(o)) {
        plan = Exchange::planQif(lines, order, Exchange::knownSubCategories(bank));
    } else {
        if (lines.isEmpty()) {
            throw Failure{QStringLiteral("Le fichier %1 est vide.").arg(o.file)};
        }
        const QString sep = guessSeparator(lines.first());
        lines = Fields::rejoinBrokenLines(lines, sep);
        const QStringList links = automaticLinks(Fields::split(lines.first(), sep));
        if (links.isEmpty()) {
            throw Failure{QStringLiteral("Aucune colonne de l'en-tête ne porte le nom d'un champ (%1).")
                              .arg(Exchange::fieldLabels().join(QStringLiteral(", ")))};
        }
        plan = Exchange::planText(lines, links, sep, order, bank.clock().today());
    }
    if (!plan.error.isEmpty()) {
        throw Failure{plan.error};
    }
    if (plan.dateOrderAmbiguous) {
        throw Failure{QStringLiteral("Les dates du fichier peuvent se lire jour/mois ou mois/jour : "
                                     "précisez --date-order dmy ou --date-order mdy."),
                      1};
    }
    const Exchange::Duplicates dup =
        o.duplicates == QLatin1String("keep") ? Exchange::Duplicates::Keep : Exchange::Duplicates::Skip;
    const Exchange::ImportResult r = Exchange::applyImport(dm1, bank, account, plan, dup);
    for (const QString& l : Exchange::describe(plan.unreadable)) {
        err << l << '\n';
    }
    for (const QString& l : Exchange::describe(plan.remarks)) {
        err << l << QStringLiteral(" (ligne importée)") << '\n';
    }
    out << Exchange::summary(r, dup) << '\n';
    // A script must see that some of the file did not go in.
    return r.unreadable > 0 ? refusedLines : 0;
}

// A ".csv" file takes ";" (what a French spreadsheet opens), any other text file a tab.
QString textSeparator(const QString& file) {
    return QFileInfo(file).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0 ? QStringLiteral(";")
                                                                                            : QStringLiteral("\t");
}

int exportFile(const Database& db, const Options& o, qint64 account, QTextStream& out) {
    OperationCriteria criteria;
    if (!o.from.isEmpty() || !o.to.isEmpty()) {
        criteria.dateOn = true;
        criteria.dateFrom = o.from.isEmpty() ? QDate(1900, 1, 1) : parseDay(o.from, "--from");
        criteria.dateTo = o.to.isEmpty() ? QDate(2099, 12, 31) : parseDay(o.to, "--to");
    }
    const Exchange::ExportResult r =
        isQif(o) ? Exchange::ExportOperationsQif(db, account, criteria, o.file)
                 : Exchange::ExportOperationsText(db, account, criteria, Exchange::fieldLabels(),
                                                  textSeparator(o.file), o.file);
    QString line = Exchange::counted(r.count, "opération exportée", "opérations exportées");
    if (r.unmappable > 0) {
        line += QStringLiteral(", ") +
                Exchange::counted(r.unmappable, "caractère hors Windows-1252 remplacé",
                                  "caractères hors Windows-1252 remplacés") +
                QStringLiteral(" par « ? »");
    }
    out << line << '\n';
    return 0;
}

// One line of figures: a caption, then the real and estimated balances and the amount to check.
void figuresLine(QTextStream& out, const QString& caption, double real, double estimated) {
    out << caption << '\t' << Format::amount(real) << '\t' << Format::amount(estimated) << '\t'
        << Format::amount(estimated - real) << '\n';
}

// One JSON object on one line. Amounts are numbers rounded to the cent, so that a script reads 12.3
// where the program shows 12,30, and never 12.299999999999999.
void jsonLine(QTextStream& out, const QJsonObject& object) {
    out << QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) << '\n';
}

void putFigures(QJsonObject& o, double real, double estimated) {
    o.insert(QStringLiteral("real"), roundMoney(real));
    o.insert(QStringLiteral("estimated"), roundMoney(estimated));
    o.insert(QStringLiteral("toCheck"), roundMoney(estimated - real));
}

QJsonObject accountObject(const BankAccountRow& a) {
    QJsonObject o{{QStringLiteral("id"), a.Id},
                  {QStringLiteral("title"), a.Title},
                  {QStringLiteral("bank"), a.BankName},
                  {QStringLiteral("currency"), Format::accountSymbol(a.CurrencySymbol)}};
    putFigures(o, a.RealBalance, a.EstimatedBalance);
    return o;
}

int listAccounts(const TDataModuleBank& bank, qint64 folder, const Options& o, QTextStream& out) {
    for (const BankAccountRow& a : bank.bankAccounts(folder)) {
        if (o.json) {
            jsonLine(out, accountObject(a));
        } else {
            figuresLine(out, a.Title, a.RealBalance, a.EstimatedBalance);
        }
    }
    return 0;
}

int listFolders(const TDataModule1& dm1, const TDataModuleBank& bank, const Options& o, QTextStream& out) {
    for (const ProfileRow& p : dm1.profiles()) {
        const qint64 accounts = qint64(bank.bankAccounts(p.ID).size());
        if (o.json) {
            jsonLine(out, QJsonObject{{QStringLiteral("id"), p.ID},
                                      {QStringLiteral("name"), p.LoginName},
                                      {QStringLiteral("accounts"), accounts},
                                      {QStringLiteral("password"), !p.LoginPassword.isEmpty()}});
        } else {
            out << p.LoginName << '\t' << accounts << '\t' << (p.LoginPassword.isEmpty() ? "non" : "oui") << '\n';
        }
    }
    return 0;
}

// A new folder, made as the window's "Créer un dossier" makes it. Names are how the other commands
// find a folder, so a name already taken is refused.
int createFolder(const TDataModule1& dm1, TDataModuleBank& bank, const Options& o, QTextStream& out) {
    FolderEdit edit;
    edit.LoginName = o.file.trimmed().left(Folders::textSize);
    if (edit.LoginName.isEmpty()) {
        throw Failure{QStringLiteral("Le nom du dossier est vide."), 2};
    }
    for (const ProfileRow& p : dm1.profiles()) {
        if (p.LoginName == edit.LoginName) {
            throw Failure{QStringLiteral("Un dossier s'appelle déjà %1.").arg(edit.LoginName)};
        }
    }
    if (!o.passwordFile.isEmpty()) {
        edit.newPassword = readPasswordFile(o.passwordFile);
        if (edit.newPassword.isEmpty()) {
            throw Failure{QStringLiteral("Le fichier du mot de passe %1 commence par une ligne vide.").arg(o.passwordFile)};
        }
    }
    edit.defaultCategories = o.defaultCategories;
    Folders::create(dm1, bank, edit);
    out << QStringLiteral("Dossier %1 créé.").arg(edit.LoginName) << '\n';
    return 0;
}

// A new account, made as the account dialog makes it: through the ledger's verb, with its opening
// operation carrying the opening balance.
int createAccount(TDataModule1& dm1, TDataModuleBank& bank, const Options& o, QTextStream& out) {
    const qint64 folder = bank.session().folderId();
    BankAccountRow row = bank.newBankAccount();
    row.Title = o.title.trimmed().left(Folders::textSize);
    for (const BankAccountRow& a : bank.bankAccounts(folder)) {
        if (a.Title == row.Title) {
            throw Failure{QStringLiteral("Le dossier a déjà un compte %1.").arg(row.Title)};
        }
    }
    row.BankName = o.bankName.left(Folders::textSize);
    row.IBAN = o.iban.trimmed().left(Folders::textSize);
    if (!o.openingDate.isEmpty()) {
        if (!Format::isValidDateText(o.openingDate)) {
            throw Failure{QStringLiteral("La date de --opening-date doit s'écrire jj/mm/aaaa : %1").arg(o.openingDate), 2};
        }
        row.BeginDate = Format::parseDate(o.openingDate);
    }
    double opening = 0;
    if (!o.openingBalance.isEmpty()) {
        bool ok = false;
        opening = Format::parseAmount(o.openingBalance, &ok, Format::AmountSign::Signed);
        if (!ok) {
            throw Failure{QStringLiteral("Le montant de --opening-balance est illisible : %1").arg(o.openingBalance), 2};
        }
    }
    Ledger ledger(bank, &dm1);
    ledger.createBankAccount(row, false, opening);
    out << QStringLiteral("Compte %1 créé, solde initial %2.").arg(row.Title, Format::amount(opening)) << '\n';
    return 0;
}

// Real, estimated and to-check figures of each account, then the folder's totals.
int balances(const TDataModule1& dm1, const TDataModuleBank& bank, const Options& o, QTextStream& out,
             QTextStream& err) {
    QStringList skipped;
    const std::vector<ProfileRow> folders = chosenFolders(dm1, o, &skipped);
    for (const ProfileRow& p : folders) {
        if (!o.json) {
            out << QStringLiteral("Dossier\t%1").arg(p.LoginName) << '\n';
        }
        // Amounts of different currencies are never added: a folder whose accounts are kept in several
        // has one total per currency ("Total £"), in the order of its accounts.
        std::vector<std::tuple<QString, MoneySum, MoneySum>> totals;
        for (const BankAccountRow& a : bank.bankAccounts(p.ID)) {
            if (o.json) {
                QJsonObject line = accountObject(a);
                line.insert(QStringLiteral("kind"), QStringLiteral("account"));
                line.insert(QStringLiteral("folder"), p.LoginName);
                line.remove(QStringLiteral("bank"));
                jsonLine(out, line);
            } else {
                figuresLine(out, a.Title, a.RealBalance, a.EstimatedBalance);
            }
            const QString symbol = Format::accountSymbol(a.CurrencySymbol);
            auto t = std::find_if(totals.begin(), totals.end(),
                                  [&](const auto& x) { return std::get<0>(x) == symbol; });
            if (t == totals.end()) {
                totals.emplace_back(symbol, MoneySum(), MoneySum());
                t = totals.end() - 1;
            }
            std::get<1>(*t) += a.RealBalance;
            std::get<2>(*t) += a.EstimatedBalance;
        }
        if (o.json) {
            // One total per currency, and a folder without accounts still says its total of zero.
            if (totals.empty()) {
                totals.emplace_back(Format::accountSymbol(QString()), MoneySum(), MoneySum());
            }
            for (const auto& [symbol, real, estimated] : totals) {
                QJsonObject line{{QStringLiteral("kind"), QStringLiteral("total")},
                                 {QStringLiteral("folder"), p.LoginName},
                                 {QStringLiteral("currency"), symbol}};
                putFigures(line, real.value(), estimated.value());
                jsonLine(out, line);
            }
        } else if (totals.size() <= 1) {
            figuresLine(out, QStringLiteral("Total"), totals.empty() ? 0.0 : std::get<1>(totals.front()).value(),
                        totals.empty() ? 0.0 : std::get<2>(totals.front()).value());
        } else {
            for (const auto& [symbol, real, estimated] : totals) {
                figuresLine(out, QStringLiteral("Total ") + symbol, real.value(), estimated.value());
            }
        }
    }
    saySkipped(skipped, err);
    return 0;
}

int backupCommand(Core& core, const Options& o, QTextStream& out) {
    QString target;
    if (o.file.isEmpty()) {
        DatabaseBackup::makePrivateFolder(core.paths.backup());
        target = DatabaseBackup::uniquePath(core.paths.backup(),
                                            DatabaseBackup::proposedBackupName(core.clock().today()));
    } else {
        target = QFileInfo(o.file).absoluteFilePath();
        if (QFileInfo(target).suffix().isEmpty()) {
            target += QStringLiteral(".bkp");
        }
        if (QFileInfo::exists(target) && !o.yes) {
            throw Failure{QStringLiteral("Le fichier %1 existe déjà : ajoutez --yes pour le remplacer.").arg(target), 2};
        }
    }
    // The passphrase of an encrypted backup is the first line of a file, never an argument that other
    // users would see in the process list.
    QString passphrase;
    if (o.encrypt) {
        if (o.passphraseFile.isEmpty()) {
            throw Failure{QStringLiteral("Une sauvegarde chiffrée demande sa phrase secrète : donnez-la avec "
                                         "--passphrase-file FICHIER."),
                          2};
        }
        passphrase = readPasswordFile(o.passphraseFile);
    }
    DatabaseBackup::backup(core.backupContext(), target, QStringLiteral("Sauvagarde de la base de données"), {},
                           passphrase);
    out << (o.encrypt ? QStringLiteral("Sauvegarde chiffrée effectuée : %1") : QStringLiteral("Sauvegarde effectuée : %1"))
               .arg(target)
        << '\n';
    return 0;
}

int restoreCommand(Core& core, const Options& o, QTextStream& out) {
    const QString source = QFileInfo(o.file).absoluteFilePath();
    if (!o.yes) {
        throw Failure{QStringLiteral("La restauration remplace toutes les données actuelles par celles de la sauvegarde "
                                     "%1 : ajoutez --yes pour confirmer.")
                          .arg(source),
                      2};
    }
    const QString passphrase = o.passphraseFile.isEmpty() ? QString() : readPasswordFile(o.passphraseFile);
    const QString safety = DatabaseBackup::restore(core.backupContext(), source, {}, passphrase);
    out << QStringLiteral("Sauvegarde restaurée. Les données remplacées sont conservées dans la sauvegarde %1.")
               .arg(safety)
        << '\n';
    return 0;
}

// Integrity, stored balances against the sums of the operations, and rows or pictures that belong to
// nothing. Each problem is one line; any of them makes the exit status 1.
int check(TDataModule1& dm1, TDataModuleBank& bank, QTextStream& out) {
    QStringList problems;
    // A file's own check of its pages; a server keeps its storage whole itself.
    if (bank.db().dialect() == SqlDialect::SQLite) {
        QSqlQuery q = bank.db().exec(QStringLiteral("PRAGMA integrity_check"));
        QStringList said;
        while (q.next() && said.size() < 20) {
            said << q.value(0).toString();
        }
        if (said != QStringList{QStringLiteral("ok")}) {
            problems << QStringLiteral("Intégrité de la base : %1").arg(said.join(QStringLiteral("; ")));
        }
    }
    QSet<qint64> accounts;
    for (const ProfileRow& p : dm1.profiles()) {
        // The sums are taken over the folder's operations: the folder is the session's while its
        // accounts are checked.
        bank.session().setFolder(p.ID, p.LoginName);
        const Ledger ledger(bank, &dm1);
        for (const BankAccountRow& a : bank.bankAccounts(p.ID)) {
            accounts.insert(a.Id);
            const auto [real, estimated] = ledger.recomputeBalances(a.Id);
            for (const auto& [stored, sum, what] :
                 {std::tuple{a.RealBalance, real, QStringLiteral("réel")},
                  std::tuple{a.EstimatedBalance, estimated, QStringLiteral("prévisionnel")}}) {
                if (!std::isfinite(stored) || !sameMoney(stored, sum)) {
                    problems << QStringLiteral("Compte %1 du dossier %2 : le solde %3 enregistré diffère de la somme "
                                               "des opérations (écart %4).")
                                    .arg(a.Title, p.LoginName, what, Format::amount(stored - sum));
                }
            }
        }
    }
    const auto orphans = [&](const QString& sql, const QString& text) {
        const qint64 n = bank.db().scalar(sql);
        if (n > 0) {
            problems << text.arg(n);
        }
    };
    orphans(QStringLiteral("SELECT count(*) FROM BANKACCOUNT WHERE Id_File NOT IN (SELECT ID FROM PROFILES)"),
            QStringLiteral("%1 compte(s) sans dossier."));
    orphans(QStringLiteral("SELECT count(*) FROM BANKOPERATION WHERE Id_Bank NOT IN (SELECT Id FROM BANKACCOUNT)"),
            QStringLiteral("%1 opération(s) sans compte."));
    orphans(QStringLiteral("SELECT count(*) FROM BANKOPERATION o JOIN BANKACCOUNT a ON a.Id=o.Id_Bank "
                           "WHERE o.Id_File<>a.Id_File"),
            QStringLiteral("%1 opération(s) rangée(s) dans un autre dossier que leur compte."));
    const QRegularExpression picture(QStringLiteral("^BankAccount(\\d+)\\.jpg$"), QRegularExpression::CaseInsensitiveOption);
    const QString images = bank.imagesFolder();
    for (const QString& name : QDir(images).entryList(QDir::Files)) {
        const QRegularExpressionMatch m = picture.match(name);
        if (m.hasMatch() && !accounts.contains(m.captured(1).toLongLong())) {
            problems << QStringLiteral("Image %1 d'un compte qui n'existe plus.").arg(QDir(images).filePath(name));
        }
    }
    for (const QString& p : problems) {
        out << p << '\n';
    }
    out << (problems.isEmpty() ? QStringLiteral("Aucune anomalie.")
                               : QStringLiteral("%1 anomalie(s).").arg(problems.size()))
        << '\n';
    return problems.isEmpty() ? 0 : 1;
}

// One line per dated movement of the forecast: date, title, amount, balance after it.
int listRules(const TDataModuleBank& bank, qint64 folder, const Options& o, QTextStream& out) {
    const AssignmentRules::RuleSet set = AssignmentRules::RuleSet::load(bank.db(), folder);
    QHash<qint64, QString> accounts;
    for (const BankAccountRow& a : bank.bankAccounts(folder)) {
        accounts.insert(a.Id, a.Title);
    }
    for (size_t i = 0; i < set.rules().size(); ++i) {
        const AssignmentRules::Rule& r = set.rules()[i];
        const QString from = r.UseAmountFrom ? Format::amount(r.AmountFrom) : QString();
        const QString to = r.UseAmountTo ? Format::amount(r.AmountTo) : QString();
        const QString account = r.Id_Bank >= 0 ? accounts.value(r.Id_Bank) : QString();
        const QString field = r.Field == AssignmentRules::RuleField::Memo ? QStringLiteral("mémo") : QStringLiteral("libellé");
        const QString category = set.categoryText(static_cast<int>(i));
        if (o.json) {
            QJsonObject obj{{QStringLiteral("position"), static_cast<qint64>(i + 1)},
                            {QStringLiteral("field"), field},
                            {QStringLiteral("match"), AssignmentRules::matchText(r.Match)},
                            {QStringLiteral("pattern"), r.Pattern},
                            {QStringLiteral("account"), account},
                            {QStringLiteral("category"), category},
                            {QStringLiteral("title"), r.NewTitle},
                            {QStringLiteral("type"), r.NewType}};
            obj.insert(QStringLiteral("amountFrom"), r.UseAmountFrom ? QJsonValue(roundMoney(r.AmountFrom)) : QJsonValue());
            obj.insert(QStringLiteral("amountTo"), r.UseAmountTo ? QJsonValue(roundMoney(r.AmountTo)) : QJsonValue());
            jsonLine(out, obj);
            continue;
        }
        out << (i + 1) << '\t' << field << '\t' << AssignmentRules::matchText(r.Match) << '\t' << r.Pattern << '\t'
            << from << '\t' << to << '\t' << account << '\t' << category << '\t' << r.NewTitle << '\t' << r.NewType
            << '\n';
    }
    return 0;
}

int forecast(const TDataModuleBank& bank, qint64 folder, const Options& o, QTextStream& out) {
    int months = BalanceForecast::defaultMonths;
    if (!o.months.isEmpty()) {
        bool ok = false;
        months = o.months.toInt(&ok);
        if (!ok || months < BalanceForecast::minMonths || months > BalanceForecast::maxMonths) {
            throw Failure{QStringLiteral("--months attend un nombre de mois de %1 à %2 : %3")
                              .arg(BalanceForecast::minMonths)
                              .arg(BalanceForecast::maxMonths)
                              .arg(o.months),
                          2};
        }
    }
    ForecastScope scope;
    if (!o.account.isEmpty()) {
        scope.account = findAccount(bank, folder, o.account).Id;
    } else if (forecastCurrencies(bank.db(), folder).size() > 1) {
        // Amounts of different currencies are never added.
        throw Failure{QStringLiteral("Les comptes du dossier sont tenus en plusieurs devises : indiquez le compte "
                                     "avec --account.")};
    }
    const BalanceForecast f = balanceForecast(bank.db(), folder, scope, bank.clock().today(), months);
    // A tab or a line break in a title would cut its line in two fields or two lines.
    static const QRegularExpression breaks(QStringLiteral("[\\t\\r\\n]"));
    for (const ForecastMovement& m : f.movements) {
        if (o.json) {
            jsonLine(out, QJsonObject{{QStringLiteral("date"), m.date.toString(Qt::ISODate)},
                                      {QStringLiteral("title"), m.title},
                                      {QStringLiteral("amount"), roundMoney(m.amount)},
                                      {QStringLiteral("balance"), roundMoney(m.balance)}});
            continue;
        }
        out << Format::date(m.date) << '\t' << QString(m.title).replace(breaks, QStringLiteral(" ")) << '\t'
            << Format::amount(m.amount) << '\t' << Format::amount(m.balance) << '\n';
    }
    return 0;
}

// What a folder's opening books, for a cron job: the standing orders and schedule entries due today.
int runStandingOrders(TDataModule1& dm1, TDataModuleBank& bank, const Options& o, QTextStream& out,
                      QTextStream& err) {
    QStringList skipped;
    const std::vector<ProfileRow> folders = chosenFolders(dm1, o, &skipped);
    // Each folder's pass is one transaction of its own: a folder that fails keeps nothing of its pass, and
    // the folders passed before it keep theirs, so each is told on its own line.
    QStringList failed;
    int booked = 0;
    for (const ProfileRow& p : folders) {
        bank.session().setFolder(p.ID, p.LoginName);
        Ledger ledger(bank, &dm1);
        AutomaticTasksResult r;
        try {
            // Running the command is the request: a long catch-up is booked whole, with no question.
            r = BankAutomaticTasks(ledger, p.ID, bank.clock().today());
        } catch (const AppError& e) {
            err << p.LoginName << QStringLiteral("\tÉchec, rien n'a été écrit dans ce dossier : ") << e.text() << '\n';
            failed << p.LoginName;
            continue;
        }
        booked += r.booked();
        const QString said = bookedText(r);
        out << p.LoginName << '\t' << (said.isEmpty() ? QStringLiteral("Aucune opération à passer") : said) << '\n';
        // Then what each standing order booked, so that a catch-up after an absence can be checked.
        for (const AutomaticTasksResult::OrderCount& c : r.orders) {
            out << p.LoginName << '\t' << c.title << " (" << c.accountTitle << ")\t"
                << (c.count == 1 ? QStringLiteral("1 opération") : QStringLiteral("%1 opérations").arg(c.count)) << '\n';
        }
    }
    saySkipped(skipped, err);
    if (failed.isEmpty()) {
        return 0;
    }
    if (booked > 0) {
        err << QStringLiteral("Les opérations passées dans les autres dossiers sont enregistrées.") << '\n';
    }
    return 1;
}

// The one folder undo and redo work on: the one named, else the only one without a password.
ProfileRow journalFolder(const TDataModule1& dm1, const Options& o) {
    QStringList skipped;
    const std::vector<ProfileRow> folders = chosenFolders(dm1, o, &skipped);
    if (folders.size() != 1) {
        throw Failure{QStringLiteral("Indiquez le dossier avec --folder."), 2};
    }
    return folders.front();
}

int undoRedo(Core& core, const Options& o, bool undoing, QTextStream& out) {
    const ProfileRow p = journalFolder(*core.dm1, o);
    const std::optional<JournalStep> next =
        undoing ? Journal::nextUndo(core.db, p.ID) : Journal::nextRedo(core.db, p.ID);
    if (!next) {
        throw Failure{undoing ? QStringLiteral("Rien à annuler dans le dossier %1.").arg(p.LoginName)
                              : QStringLiteral("Rien à rétablir dans le dossier %1.").arg(p.LoginName)};
    }
    const JournalStep done = undoing ? Journal::undo(core.db, p.ID) : Journal::redo(core.db, p.ID);
    out << (undoing ? QStringLiteral("Annulé : %1") : QStringLiteral("Rétabli : %1")).arg(done.caption) << '\n';
    return 0;
}

int listImports(const TDataModule1& dm1, const Database& db, const Options& o, QTextStream& out) {
    const ProfileRow p = journalFolder(dm1, o);
    for (const StatementImport::ImportRecord& r : StatementImport::imports(db, p.ID)) {
        if (o.json) {
            jsonLine(out, QJsonObject{{QStringLiteral("id"), r.id},
                                      {QStringLiteral("when"), r.when.toString(Qt::ISODate)},
                                      {QStringLiteral("file"), r.fileName},
                                      {QStringLiteral("format"), r.format},
                                      {QStringLiteral("lines"), r.lines},
                                      {QStringLiteral("booked"), r.booked},
                                      {QStringLiteral("pointed"), r.pointed},
                                      {QStringLiteral("duplicates"), r.duplicates}});
            continue;
        }
        out << r.id << '\t' << r.when.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) << '\t' << r.fileName << '\t'
            << r.format << '\t' << r.lines << '\t' << r.booked << '\t' << r.pointed << '\t' << r.duplicates << '\n';
    }
    return 0;
}

int undoImport(Core& core, const Options& o, QTextStream& out, QTextStream& err) {
    bool ok = false;
    const qint64 id = o.file.toLongLong(&ok);
    if (!ok || id <= 0) {
        throw Failure{QStringLiteral("undo-import attend le numéro d'un import (compte-cli imports) : %1").arg(o.file), 2};
    }
    if (o.keepEdited && o.removeEdited) {
        throw Failure{QStringLiteral("--keep-edited et --remove-edited ne vont pas ensemble."), 2};
    }
    const ProfileRow p = journalFolder(*core.dm1, o);
    core.session.setFolder(p.ID, p.LoginName);
    const std::vector<StatementImport::EditedOperation> edited = StatementImport::editedSince(*core.bank, p.ID, id);
    QSet<qint64> keep;
    if (!edited.empty()) {
        if (!o.keepEdited && !o.removeEdited) {
            err << QStringLiteral("Ces opérations de l'import n° %1 ont été modifiées depuis :").arg(id) << '\n';
            for (const StatementImport::EditedOperation& e : edited) {
                err << e.id << '\t' << StatementImport::describe(*core.bank, e) << '\n';
            }
            err << QStringLiteral("Rien n'a été annulé : relancez avec --keep-edited pour les garder telles quelles ou "
                                  "--remove-edited pour les retirer avec l'import.")
                << '\n';
            return 1;
        }
        if (o.keepEdited) {
            for (const StatementImport::EditedOperation& e : edited) {
                keep.insert(e.id);
            }
        }
    }
    const StatementImport::UndoneImport done = StatementImport::undoImport(*core.bank, p.ID, id, keep);
    QString text = QStringLiteral("Import n° %1 annulé : %2 opération(s) retirée(s).").arg(id).arg(done.removed);
    if (done.unpointed > 0) {
        text += QStringLiteral(" %1 opération(s) saisie(s) dépointée(s).").arg(done.unpointed);
    }
    if (done.kept > 0) {
        text += QStringLiteral(" %1 opération(s) modifiée(s) gardée(s).").arg(done.kept);
    }
    out << text << '\n';
    return 0;
}

int history(const TDataModule1& dm1, Database& db, const Options& o, QTextStream& out, QTextStream& err) {
    QStringList skipped;
    for (const ProfileRow& p : chosenFolders(dm1, o, &skipped)) {
        for (const JournalStep& s : Journal::history(db, p.ID)) {
            if (o.json) {
                jsonLine(out, QJsonObject{{QStringLiteral("folder"), p.LoginName},
                                          {QStringLiteral("id"), s.id},
                                          {QStringLiteral("when"), s.when.toString(Qt::ISODate)},
                                          {QStringLiteral("step"), s.caption},
                                          {QStringLiteral("undone"), s.undone}});
                continue;
            }
            out << p.LoginName << '\t' << s.id << '\t' << s.when.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) << '\t'
                << s.caption << '\t' << (s.undone ? QStringLiteral("annulée") : QStringLiteral("faite")) << '\n';
        }
    }
    saySkipped(skipped, err);
    return 0;
}

// The whole database copied to a server or a file, and compared there.
int migrate(Core& core, const Options& o, QTextStream& out) {
    if (o.to.isEmpty()) {
        throw Failure{QStringLiteral("Indiquez la destination avec --to (postgresql://... ou un fichier .db)."), 2};
    }
    Database target(QStringLiteral("cartovanel_migrate_target"));
    if (Migration::isServerUrl(o.to)) {
        target.openServer(Migration::parseServerUrl(o.to));
    } else {
        const QString path = QFileInfo(o.to).absoluteFilePath();
        if (QFileInfo(path).canonicalFilePath() == QFileInfo(core.databasePath()).canonicalFilePath()) {
            throw Failure{QStringLiteral("La destination est la base elle-même : rien n'a été copié.")};
        }
        target.open(path);
    }
    const Migration::Result r = Migration::copy(core.db, target, o.replace);
    for (const QString& line : r.counts) {
        out << line << '\n';
    }
    out << QStringLiteral("Copie faite vers %1 : %2 lignes de %3 tables, comparées une à une.")
               .arg(target.path())
               .arg(r.rows)
               .arg(r.tables)
        << '\n';
    return 0;
}

// Shows or changes where the folders live (db.ini). Nothing is opened, so a server that cannot be
// reached can still be set right.
int databaseCommand(const AppPaths& paths, const Options& o, QTextStream& out) {
    DbIni d = DbIni::load(paths.dbIni());
    const bool changing = !o.provider.isEmpty() || !o.host.isEmpty() || !o.port.isEmpty() || !o.database.isEmpty() ||
                          !o.user.isEmpty() || !o.sslMode.isEmpty();
    if (changing == o.show) {
        throw Failure{QStringLiteral("Indiquez --show, ou --provider avec les réglages à enregistrer."), 2};
    }
    if (changing) {
        const QString provider = o.provider.toLower();
        if (provider == QLatin1String("sqlite")) {
            d.DataBaseProvider = QStringLiteral("OLEDB");
        } else if (provider == QLatin1String("postgresql")) {
            d.DataBaseProvider = QStringLiteral("PostgreSQL");
        } else if (!provider.isEmpty()) {
            throw Failure{QStringLiteral("Valeur de --provider inconnue : %1 (sqlite ou postgresql)").arg(o.provider), 2};
        }
        if (!o.host.isEmpty()) {
            d.Host = o.host;
        }
        if (!o.port.isEmpty()) {
            bool ok = false;
            const int port = o.port.toInt(&ok);
            if (!ok || port < 1 || port > 65535) {
                throw Failure{QStringLiteral("Port incorrect : %1 (de 1 à 65535)").arg(o.port), 2};
            }
            d.Port = port;
        }
        if (!o.database.isEmpty()) {
            d.Database = o.database;
        }
        if (!o.user.isEmpty()) {
            d.User = o.user;
        }
        if (!o.sslMode.isEmpty()) {
            static const QStringList modes = {"disable", "allow", "prefer", "require", "verify-ca", "verify-full"};
            if (!modes.contains(o.sslMode)) {
                throw Failure{QStringLiteral("Valeur de --sslmode inconnue : %1 (%2)")
                                  .arg(o.sslMode, modes.join(QStringLiteral(", "))),
                              2};
            }
            d.SslMode = o.sslMode;
        }
        if (d.isServer() && (d.Host.isEmpty() || d.Database.isEmpty())) {
            throw Failure{QStringLiteral("Indiquez le serveur avec --host et la base avec --database."), 2};
        }
        if (!d.save(paths.dbIni())) {
            throw Failure{QStringLiteral("Impossible d'écrire le fichier %1.").arg(paths.dbIni())};
        }
        out << QStringLiteral("Réglages enregistrés dans %1 ; ils valent au prochain démarrage.").arg(paths.dbIni())
            << '\n';
    }
    if (d.isServer()) {
        out << QStringLiteral("Base : PostgreSQL\nServeur : %1\nPort : %2\nBase de données : %3\nUtilisateur : "
                              "%4\nMode SSL : %5\n")
                   .arg(d.Host)
                   .arg(d.Port)
                   .arg(d.Database, d.User, d.SslMode);
    } else {
        out << QStringLiteral("Base : SQLite\nFichier : %1\n").arg(QDir::toNativeSeparators(d.databasePath(paths.root)));
    }
    return 0;
}

// A command that changes nothing reads the database without writing it, beside the program that may
// hold and write it. It still opens it the writing way, when nothing else holds it, where reading alone
// cannot do: a data root without a database yet, a file swap that a kill interrupted (the next opening
// finishes it), or a file of an older schema that must first be upgraded.
void openDatabase(Core& core, bool reading) {
    if (core.dbIni.isServer()) {
        // Several programs write a server at once: nothing to lock, no file to recover.
        core.openAll();
        return;
    }
    const QString path = QFileInfo(core.databasePath()).absoluteFilePath();
    if (reading && QFileInfo::exists(path) && !QFileInfo::exists(DatabaseBackup::swapJournalPath(path))) {
        core.db.setReadOnly(true);
        try {
            core.openAll();
            return;
        } catch (const DbError& e) {
            if (e.cause() != DbError::Cause::ReadOnly) {
                throw;
            }
        }
        core.db.setReadOnly(false);
    }
    // The program and this tool never write the same database at once.
    try {
        core.lockDatabase();
    } catch (const DbError& e) {
        throw Failure{QString(e.text()).replace(QLatin1String("{CR}"), QLatin1String(" "))};
    }
    core.recoverInterruptedWork();
    core.openAll();
}

} // namespace

QString usage() {
    QString text = QStringLiteral("Usage :\n");
    for (const CliCommand& c : commands()) {
        text += QStringLiteral("  ") + c.help.section(QLatin1Char('\n'), 0, 0) + QLatin1Char('\n');
    }
    text += QStringLiteral("compte-cli help COMMANDE (ou compte-cli COMMANDE --help) explique une commande ; "
                           "compte-cli --version\ndonne la version.\n"
                           "Les données sont dans $CARTOVANEL_HOME, sinon ~/.local/share/Cartovanel.\n"
                           "Les commandes de lecture (%1) fonctionnent pendant que Cartovanel\n"
                           "est ouvert ; les autres refusent alors.\n"
                           "Statut de sortie : 0 fait, 1 échec (rien n'est écrit ; base ouverte par Cartovanel, pour une\n"
                           "commande qui écrit), 2 ligne de commande erronée,\n"
                           "3 importation faite sauf des lignes illisibles refusées.\n")
                .arg(readingCommands.join(QStringLiteral(", ")));
    return text;
}

namespace {

// Text for roff: a backslash and a minus sign written the roff way, and a line that would start with
// a control character kept as text.
QString roff(const QString& text) {
    QString out;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line.replace(QLatin1Char('\\'), QLatin1String("\\e")).replace(QLatin1Char('-'), QLatin1String("\\-"));
        if (line.startsWith(QLatin1Char('.')) || line.startsWith(QLatin1Char('\''))) {
            line.prepend(QLatin1String("\\&"));
        }
        out += line + QLatin1Char('\n');
    }
    out.chop(1);
    return out;
}

} // namespace

QString manPage() {
    QString page = QStringLiteral(
        ".TH COMPTE\\-CLI 1 \"\" \"Cartovanel %1\" \"Commandes de l'utilisateur\"\n"
        ".SH NOM\n"
        "compte\\-cli \\- importe, exporte et lit les comptes de Cartovanel en ligne de commande\n"
        ".SH SYNOPSIS\n"
        ".B compte\\-cli\n"
        ".I COMMANDE\n"
        "[\\fIOPTIONS\\fR]\n"
        ".br\n"
        ".B compte\\-cli help\n"
        "[\\fICOMMANDE\\fR]\n"
        ".br\n"
        ".B compte\\-cli \\-\\-version\n"
        ".SH DESCRIPTION\n"
        "\\fBcompte\\-cli\\fR fait pour les scripts ce que font les fenêtres de \\fBcompte\\fR(1) : créer un\n"
        "dossier et ses comptes, importer et exporter des relevés, lire les soldes, sauvegarder, restaurer,\n"
        "vérifier la base et passer les opérations automatiques. Il n'ouvre aucune fenêtre et n'a pas besoin\n"
        "d'écran.\n"
        ".PP\n"
        "Les commandes qui ne changent rien (%2) lisent la base sans l'écrire et fonctionnent pendant que\n"
        "\\fBcompte\\fR est ouvert ; les autres refusent alors de travailler, ne changent rien et sortent avec\n"
        "le statut 1.\n"
        ".PP\n"
        "Un dossier protégé par un mot de passe demande \\fB\\-\\-password\\-file\\fR \\fIFICHIER\\fR, dont la\n"
        "première ligne est le mot de passe. Avec \\fB\\-\\-json\\fR, les listes (%3) s'écrivent un\n"
        "objet JSON par ligne, aux clés stables, les montants en nombres arrondis au centime.\n"
        ".SH COMMANDES\n")
                       .arg(QLatin1String(CARTOVANEL_VERSION), roff(readingCommands.join(QStringLiteral(", "))),
                            roff(jsonCommands.join(QStringLiteral(", "))));
    for (const CliCommand& c : commands()) {
        const QString synopsis = c.help.section(QLatin1Char('\n'), 0, 0);
        QStringList rest = c.help.section(QLatin1Char('\n'), 1).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QString more;
        // Continuation lines of the synopsis are indented deeper than the explanation.
        while (!rest.isEmpty() && rest.front().startsWith(QLatin1String("    "))) {
            more += QLatin1Char(' ') + rest.takeFirst().trimmed();
        }
        QStringList words;
        for (const QString& l : rest) {
            words << l.trimmed();
        }
        page += QStringLiteral(".TP\n.B ") + roff(synopsis + more) + QLatin1Char('\n') + roff(words.join(QLatin1Char('\n'))) +
                QLatin1Char('\n');
    }
    page += QStringLiteral(
        ".TP\n"
        ".B compte\\-cli help [COMMANDE]\n"
        "Explique la commande, comme \\fBcompte\\-cli\\fR \\fICOMMANDE\\fR \\fB\\-\\-help\\fR ; sans\n"
        "commande, les donne toutes.\n"
        ".SH STATUT DE SORTIE\n"
        ".TP\n0\nla commande est faite.\n"
        ".TP\n1\néchec : rien n'est écrit (ainsi quand \\fBcompte\\fR a la base ouverte, pour une commande\n"
        "qui écrit) ; \\fBcheck\\fR sort aussi avec 1 à la moindre anomalie.\n"
        ".TP\n2\nligne de commande erronée.\n"
        ".TP\n3\nimportation faite, sauf des lignes illisibles refusées (citées sur la sortie d'erreur).\n"
        ".SH ENVIRONNEMENT\n"
        ".TP\n.B CARTOVANEL_HOME\n"
        "le dossier des données ; sans elle, \\fI~/.local/share/Cartovanel\\fR.\n"
        ".SH FICHIERS\n"
        ".TP\n.I $CARTOVANEL_HOME/Data/Access/BANK.db\nla base de données (SQLite).\n"
        ".TP\n.I $CARTOVANEL_HOME/Backup/\nles sauvegardes (.bkp).\n"
        ".TP\n.I /usr/share/cartovanel/systemd/\n"
        "un service et un minuteur systemd de l'utilisateur qui lancent chaque jour\n"
        "\\fBcompte\\-cli run\\-standing\\-orders\\fR.\n"
        ".SH EXEMPLES\n"
        ".nf\n"
        "compte\\-cli folder\\-create Famille \\-\\-default\\-categories\n"
        "compte\\-cli account\\-create \\-\\-folder Famille \\-\\-title \"Compte courant\" \\-\\-opening\\-balance 1250,40\n"
        "compte\\-cli import releve.qif \\-\\-folder Famille \\-\\-account \"Compte courant\"\n"
        "compte\\-cli balances \\-\\-json\n"
        ".fi\n"
        ".SH VOIR AUSSI\n"
        "\\fBcompte\\fR(1), \\fBLegacyImport\\fR(1)\n");
    return page;
}

int run(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    if (arguments.contains(QLatin1String("--version"))) {
        out << QStringLiteral("compte-cli (Cartovanel) %1").arg(QLatin1String(CARTOVANEL_VERSION)) << '\n';
        return 0;
    }
    if (arguments == QStringList{QStringLiteral("--manpage")}) {
        out << manPage();
        return 0;
    }
    if (arguments.value(0) == QLatin1String("help")) {
        if (arguments.size() == 1) {
            out << usage();
            return 0;
        }
        const CliCommand* cmd = arguments.size() == 2 ? findCommand(arguments[1]) : nullptr;
        if (!cmd) {
            err << QStringLiteral("Commande inconnue : %1").arg(arguments.mid(1).join(QLatin1Char(' '))) << '\n'
                << usage();
            return 2;
        }
        out << QStringLiteral("Usage : ") << cmd->help;
        return 0;
    }
    if (arguments.contains(QLatin1String("--help")) || arguments.contains(QLatin1String("-h"))) {
        for (const QString& a : arguments) {
            if (const CliCommand* cmd = findCommand(a)) {
                out << QStringLiteral("Usage : ") << cmd->help;
                return 0;
            }
        }
        out << usage();
        return 0;
    }
    try {
        const Options o = parse(arguments);
        const AppPaths paths = AppPaths::resolve();
        paths.preparePrivateRoot();
        if (o.command == QLatin1String("database")) {
            return databaseCommand(paths, o, out);
        }
        Core core(paths);
        core.dbIni = DbIni::load(paths.dbIni());
        if (!o.serverPasswordFile.isEmpty()) {
            // Read from a file, never from the command line that other users of the machine can see.
            core.serverPassword = readPasswordFile(o.serverPasswordFile);
        }
        core.session.currencySymbol = Format::systemCurrencySymbol();
        openDatabase(core, readingCommands.contains(o.command));
        if (o.command == QLatin1String("folders")) {
            return listFolders(*core.dm1, *core.bank, o, out);
        }
        if (o.command == QLatin1String("folder-create")) {
            return createFolder(*core.dm1, *core.bank, o, out);
        }
        if (o.command == QLatin1String("balances")) {
            return balances(*core.dm1, *core.bank, o, out, err);
        }
        if (o.command == QLatin1String("backup")) {
            return backupCommand(core, o, out);
        }
        if (o.command == QLatin1String("restore")) {
            return restoreCommand(core, o, out);
        }
        if (o.command == QLatin1String("check")) {
            return check(*core.dm1, *core.bank, out);
        }
        if (o.command == QLatin1String("undo") || o.command == QLatin1String("redo")) {
            return undoRedo(core, o, o.command == QLatin1String("undo"), out);
        }
        if (o.command == QLatin1String("history")) {
            return history(*core.dm1, core.db, o, out, err);
        }
        if (o.command == QLatin1String("imports")) {
            return listImports(*core.dm1, core.db, o, out);
        }
        if (o.command == QLatin1String("undo-import")) {
            return undoImport(core, o, out, err);
        }
        if (o.command == QLatin1String("run-standing-orders")) {
            return runStandingOrders(*core.dm1, *core.bank, o, out, err);
        }
        if (o.command == QLatin1String("migrate")) {
            return migrate(core, o, out);
        }
        const qint64 folder = openFolder(*core.dm1, core.session, o);
        if (o.command == QLatin1String("accounts")) {
            return listAccounts(*core.bank, folder, o, out);
        }
        if (o.command == QLatin1String("forecast")) {
            return forecast(*core.bank, folder, o, out);
        }
        if (o.command == QLatin1String("rules")) {
            return listRules(*core.bank, folder, o, out);
        }
        if (o.command == QLatin1String("account-create")) {
            return createAccount(*core.dm1, *core.bank, o, out);
        }
        if (o.command == QLatin1String("import") && o.format.isEmpty() && o.profile.isEmpty() && o.columns.isEmpty() &&
            o.qifAccount.isEmpty()) {
            // A bank statement is told by its content, whatever its name. The bank CSV, QIF and text files
            // keep their own import into the account named.
            QFile f(o.file);
            if (f.open(QIODevice::ReadOnly) && f.size() <= TextCodec::maxFileBytes) {
                const QByteArray bytes = f.readAll();
                const std::optional<Statement::Format> kind = Statement::recognise(bytes);
                if (kind && (*kind == Statement::Format::Ofx || *kind == Statement::Format::Camt ||
                             *kind == Statement::Format::Cfonb || *kind == Statement::Format::Mt940)) {
                    return importBankStatement(*core.dm1, *core.bank, o, folder, bytes, out, err);
                }
            }
        }
        if (o.account.isEmpty() && (o.command == QLatin1String("import"))) {
            throw Failure{QStringLiteral("Indiquez le compte avec --account."), 2};
        }
        const BankAccountRow account = findAccount(*core.bank, folder, o.account);
        core.session.setAccount(account.Id);
        if (o.command == QLatin1String("import") &&
            (!o.profile.isEmpty() || !o.columns.isEmpty() || !o.qifAccount.isEmpty())) {
            return importWithColumns(*core.dm1, *core.bank, *core.obj, o, folder, account.Id, out, err);
        }
        return o.command == QLatin1String("import") ? importFile(*core.dm1, *core.bank, o, account.Id, out, err)
                                                    : exportFile(core.db, o, account.Id, out);
    } catch (const Failure& f) {
        err << f.text << '\n';
        if (f.status == 2) {
            const CliCommand* cmd = nullptr;
            for (const QString& a : arguments) {
                if ((cmd = findCommand(a))) {
                    break;
                }
            }
            err << (cmd ? QStringLiteral("Usage : ") + cmd->help : usage());
        }
        return f.status;
    } catch (const Exchange::ExchangeError& e) {
        err << e.text() << '\n';
    } catch (const Statement::StatementError& e) {
        err << e.text() << '\n';
    } catch (const DbError& e) {
        err << QStringLiteral("Erreur de la base de données, rien n'a été écrit : ") << e.text() << '\n';
    }
    return 1;
}

} // namespace Cli
