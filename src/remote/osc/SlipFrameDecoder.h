#pragma once

#include <QByteArray>
#include <QList>

namespace quorvel {

// SLIP framing (RFC 1055) of OSC packets over a TCP stream, as OSC 1.1 uses it: each packet
// between two END bytes, END and ESC inside it escaped. Holds the part of a frame that has not
// ended yet; a frame larger than the limit, or with an escape that is not one, is dropped as a
// whole and reading starts again after its END, so a sender can never make it grow unbounded.
class SlipFrameDecoder {
public:
    static constexpr char end = char(0xC0);
    static constexpr char escape = char(0xDB);
    static constexpr char escapedEnd = char(0xDC);
    static constexpr char escapedEscape = char(0xDD);

    explicit SlipFrameDecoder(qsizetype maximumFrameSize);

    // The frames completed by `bytes`, in order; empty frames (between two ENDs) are skipped.
    QList<QByteArray> feed(const QByteArray& bytes);

    // How many frames were dropped so far.
    int droppedFrames() const { return m_droppedFrames; }

    // `payload` framed: END, the escaped payload, END.
    static QByteArray encode(const QByteArray& payload);

private:
    void drop();

    qsizetype m_maximumFrameSize;
    QByteArray m_frame;
    bool m_escaping = false;
    bool m_discarding = false;
    int m_droppedFrames = 0;
};

} // namespace quorvel
