/*
 * Reduces several output conditions to one fault, one status line and announcements of what
 * changed. Engine signals and setters store a condition in a field and then call publish(), which
 * works out fault() and text() afresh and compares them with what was last shown. Signals go out
 * only when something differs, so repeated reports of the same state stay quiet.
 */
#include "AudioOutputState.h"

#include "AudioBackendSelection.h"
#include "AudioEngine.h"

namespace quorvel {

AudioOutputState::AudioOutputState(QObject* parent) : QObject(parent) {}

void AudioOutputState::follow(audio::AudioEngine& engine)
{
    const auto takeCondition = [this, &engine] {
        const audio::AudioEngine::OutputCondition condition = engine.outputCondition();
        QStringList missing;
        for (const QString& uid : condition.missingDevices)
            missing.append(uid);
        // Both fields are set before the single publish(), so no line or announcement is made from
        // a half-updated condition.
        m_serverLost = condition.serverLost;
        m_missingDevices = missing;
        publish();
    };
    connect(&engine, &audio::AudioEngine::outputConditionChanged, this, takeCondition);
    connect(&engine, &audio::AudioEngine::underflowsCounted, this, &AudioOutputState::setDropouts);
    // Stored without publishing, since takeCondition() below publishes once for both the count and
    // the condition the engine already has.
    m_dropouts = engine.underflowCount();
    takeCondition();
}

AudioOutputState::NoOutputCause AudioOutputState::noOutputCause(const audio::AudioBackendSelection& backend)
{
    if (!backend.usesNullOutput)
        return NoOutputCause::none;
    return backend.nullOutputChosen ? NoOutputCause::silentOutputChosen : NoOutputCause::noServer;
}

void AudioOutputState::setNoOutput(NoOutputCause cause)
{
    m_noOutput = cause;
    publish();
}

void AudioOutputState::setServerLost(bool lost)
{
    m_serverLost = lost;
    publish();
}

void AudioOutputState::setMissingDevices(const QStringList& uids)
{
    m_missingDevices = uids;
    publish();
}

void AudioOutputState::setDropouts(quint64 count)
{
    m_dropouts = count;
    publish();
}

void AudioOutputState::rememberDeviceNames(const QList<AudioOutputDevice>& devices)
{
    // Entries are only added or replaced here, so a device absent from a later list keeps its name
    // for the messages.
    for (const AudioOutputDevice& device : devices)
        m_deviceNames.insert(device.uid, device.name);
    publish();
}

AudioOutputState::Fault AudioOutputState::fault() const
{
    // The order is the priority: with a device missing and 3 dropouts counted, the missing device
    // is shown.
    if (m_noOutput != NoOutputCause::none)
        return Fault::noOutput;
    if (m_serverLost)
        return Fault::serverLost;
    if (!m_missingDevices.isEmpty())
        return Fault::deviceMissing;
    if (m_dropouts > 0)
        return Fault::dropouts;
    return Fault::none;
}

QString AudioOutputState::deviceName(const QString& uid) const
{
    return m_deviceNames.value(uid, uid);
}

QString AudioOutputState::text() const
{
    switch (fault()) {
    case Fault::none:
        return {};
    case Fault::noOutput:
        return m_noOutput == NoOutputCause::noServer ? QStringLiteral("音声出力なし（サーバーなし）")
                                                     : QStringLiteral("音声出力なし（無音出力）");
    case Fault::serverLost:
        return QStringLiteral("サーバー切断・再接続中…");
    case Fault::deviceMissing: {
        const QString more = m_missingDevices.size() > 1 ? QStringLiteral("ほか") : QString();
        // What is done comes first: a long device name is what gets cut off.
        return QStringLiteral("既定で再生中：「%1」%2なし").arg(deviceName(m_missingDevices.first()), more);
    }
    case Fault::dropouts:
        return QStringLiteral("音切れ %1回").arg(m_dropouts);
    }
    return {};
}

void AudioOutputState::publish()
{
    const Fault now = fault();
    const QString line = text();
    // The device list is compared too because the line names just the first one: going from A, B,
    // C to A, B leaves the text alike, yet C's return must be announced.
    if (now == m_shownFault && line == m_shownText && m_missingDevices == m_shownMissing)
        return;
    // What has come back is said before what is still wrong.
    if (m_shownFault == Fault::serverLost && !m_serverLost)
        emit announced(QStringLiteral("サウンドサーバーに再接続しました"));
    for (const QString& uid : std::as_const(m_shownMissing))
        if (!m_missingDevices.contains(uid))
            emit announced(QStringLiteral("「%1」に戻りました").arg(deviceName(uid)));
    const bool lineChanged = now != m_shownFault || line != m_shownText;
    m_shownFault = now;
    m_shownText = line;
    m_shownMissing = m_missingDevices;
    // A shown dropout count going from 1 to 2 keeps the fault but changes the line, so it is
    // announced again.
    if (lineChanged && !line.isEmpty())
        emit announced(line);
    emit changed();
}

} // namespace quorvel
