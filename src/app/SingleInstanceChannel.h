#pragma once

#include "ProjectRequest.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace quorvel {

// Keeps one running player per user. A new process first offers its package to the running one
// (`handOver`); when nobody answers it becomes the running one itself (`listen`) and from then on
// receives the requests of later processes.
//
// The channel is a local socket that only its user may reach. One request per connection, one
// line each way:
//   "activate\n"       raise the window
//   "open <path>\n"    raise the window and open the package; <path> is absolute, UTF-8,
//                      percent-encoded (so spaces and line breaks in names travel safely)
//   "new-project\n"    raise the window and ask where to create a new project
//   "open-project\n"   raise the window and ask for a project to open
// answered by "ok\n" when taken or "error\n" when refused (malformed, or longer than
// `maximumRequestSize`). A socket file nobody listens on, or a listener that does not answer in
// time, counts as no running player: the new process takes the socket over.
//
// A lock file beside the socket is held from the start of `handOver` until `listen` (or until
// the channel is destroyed), so that of two processes started at the same moment the second
// waits for the first to listen and then hands its package over instead of starting twice.
class SingleInstanceChannel : public QObject {
    Q_OBJECT

public:
    enum class HandOver { delivered, noInstance };

    // Longest request line accepted, newline included: room for a percent-encoded longest path.
    static constexpr qsizetype maximumRequestSize = 16 * 1024;

    explicit SingleInstanceChannel(const QString& socketPath, QObject* parent = nullptr);
    ~SingleInstanceChannel() override;

    // "quorvel-player.socket" in the user's runtime folder ($XDG_RUNTIME_DIR, which only the
    // user may enter). When that variable is unset Qt falls back to a private folder of its own
    // ("/tmp/runtime-<user>", created with mode 0700 and checked to belong to the user); when no
    // such folder can be had the result is empty and the channel does nothing.
    static QString defaultSocketPath();

    QString socketPath() const;

    // Offers the package (made absolute against the current folder; no package: just raise the
    // window) to the running player and blocks until it answers or `timeout` passes; before that
    // it may wait up to `timeout` more for a player that is starting at the same moment. Needs no
    // application object, so it can run before the window system is touched. `noInstance`
    // leaves the lock held for `listen`.
    HandOver handOver(const std::optional<QString>& packagePath,
                      std::chrono::milliseconds timeout = std::chrono::seconds(1));
    // The same for a project file flow: the running player raises its window and runs it.
    HandOver handOver(ProjectRequest request, std::chrono::milliseconds timeout = std::chrono::seconds(1));

    // Becomes the running player: removes whatever socket file is left at the path and listens
    // there, readable by the user only. Releases the lock taken by `handOver`. False (with
    // `errorString`) when the socket cannot be created; the player then simply runs alone.
    bool listen();
    bool isListening() const;
    QString errorString() const;

signals:
    // Emitted after the request was answered, so a later process never waits for what the
    // receiver does. For "open", "new-project" and "open-project", `activationRequested` comes
    // first, then the request's own signal.
    void activationRequested();
    void packageRequested(const QString& absolutePath);
    void newProjectRequested();
    void openProjectRequested();

private:
    HandOver deliver(const QByteArray& request, std::chrono::milliseconds timeout);
    void acceptConnections();
    void readRequest(QLocalSocket* connection);
    void answer(QLocalSocket* connection, const QByteArray& reply);
    bool takeLock(std::chrono::milliseconds timeout);
    void releaseLock();

    QString m_socketPath;
    QLocalServer* m_server = nullptr;
    std::unique_ptr<QLockFile> m_lock;
    QString m_errorString;
};

} // namespace quorvel
