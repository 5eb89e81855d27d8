// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "app/AppPaths.h"

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

// The line between two starts of the program on one data root. The start that holds the data root's
// lock listens; a later start hands it a file (or only asks it to come to the front) and ends. The
// socket lives in the user's private runtime folder, and only processes of the same user are heard.
class InstanceServer : public QObject {
    Q_OBJECT

public:
    explicit InstanceServer(const AppPaths& paths, QObject* parent = nullptr);
    ~InstanceServer() override;

    // Call once the data root's lock is held: a socket left by a killed run is then surely stale.
    bool listen();
    QString serverName() const { return name_; }

Q_SIGNALS:
    // A later start asked for the window; file is its absolute path, empty when none was given.
    void handed(const QString& file);

private:
    void accept();
    void read(QLocalSocket* socket);

    QString name_;
    QLocalServer* server_ = nullptr;
};

// The socket path of a data root's running program.
QString instanceServerName(const AppPaths& paths);

// Hands file (made absolute here; may be empty) to the program running on the data root; true once it
// has acknowledged. False when none answers within timeoutMs.
bool handToRunningInstance(const AppPaths& paths, const QString& file, int timeoutMs = 5000);
