// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/windows/Startup.h"

#include "app/Core.h"
#include "app/windows/HandedFile.h"
#include "app/windows/InstanceChannel.h"
#include "app/windows/TMainForm.h"
#include "app/windows/TMdacMsg.h"
#include "app/windows/TSplash.h"
#include "data/Database.h"
#include "data/windows/TSharedDatabase.h"
#include "ui/windows/Dialogs.h"
#include "ui/windows/WindowContext.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QLockFile>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QSqlDatabase>
#include <QTimer>
#include <QUrl>

#include <csignal>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>

namespace {

int signalPipe[2] = {-1, -1};
bool terminating = false;
QPointer<TMainForm> mainWindow;
// Each run of the program counts one; a close queued by a signal belongs to the run that received it.
int runNumber = 0;
bool running = false;

void onSignal(int) {
    const char c = 1;
    if (signalPipe[1] >= 0) {
        [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &c, 1);
    }
}

// Closes the main window once the command under way has ended: a backup or a restore sees the stop
// request between two chunks and cancels cleanly; the window must not close under it.
void closeWhenIdle(int run) {
    QTimer::singleShot(0, qApp, [run] {
        if (!running || run != runNumber) {
            return;
        }
        if (mainWindow && mainWindow->isBusy()) {
            QTimer::singleShot(50, qApp, [run] { closeWhenIdle(run); });
            return;
        }
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (auto* d = qobject_cast<QDialog*>(modal)) {
                d->reject();
            } else {
                modal->close();
            }
        }
        if (mainWindow) {
            mainWindow->close();
        }
        QCoreApplication::quit();
    });
}

void handleTermination() {
    terminating = true;
    // Every open box ends as if it were answered No or closed.
    for (int i = 0; i < 20; ++i) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            break;
        }
        if (auto* d = qobject_cast<QDialog*>(modal)) {
            d->reject();
        } else {
            modal->close();
        }
        QApplication::processEvents();
    }
    closeWhenIdle(runNumber);
}

// Opens a handed file in the main window of the given run once no box and no long command stands in
// the way.
void openWhenFree(const QString& file, int run, int delayMs) {
    QTimer::singleShot(delayMs, qApp, [file, run] {
        if (!running || run != runNumber || !mainWindow || terminating) {
            return;
        }
        if (mainWindow->isBusy() || QApplication::activeModalWidget()) {
            openWhenFree(file, run, 200);
            return;
        }
        openHandedFile(*mainWindow, file);
    });
}

// Brings the main window (or the box it shows) to the front, then opens the handed file once no box
// and no long command stands in the way.
void bringForward(const QString& file) {
    if (!mainWindow) {
        return;
    }
    TMainForm* form = mainWindow;
    form->setWindowState(form->windowState() & ~Qt::WindowMinimized);
    form->show();
    form->raise();
    form->activateWindow();
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
    if (!file.isEmpty()) {
        openWhenFree(file, runNumber, 0);
    }
}

const QString productTitle = QStringLiteral("Cartovanel");
const QString versionText = QStringLiteral(CARTOVANEL_VERSION);

} // namespace

void installSignalHandlers() {
    if (signalPipe[0] >= 0) {
        return;
    }
    if (::pipe(signalPipe) != 0) {
        return;
    }
    ::fcntl(signalPipe[0], F_SETFL, O_NONBLOCK);
    ::fcntl(signalPipe[1], F_SETFL, O_NONBLOCK);
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char buf[16];
        while (::read(signalPipe[0], buf, sizeof buf) > 0) {
        }
        handleTermination();
    });
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}

bool deliverCatching(const std::function<bool()>& deliver, Dialogs* dialogs) {
    QString text;
    try {
        return deliver();
    } catch (const AppError& e) {
        text = e.text();
    } catch (const std::exception& e) {
        text = QString::fromLocal8Bit(e.what());
    }
    if (dialogs) {
        dialogs->error(QApplication::activeWindow(), text);
    } else {
        qWarning("%s", qPrintable(text));
    }
    return false;
}

bool CompteApplication::notify(QObject* receiver, QEvent* event) {
    return deliverCatching([&] { return QApplication::notify(receiver, event); }, dialogs_);
}

bool terminationRequested() { return terminating; }
void resetTerminationRequest() { terminating = false; }

bool dataAccessCheck(const QString& version) {
    const QStringList parts = version.split('.');
    if (parts.size() < 2) {
        return false;
    }
    bool ok1 = false, ok2 = false;
    const int major = parts[0].toInt(&ok1);
    const int minor = parts[1].toInt(&ok2);
    return ok1 && ok2 && (major > 3 || (major == 3 && minor >= 35));
}

