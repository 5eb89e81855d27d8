// SPDX-FileCopyrightText: 2026-2027 Les auteurs de Cartovanel
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/windows/InstanceChannel.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

namespace {

const QByteArray kGreeting = QByteArrayLiteral("CARTOVANEL/1");
constexpr qint64 kMaxMessage = 16 * 1024;

// True when the process at the other end of the socket runs as this user.
bool peerIsThisUser(QLocalSocket* socket) {
    ucred cred {};
    socklen_t len = sizeof cred;
    const int fd = int(socket->socketDescriptor());
    return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && len == sizeof cred &&
           cred.uid == ::geteuid();
}

} // namespace

QString instanceServerName(const AppPaths& paths) {
    const QByteArray hash = QCryptographicHash::hash(QDir::cleanPath(paths.root).toUtf8(), QCryptographicHash::Sha256);
    const QString name = QStringLiteral("cartovanel-%1.socket").arg(QString::fromLatin1(hash.toHex().left(20)));
    // The session's private runtime folder; without one, the data root (private too) when the socket's
    // path fits the system's limit, else the folder Qt makes for this user.
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = paths.root;
        if (QFile::encodeName(folder + name).size() > 100) {
            folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        }
    }
    return QDir(folder).filePath(name);
}

InstanceServer::InstanceServer(const AppPaths& paths, QObject* parent)
    : QObject(parent), name_(instanceServerName(paths)) {}

InstanceServer::~InstanceServer() {
    if (server_) {
        server_->close();
    }
}

bool InstanceServer::listen() {
    if (server_) {
        return server_->isListening();
    }
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(name_);
    if (!server_->listen(name_)) {
        return false;
    }
    connect(server_, &QLocalServer::newConnection, this, &InstanceServer::accept);
    return true;
}

void InstanceServer::accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        if (!peerIsThisUser(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // A caller that says nothing does not keep a socket open for ever.
        QTimer::singleShot(5000, socket, [socket] { socket->abort(); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        if (socket->bytesAvailable() > 0) {
            read(socket);
        }
    }
}

// One message: "CARTOVANEL/1", a tab, then "RAISE" or "OPEN" and a tab and the file's path in
// percent-encoded UTF-8, and a newline.
void InstanceServer::read(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxMessage) {
            socket->abort();
        }
        return;
    }
    const QByteArray line = socket->readLine(kMaxMessage).trimmed();
    const QList<QByteArray> parts = line.split('\t');
    QString file;
    const bool greeted = parts.value(0) == kGreeting;
    const bool raise = greeted && parts.size() == 2 && parts[1] == "RAISE";
    const bool open = greeted && parts.size() == 3 && parts[1] == "OPEN";
    if (open) {
        file = QString::fromUtf8(QByteArray::fromPercentEncoding(parts[2]));
    }
    const bool ok = raise || (open && QFileInfo(file).isAbsolute() && !file.contains(QChar(0)));
    socket->write(ok ? "OK\n" : "NO\n");
    socket->flush();
    socket->disconnectFromServer();
    if (ok) {
        Q_EMIT handed(file.isEmpty() ? QString() : QDir::cleanPath(file));
    }
}

bool handToRunningInstance(const AppPaths& paths, const QString& file, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(instanceServerName(paths));
    if (!socket.waitForConnected(timeoutMs)) {
        return false;
    }
    QByteArray message = kGreeting;
    if (file.isEmpty()) {
        message += "\tRAISE\n";
    } else {
        message += "\tOPEN\t" + QFileInfo(file).absoluteFilePath().toUtf8().toPercentEncoding() + '\n';
    }
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs)) {
        return false;
    }
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(timeoutMs)) {
            return false;
        }
    }
    return socket.readLine().trimmed() == "OK";
}
