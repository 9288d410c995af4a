#include "MidiInputPort.h"

#include <QRegularExpression>

#include <RtMidi.h>

#include <algorithm>
#include <vector>

namespace quorvel::remote {

namespace {

constexpr int pollIntervalMs = 1000;
// While the server cannot be reached, looking less often keeps the terminal readable: the JACK
// library writes a complaint for every attempt.
constexpr int unreachablePollIntervalMs = 10000;
const char* const clientName = "Quorvel Player";
const char* const inputPortName = "MIDI in";

RtMidi::Api rtMidiApi(MidiApi api)
{
    return api == MidiApi::jack ? RtMidi::UNIX_JACK : RtMidi::LINUX_ALSA;
}

QString apiTitle(MidiApi api)
{
    return api == MidiApi::jack ? QStringLiteral("JACK") : QStringLiteral("ALSA");
}

// Warnings RtMidi would otherwise write to the terminal ("JACK server not running?") are kept
// for the status text instead.
void keepError(RtMidiError::Type, const std::string& text, void* lastError)
{
    *static_cast<QString*>(lastError) = QString::fromStdString(text);
}

QString withoutSequencerAddress(const QString& name)
{
    static const QRegularExpression address(QStringLiteral("\\s+\\d+:\\d+$"));
    return QString(name).remove(address);
}

} // namespace

QString MidiApis::name(MidiApi api)
{
    return api == MidiApi::jack ? QStringLiteral("jack") : QStringLiteral("alsa");
}

std::optional<MidiApi> MidiApis::fromName(const QString& name)
{
    if (name == QLatin1String("alsa"))
        return MidiApi::alsa;
    if (name == QLatin1String("jack"))
        return MidiApi::jack;
    return std::nullopt;
}

bool MidiApis::isCompiledIn(MidiApi api)
{
    std::vector<RtMidi::Api> apis;
    RtMidi::getCompiledApi(apis);
    return std::find(apis.begin(), apis.end(), rtMidiApi(api)) != apis.end();
}

MidiInputPort::MidiInputPort(MidiApi api, const QString& portName, QObject* parent)
    : QObject(parent)
    , m_api(api)
    , m_portName(portName)
    , m_statusText(tr("MIDI 入力「%1」を待っています").arg(portName))
{
    m_pollTimer.setInterval(pollIntervalMs);
    connect(&m_pollTimer, &QTimer::timeout, this, &MidiInputPort::poll);
}

// The input goes first: closing it waits for the callback thread, so no message is posted to
// an object that is being destroyed.
MidiInputPort::~MidiInputPort()
{
    m_input.reset();
}

void MidiInputPort::start()
{
    m_pollTimer.start();
    poll();
}

bool MidiInputPort::portNameMatches(const QString& listed, const QString& wanted)
{
    return listed == wanted || withoutSequencerAddress(listed) == withoutSequencerAddress(wanted);
}

QStringList MidiInputPort::availablePorts(MidiApi api, QString* error)
{
    QStringList ports;
    if (!MidiApis::isCompiledIn(api)) {
        if (error)
            *error = tr("この RtMidi には %1 がありません").arg(apiTitle(api));
        return ports;
    }
    try {
        QString lastError;
        RtMidiIn input(rtMidiApi(api), clientName);
        input.setErrorCallback(&keepError, &lastError);
        const unsigned int count = input.getPortCount();
        for (unsigned int i = 0; i < count; ++i)
            ports.append(QString::fromStdString(input.getPortName(i)));
        if (error)
            *error = lastError;
    } catch (const RtMidiError& failure) {
        if (error)
            *error = QString::fromStdString(failure.getMessage());
    }
    return ports;
}

bool MidiInputPort::ensureClient()
{
    if (m_input)
        return true;
    if (!MidiApis::isCompiledIn(m_api)) {
        setStatus(Status::unavailable, tr("MIDI（%1）を使えません: この RtMidi には %1 がありません").arg(apiTitle(m_api)));
        return false;
    }
    try {
        m_input = std::make_unique<RtMidiIn>(rtMidiApi(m_api), clientName);
        m_input->setErrorCallback(&keepError, &m_lastError);
        // SysEx carries MIDI Show Control; clock and active sensing would only wake us up.
        m_input->ignoreTypes(false, true, true);
        m_input->setCallback(&MidiInputPort::receive, this);
    } catch (const RtMidiError& failure) {
        m_input.reset();
        setStatus(Status::unavailable,
                  tr("MIDI（%1）を使えません: %2").arg(apiTitle(m_api), QString::fromStdString(failure.getMessage())));
        return false;
    }
    return true;
}

void MidiInputPort::poll()
{
    if (!ensureClient()) {
        // No sequencer device or no such API: that does not change while the program runs.
        m_pollTimer.stop();
        return;
    }
    m_lastError.clear();
    QStringList ports;
    try {
        const unsigned int count = m_input->getPortCount();
        for (unsigned int i = 0; i < count; ++i)
            ports.append(QString::fromStdString(m_input->getPortName(i)));
    } catch (const RtMidiError& failure) {
        m_lastError = QString::fromStdString(failure.getMessage());
        ports.clear();
    }

    if (!m_connectedName.isEmpty()) {
        if (ports.contains(m_connectedName))
            return;
        // Gone: the next look starts with a fresh client, so that a restarted server is found too.
        disconnectPort();
        setStatus(Status::waiting, tr("MIDI 入力「%1」を待っています").arg(m_portName));
        return;
    }
    for (qsizetype i = 0; i < ports.size(); ++i) {
        if (!portNameMatches(ports.at(i), m_portName))
            continue;
        try {
            m_input->openPort(unsigned(i), inputPortName);
        } catch (const RtMidiError& failure) {
            m_lastError = QString::fromStdString(failure.getMessage());
            break;
        }
        if (!m_input->isPortOpen())
            break;
        m_connectedName = ports.at(i);
        m_pollTimer.setInterval(pollIntervalMs);
        setStatus(Status::connected, tr("MIDI 入力「%1」に接続しています").arg(m_connectedName));
        return;
    }
    QString text = tr("MIDI 入力「%1」を待っています").arg(m_portName);
    if (!m_lastError.isEmpty())
        text += QStringLiteral(" (%1)").arg(m_lastError);
    m_pollTimer.setInterval(m_lastError.isEmpty() ? pollIntervalMs : unreachablePollIntervalMs);
    setStatus(Status::waiting, text);
}

void MidiInputPort::disconnectPort()
{
    m_input.reset();
    m_connectedName.clear();
}

void MidiInputPort::setStatus(Status status, const QString& text)
{
    if (status == m_status && text == m_statusText)
        return;
    m_status = status;
    m_statusText = text;
    emit statusChanged(status, text);
}

// On RtMidi's thread (for JACK, the MIDI client's process thread; never the audio engine's):
// only a copy of the bytes is posted to the main thread, nothing waits here.
void MidiInputPort::receive(double, std::vector<unsigned char>* message, void* port)
{
    if (!message || message->empty())
        return;
    auto* self = static_cast<MidiInputPort*>(port);
    const QByteArray bytes(reinterpret_cast<const char*>(message->data()), qsizetype(message->size()));
    QMetaObject::invokeMethod(
        self, [self, bytes] { emit self->messageReceived(bytes); }, Qt::QueuedConnection);
}

} // namespace quorvel::remote