QString errorReportHtml(const QString& errorText, const QString& trace, const ErrorReportPlaces& places) {
    const QString rule(60, '-');
    const QString subject = QStringLiteral("Message d'erreur lors de l'exécution du logiciel ") + productTitle +
                            versionText + QStringLiteral(".001");
    QString remarks = QStringLiteral("Décrivez votre configuration :\n\n\n\n") + rule +
                      QStringLiteral("\nNe supprimez pas le texte ci-dessous\n") + rule + '\n' + errorText + '\n' +
                      trace;
    const QString report = subject + QStringLiteral("\n\n") + remarks;
    QString page = QStringLiteral("<!DOCTYPE html>\n<html lang=\"fr\"><head><meta charset=\"utf-8\">"
                                  "<title>%1</title></head><body>\n"
                                  "<h1>EXÉCUTION IMPOSSIBLE !!</h1>\n"
                                  "<h2>Envoyer au support technique</h2>\n"
                                  "<p>Sujet : %1</p>\n"
                                  "<p><textarea id=\"report\" rows=\"24\" cols=\"90\">%2</textarea></p>\n")
                       .arg(subject.toHtmlEscaped(), remarks.toHtmlEscaped());
    // A page opened from a file can copy to the clipboard only through a script; without one, the text
    // above can still be selected and copied by hand.
    page += QStringLiteral("<p><button type=\"button\" onclick=\"var t=document.getElementById('report');t.select();"
                           "if(navigator.clipboard){navigator.clipboard.writeText(t.value);}"
                           "else{document.execCommand('copy');}\">Copier le rapport</button>\n"
                           "<a download=\"rapport-erreur.txt\" href=\"data:text/plain;charset=utf-8,%1\">Enregistrer "
                           "le rapport dans un fichier</a></p>\n")
                .arg(QString::fromLatin1(QUrl::toPercentEncoding(report)).toHtmlEscaped());
    if (!places.startLog.isEmpty()) {
        page += QStringLiteral("<p>Le journal du démarrage est le fichier %1 : joignez-le au rapport.</p>\n")
                    .arg(QDir::toNativeSeparators(places.startLog).toHtmlEscaped());
    }
    // Only a plain address goes into the link: the setting is text the user typed, never part of a URL.
    static const QRegularExpression plainAddress(QStringLiteral("^[^\\s@<>\"?&#/:]+@[^\\s@<>\"?&#/:]+$"));
    if (plainAddress.match(places.supportAddress).hasMatch()) {
        const QString mail = QStringLiteral("mailto:") +
                             QString::fromLatin1(QUrl::toPercentEncoding(places.supportAddress, "@")) +
                             QStringLiteral("?subject=") + QString::fromLatin1(QUrl::toPercentEncoding(subject)) +
                             QStringLiteral("&body=") + QString::fromLatin1(QUrl::toPercentEncoding(remarks));
        page += QStringLiteral("<p>Écrivez au support technique : <a href=\"%1\">%2</a> (collez le rapport dans le "
                               "message si votre messagerie ne le reprend pas).</p>\n")
                    .arg(mail.toHtmlEscaped(), places.supportAddress.toHtmlEscaped());
    } else {
        page += QStringLiteral("<p>Copiez ou enregistrez le rapport, puis envoyez-le avec le journal du démarrage "
                               "à la personne ou au service qui vous aide pour ce logiciel.</p>\n");
    }
    return page + QStringLiteral("</body></html>\n");
}

// Opens the shared database on its server: asks for the password the server wants, and offers to change
// the settings when it cannot be reached. False when the user gave up.
static bool openServer(Core& core, Dialogs& dialogs, const std::function<void()>& open) {
    for (int refusals = 0;;) {
        try {
            open();
            return true;
        } catch (const DbError& e) {
            if (terminating) {
                return false;
            }
            // Without a password in libpq's file, or with a wrong one typed, the user types it; it is held
            // for this run only.
            if (isPasswordRefusal(e) && refusals < 3) {
                ++refusals;
                const ServerSettings server = core.dbIni.serverSettings();
                const std::optional<QString> typed = dialogs.askSecret(
                    nullptr, QStringLiteral("Connexion au serveur"),
                    (refusals > 1 || !core.serverPassword.isEmpty()
                         ? QStringLiteral("Le mot de passe n'a pas été accepté.\n")
                         : QString()) +
                        QStringLiteral("Mot de passe de %1 sur le serveur %2 (base %3) :")
                            .arg(server.user, server.host, server.database));
                if (!typed) {
                    return false;
                }
                core.serverPassword = *typed;
                continue;
            }
            const int answer = dialogs.ask(
                nullptr, e.text() + QStringLiteral("{CR}{CR}Voulez-vous modifier les réglages de la base de données ?"),
                {QStringLiteral("&Modifier les réglages"), QStringLiteral("&Réessayer"), QStringLiteral("&Quitter")}, 2);
            if (answer == 1) {
                continue;
            }
            if (answer != 0) {
                return false;
            }
            TSharedDatabase settings(core.dbIni, core.paths.dbIni(), dialogs);
            if (settings.exec() != QDialog::Accepted) {
                return false;
            }
            core.dbIni = DbIni::load(core.paths.dbIni());
            core.serverPassword = settings.password();
            refusals = 0;
            if (!core.dbIni.isServer()) {
                // Back to this computer's file: opened the usual way.
                open();
                return true;
            }
        }
    }
}

