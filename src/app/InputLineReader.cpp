/*
 * Turns the bytes of a descriptor into lineRead signals, keeping an unfinished line in m_pending
 * from one read to the next. The notifier made by start calls readAvailable, which hands the end
 * of input or an error to finish. m_stopped is set by both stop and finish, so finished comes at
 * most once and neither signal follows a stop.
 */
#include "InputLineReader.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace quorvel {

InputLineReader::InputLineReader(int fileDescriptor, QObject* parent)
    : QObject(parent)
    , m_fileDescriptor(fileDescriptor)
{
}

void InputLineReader::start()
{
    if (::fcntl(m_fileDescriptor, F_GETFD) == -1) {
        // No input at all (a closed descriptor) ends at once, after the caller has connected.
        QTimer::singleShot(0, this, &InputLineReader::finish);
        return;
    }
    m_notifier = new QSocketNotifier(qintptr(m_fileDescriptor), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &InputLineReader::readAvailable);
}

void InputLineReader::stop()
{
    m_stopped = true;
    if (m_notifier)
        m_notifier->setEnabled(false);
}

void InputLineReader::readAvailable()
{
    char buffer[4096];
    const ssize_t count = ::read(m_fileDescriptor, buffer, sizeof buffer);
    // Interrupted or nothing there yet: the notifier stays enabled and calls again.
    if (count < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (count <= 0) {
        if (!m_pending.isEmpty() && !m_stopped) {
            const QByteArray last = std::exchange(m_pending, {});
            emit lineRead(QString::fromUtf8(last));
        }
        finish();
        return;
    }
    m_pending.append(buffer, count);
    qsizetype newline;
    // m_stopped is tested before each line, since a receiver of lineRead may call stop while more
    // lines wait in the same chunk.
    while (!m_stopped && (newline = m_pending.indexOf('\n')) >= 0) {
        QByteArray line = m_pending.left(newline);
        m_pending.remove(0, newline + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        // Decoding waits for the whole line, so a UTF-8 character split between two reads stays
        // intact.
        emit lineRead(QString::fromUtf8(line));
    }
}

void InputLineReader::finish()
{
    if (m_notifier)
        m_notifier->setEnabled(false);
    if (m_stopped)
        return;
    m_stopped = true;
    emit finished();
}

} // namespace quorvel
