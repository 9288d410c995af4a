#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

namespace quorvel {

// Reads text lines from a file descriptor (standard input: a terminal, a pipe or a file) as they
// arrive, on the main thread's event loop. A last line without a newline still counts.
class InputLineReader : public QObject {
    Q_OBJECT

public:
    explicit InputLineReader(int fileDescriptor, QObject* parent = nullptr);

    // Starts watching; `finished` may come at once for a closed descriptor.
    void start();
    // Stops reading: no more lines are delivered.
    void stop();

signals:
    void lineRead(const QString& line);
    // The end of the input (or a read error); no line follows.
    void finished();

private:
    void readAvailable();
    void finish();

    int m_fileDescriptor;
    QSocketNotifier* m_notifier = nullptr;
    QByteArray m_pending;
    bool m_stopped = false;
};

} // namespace quorvel