static void initResources() { Q_INIT_RESOURCE(resources); }

int runProgram(QApplication& app, const AppPaths& paths, Dialogs& dialogs, const StartupOptions& options) {
    Q_UNUSED(app);
    initResources();
    QIcon icon;
    for (int size : {16, 32, 48, 256}) {
        icon.addFile(QStringLiteral(":/icons/%1.png").arg(size), QSize(size, size));
    }
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("fr.cartovanel.Cartovanel"), icon));
    // The data are private: everything the program creates is for its user only, and a data root left
    // open by an older version is closed to other users.
    int closed = 0;
    paths.preparePrivateRoot(&closed);
    // One instance per data root: a second one would write over the first one's files.
    QLockFile lock(paths.lockFile());
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        if (lock.error() == QLockFile::LockFailedError) {
            // The running program comes to the front and takes the file; this start ends there.
            if (handToRunningInstance(paths, options.openFile)) {
                return 0;
            }
            dialogs.information(nullptr, QStringLiteral("Cartovanel est déjà ouvert sur ces données (%1).{CR}"
                                                        "Utilisez la fenêtre déjà ouverte.")
                                             .arg(QDir::toNativeSeparators(paths.root)));
        } else {
            dialogs.error(nullptr, QStringLiteral("Impossible d'écrire dans le dossier des données %1.")
                                       .arg(QDir::toNativeSeparators(paths.root)));
        }
        return 3;
    }

    terminating = false;
    ++runNumber;
    running = true;
    struct RunEnd {
        ~RunEnd() { running = false; }
    } runEnd;

    // Later starts on this data root hand their file here. What arrives before the window is up waits.
    QStringList handedEarly;
    InstanceServer instance(paths);
    QObject::connect(&instance, &InstanceServer::handed, &instance, [&handedEarly](const QString& file) {
        if (mainWindow) {
            bringForward(file);
        } else {
            handedEarly << file;
        }
    });
    instance.listen();

    Core core(paths);
    const StartLog& log = core.log;
    log.reset();
    log.trace(QStringLiteral("BEGIN_01_06_2006"));
    for (const char* s : {"1", "2", "3", "4"}) {
        log.trace(QLatin1String(s));
    }
    if (closed > 0) {
        log.trace(QStringLiteral("Dossier des données %1 ouvert aux autres utilisateurs : %2 élément(s) "
                                 "réservé(s) à leur propriétaire (droits 0700 pour les dossiers, 0600 pour "
                                 "les fichiers)")
                      .arg(QDir::toNativeSeparators(paths.root))
                      .arg(closed));
    }
    paths.createFolders();
    paths.installResources();
    core.ini = CompteIni::load(paths.compteIni());
    core.db.setJournalKept(core.ini.JournalSteps);

    if (core.ini.TestMdac && !dataAccessCheck(core.db.sqliteVersion())) {
        TMdacMsg msg(paths.mdacHtml());
        msg.exec();
    }

    QString error;
    bool failed = false;
    bool abandoned = false; // the user chose to stop at the server's questions: nothing more to say
    bool windowFailed = false;
    if (!terminating) {
        auto splash = std::make_unique<TSplash>();
        if (core.ini.Splash) {
            splash->show();
        }
        splash->barre->setMaximum(6);
        splash->step(1, QStringLiteral("Initialisation de la base de données ..."));
        log.trace(QStringLiteral("5"));
        QFile::remove(paths.dsnIni());
        core.dbIni = DbIni::load(paths.dbIni());
        log.trace(QStringLiteral("6"));
        splash->step(3, QStringLiteral("Source de données trouvées ..."));
        log.trace(QStringLiteral("8"));
        splash->step(4, QStringLiteral("Chargement du logiciel ..."));
        log.trace(QStringLiteral("9"));

        // A termination asked for while the splash was up ends the start here.
        if (!terminating && !QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
            error = QStringLiteral("Le pilote SQLite de Qt (QSQLITE) est introuvable.");
            failed = true;
            splash.reset();
            dialogs.error(nullptr, error);
        }
        if (!failed && !terminating) {
            try {
                core.stopRequested = [] { return terminating; };
                core.createModule1();
                // The lock and the recovery belong to the connection: a failure there is traced and
                // reported like a database that does not open.
                const auto open = [&core, &log] {
                    core.dm1->openConnection(
                        core.connectionSource(), [&log](const QString& step) { log.trace(step); },
                        [&core] {
                            if (core.dbIni.isServer()) {
                                return;
                            }
                            // One writer per database file, even when another data root's db.ini points
                            // at it.
                            core.lockDatabase();
                            // A restore or a compaction that a kill interrupted is finished or rolled back
                            // before the database is read, and the work files of interrupted runs go.
                            core.recoverInterruptedWork();
                            ::chmod(QFile::encodeName(core.databasePath()).constData(), 0600);
                        });
                };
                if (core.dbIni.isServer()) {
                    splash.reset(); // the questions below must not hide behind it
                    if (!openServer(core, dialogs, open)) {
                        failed = abandoned = true;
                        error = QStringLiteral("Connexion au serveur abandonnée.");
                    }
                } else {
                    open();
                }
                if (failed) {
                    throw Cancellation();
                }
                log.trace(QStringLiteral("10"));
                core.createModuleBank();
                log.trace(QStringLiteral("11"));
                core.createModuleObject();
                log.trace(QStringLiteral("12"));
            } catch (const Cancellation&) {
                // said already
            } catch (const DbError& e) {
                error = e.text();
                failed = true;
            } catch (const std::exception& e) {
                error = QString::fromLocal8Bit(e.what());
                failed = true;
            }
            if (failed) {
                splash.reset();
                if (!terminating && !abandoned) {
                    dialogs.error(nullptr, error);
                }
            }
        }

        if (!failed && !terminating) {
            if (!splash) {
                splash = std::make_unique<TSplash>();
                splash->barre->setMaximum(6);
            }
            splash->step(5);
            log.trace(QStringLiteral("13"));
            WindowContext ctx = makeWindowContext(core, dialogs);
            auto* program = dynamic_cast<CompteApplication*>(QCoreApplication::instance());
            if (program) {
                program->setDialogs(&dialogs);
            }
            std::unique_ptr<TMainForm> form;
            QString formError;
            try {
                form = std::make_unique<TMainForm>(ctx);
            } catch (const DbError& e) {
                formError = e.text();
            } catch (const std::exception& e) {
                formError = QString::fromLocal8Bit(e.what());
            }
            if (form) {
                mainWindow = form.get();
                log.trace(QStringLiteral("14"));
                splash->step(6);
                splash.reset();
                form->show();
                for (const QString& file : QStringList{options.openFile} + handedEarly) {
                    if (!file.isEmpty()) {
                        bringForward(file);
                    }
                }
                if (options.onMainShown) {
                    TMainForm* shown = form.get();
                    QTimer::singleShot(0, shown, [shown, &options] { options.onMainShown(*shown); });
                }
                if (!terminating) {
                    QApplication::exec();
                }
                if (form->isVisible()) {
                    form->close();
                }
                mainWindow = nullptr;
                form.reset();
                log.trace(QStringLiteral("15"));
            } else {
                // The main window could not be made: said, and the start ends.
                splash.reset();
                windowFailed = true;
                if (!terminating) {
                    dialogs.error(nullptr, formError);
                }
            }
            if (program) {
                program->setDialogs(nullptr);
            }
        }
    }

    if (failed && !terminating && !abandoned) {
        const bool send = dialogs.confirm(
            nullptr, QStringLiteral("EXÉCUTION IMPOSSIBLE !!{CR}{CR}Ce logiciel a rencontré un problème lors de la "
                                    "connexion à la base de données.{CR}{CR}Voulez-vous préparer un rapport "
                                    "d'erreur pour le support technique ?"));
        if (send && !terminating) {
            QFile f(paths.errorHtml());
            if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                f.write(errorReportHtml(error, log.readAll(), {paths.traceFile(), core.ini.SupportAddress}).toUtf8());
                f.close();
                dialogs.openUrl(QUrl::fromLocalFile(paths.errorHtml()));
            }
        }
    }
    core.db.close();
    log.trace(QStringLiteral("END"));
    return failed || windowFailed ? 1 : 0;
}
