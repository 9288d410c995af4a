#pragma once

#include <QObject>
#include <QPointer>

namespace quorvel {

class AudioPlaybackController;

// What the menus need to enable the playback commands: a mirror of the player's isPlaying and
// canCrossfade, refreshed when playback starts or stops or the loaded cue changes.
class PlaybackCommandState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY isPlayingChanged)
    Q_PROPERTY(bool canCrossfade READ canCrossfade NOTIFY canCrossfadeChanged)

public:
    explicit PlaybackCommandState(AudioPlaybackController& player, QObject* parent = nullptr);

    bool isPlaying() const { return m_isPlaying; }
    bool canCrossfade() const { return m_canCrossfade; }

signals:
    void isPlayingChanged();
    void canCrossfadeChanged();

private:
    void refresh();

    QPointer<AudioPlaybackController> m_player;
    bool m_isPlaying = false;
    bool m_canCrossfade = false;
};

} // namespace quorvel
