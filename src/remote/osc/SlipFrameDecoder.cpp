/*
 * Splits a byte stream into SLIP frames and wraps payloads the same way. The partial frame and
 * both flags outlive a feed() call, so a frame, or even an escape pair, may be split between
 * reads. After a bad escape or an oversized frame, bytes are skipped until the next end marker.
 */
#include "SlipFrameDecoder.h"

namespace quorvel {

SlipFrameDecoder::SlipFrameDecoder(qsizetype maximumFrameSize)
    : m_maximumFrameSize(maximumFrameSize)
{
}

void SlipFrameDecoder::drop()
{
    m_frame.clear();
    m_escaping = false;
    m_discarding = true;
    ++m_droppedFrames;
}

QList<QByteArray> SlipFrameDecoder::feed(const QByteArray& bytes)
{
    QList<QByteArray> frames;
    for (const char byte : bytes) {
        if (byte == end) {
            // Empty frames are skipped without being counted, since encode() puts a marker on both
            // sides and neighbouring frames meet with two. A frame cut off inside an escape is
            // counted here; one being discarded was already counted by drop().
            if (!m_discarding && !m_escaping && !m_frame.isEmpty())
                frames.append(m_frame);
            else if (m_escaping && !m_discarding)
                ++m_droppedFrames;
            m_frame.clear();
            m_escaping = false;
            m_discarding = false;
            continue;
        }
        if (m_discarding)
            continue;
        if (m_escaping) {
            m_escaping = false;
            if (byte == escapedEnd)
                m_frame.append(end);
            else if (byte == escapedEscape)
                m_frame.append(escape);
            else {
                drop();
                continue;
            }
        } else if (byte == escape) {
            m_escaping = true;
            continue;
        } else {
            m_frame.append(byte);
        }
        // Measured after unescaping, so an escape pair counts as one byte.
        if (m_frame.size() > m_maximumFrameSize)
            drop();
    }
    return frames;
}

QByteArray SlipFrameDecoder::encode(const QByteArray& payload)
{
    QByteArray framed;
    framed.reserve(payload.size() + 8);
    framed.append(end);
    for (const char byte : payload) {
        if (byte == end)
            framed.append(escape).append(escapedEnd);
        else if (byte == escape)
            framed.append(escape).append(escapedEscape);
        else
            framed.append(byte);
    }
    framed.append(end);
    return framed;
}

} // namespace quorvel
