/*
 * A user's copies compete for a lock on a file; the winner listens on a local socket beside it and
 * carries out window calls that the losers send as lines of text. ClaimSingleInstance settles the
 * role and keeps it in the one process-wide state that the other functions read, so it has to run
 * before them. In a losing copy AskFirstInstance opens a connection for each question and blocks
 * for a one-line number. In the winner serve splits the line and answer turns it into a window
 * call, driven by the Qt event loop.
 */
#include "platform/win/single_instance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win/window_api.h"

namespace {

// Limits each single wait, not the whole exchange: connecting, writing and each wait for data may
// take this long in turn.
constexpr int kTimeoutMs = 3000;

struct InstanceState {
    QString name;
    QString socket;  // a full path, beside the lock, never in the shared temporary folder
    // Tells a process that has not claimed yet from one that claimed and lost; first is false in
    // both.
    bool claimed = false;
    bool first = false;
    int lockFd = -1;
    // Becomes null by itself if the application object, its parent, deletes the server first.
    QPointer<QLocalServer> server;
};

InstanceState& state()
{
    static InstanceState s;
    return s;
}

// The user's private runtime folder (mode 0700): the lock and the socket live
// there, out of reach of other users and of copies in other sessions.
QString runtimeFolder()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath() + QStringLiteral("/corvale-%1").arg(getuid());
    const QByteArray path = QFile::encodeName(dir);
    ::mkdir(path.constData(), 0700);
    struct stat st {};
    // The result of mkdir is not needed, since an existing folder is fine and this test decides.
    // lstat does not follow a symbolic link, so a link fails S_ISDIR. Mode 0700 passes; 0755
    // leaves 055 under the mask and is refused.
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()
        || (st.st_mode & 077) != 0)
        return QString();  // not a folder of this user's alone
    return dir;
}


// Requests are one line: a verb and tab-separated arguments, texts in base64.
qint64 answer(const QString& verb, const QStringList& args)
{
    auto handle = [&](int i) { return args.size() > i ? HWND(args.at(i).toLongLong()) : HWND(0); };
    // Handled before the handle is read, because its first argument is text and not a number.
    if (verb == QLatin1String("FIND") && args.size() >= 2) {
        const QString cls = QString::fromUtf8(QByteArray::fromBase64(args.at(0).toLatin1()));
        const QString caption = QString::fromUtf8(QByteArray::fromBase64(args.at(1).toLatin1()));
        const HWND h = FindWindow(cls, caption);
        return IsRemoteWindow(h) ? 0 : h;  // only this copy's own windows
    }
    const HWND h = handle(0);
    // The window may have closed since the asking copy found it; a missing or non-numeric handle
    // arrives here as 0.
    if (!IsWindow(h))
        return 0;
    if (verb == QLatin1String("SHOW"))
        return ShowWindow(h, int(args.value(1).toInt()));
    if (verb == QLatin1String("FOREGROUND"))
        return SetForegroundWindow(h);
    if (verb == QLatin1String("ICONIC"))
        return IsIconic(h);
    if (verb == QLatin1String("VISIBLE"))
        return IsWindowVisible(h);
    return 0;
}

void serve(QLocalSocket* socket)
{
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket]() {
        // One readyRead may bring several lines or part of one; an unfinished line stays buffered
        // until the rest comes.
        while (socket->canReadLine()) {
            const QString line = QString::fromUtf8(socket->readLine()).trimmed();
            QStringList parts = line.split(QLatin1Char('\t'));
            const QString verb = parts.takeFirst();
            socket->write(QByteArray::number(answer(verb, parts)) + '\n');
            socket->flush();
        }
    });
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
}

} // namespace

bool ClaimSingleInstance(const QString& name)
{
    InstanceState& s = state();
    if (s.claimed)
        return s.first;
    // Set before the outcome is known, so that the early returns below are remembered too.
    s.claimed = true;
    s.name = name;
    const QString folder = runtimeFolder();
    if (folder.isEmpty())
        return s.first = true;  // no private place for a lock: behave as the only copy
    const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + name + QStringLiteral(".lock"));
    s.socket = folder + QLatin1Char('/') + name + QStringLiteral(".instance");
    // O_CLOEXEC keeps programs started from here from inheriting the descriptor, which would hold
    // the lock after this process ends.
    s.lockFd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (s.lockFd < 0)
        return s.first = true;  // no lock to be had: behave as the only copy
    // LOCK_NB makes a held lock fail at once instead of waiting for the other copy to end.
    if (::flock(s.lockFd, LOCK_EX | LOCK_NB) != 0) {
        ::close(s.lockFd);
        s.lockFd = -1;
        return s.first = false;
    }
    s.first = true;
    // holding the lock, a socket beside it was left by an earlier copy
    QLocalServer::removeServer(s.socket);
    auto* server = new QLocalServer(QCoreApplication::instance());
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // A failed listen does not change the role: this copy stays the first, but later ones cannot
    // reach it.
    if (server->listen(s.socket)) {
        QObject::connect(server, &QLocalServer::newConnection, server, [server]() {
            while (QLocalSocket* socket = server->nextPendingConnection())
                serve(socket);
        });
        s.server = server;
    } else {
        delete server;
    }
    return true;
}

bool IsFirstInstance()
{
    return state().claimed && state().first;
}

void ReleaseSingleInstance()
{
    InstanceState& s = state();
    // The server goes before the lock, so that its socket is closed before another copy can take
    // the lock and listen on the same path.
    delete s.server.data();
    if (s.lockFd >= 0) {
        ::flock(s.lockFd, LOCK_UN);
        ::close(s.lockFd);
    }
    s = InstanceState();
}

std::optional<qint64> AskFirstInstance(const QString& verb, const QStringList& args)
{
    const InstanceState& s = state();
    // Only a copy that lost the claim has someone to ask; the first would be waiting on itself.
    if (!s.claimed || s.first)
        return std::nullopt;
    QLocalSocket socket;
    socket.connectToServer(s.socket);
    if (!socket.waitForConnected(kTimeoutMs))
        return std::nullopt;
    socket.write((QStringList{verb} + args).join(QLatin1Char('\t')).toUtf8() + '\n');
    if (!socket.waitForBytesWritten(kTimeoutMs))
        return std::nullopt;
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(kTimeoutMs))
            return std::nullopt;
    bool ok = false;
    const qint64 value = socket.readLine().trimmed().toLongLong(&ok);
    socket.disconnectFromServer();
    // A reply of 0 is a valid answer; nullopt here means the line was not a number.
    return ok ? std::optional<qint64>(value) : std::nullopt;
}
