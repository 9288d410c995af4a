#pragma once

#include "AudioFileError.h"
#include "AudioFileReader.h"
#include "Expected.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace quorvel::audio {

class AudioEngine;
class Voice;
class VoiceDecoder;

// One loaded audio file that plays through the engine: one voice, fed by its own decoder thread.
// Positions are seconds from the start of the file, counted in frames: what currentTime reports is
// the frame the output has reached. Volume changes, ramps, pauses and seeks take effect at the
// start of the next block the output renders. The file plays once: there is no loop count, so
// repeats are the owner's to make. Metering is always on from creation, with nothing to switch;
// peaks are measured on the stereo signal before the player's own volume. finishedPlaying is
// emitted on the main thread when playback reaches the end of the file by itself, never for
// pause, stop or a seek.
//
// Main thread only. The engine must outlive the player.
class AudioFilePlayer : public QObject {
    Q_OBJECT

public:
    // The level peakPowerForChannel reports for silence (and the floor of every level).
    static constexpr float silentPower = -160.0f;

    // A player for the whole file, or the reader's error when it cannot be opened or decoded.
    static Expected<std::unique_ptr<AudioFilePlayer>, AudioFileError> create(AudioEngine& engine, const QString& path,
                                                                             QObject* parent = nullptr);
    // A player for `path` over a reader already opened for it, at its first frame.
    static std::unique_ptr<AudioFilePlayer> create(AudioEngine& engine, const QString& path,
                                                   std::unique_ptr<AudioFileReader> opened);
    ~AudioFilePlayer() override;

    // Opens the output and fills the buffers so that play() sounds on the output's next block.
    // False when the output cannot be opened or the file cannot be decoded.
    bool prepareToPlay();
    // Starts or continues from currentTime (preparing first when needed). False when it cannot
    // start: no output, a decoding failure, or nothing left to play at the end of the file.
    bool play();
    // Starts on the very frame where `leader`'s sound ends (its armed end or the end of its file,
    // whichever comes first; with `atArmedEnd` its armed end, even past the end of the file),
    // decided by the output as it renders that frame: a loop or an advance with neither gap nor
    // overlap. Prepares first; both must sound through the same device. Counts as playing from
    // now on; pause, stop or play cancel the arrangement, and so does arming it again.
    bool playAfter(const AudioFilePlayer& leader, bool atArmedEnd);
    // A player armed with playAfter that has not been heard yet (its leader went elsewhere)
    // starts now.
    void startIfStillWaiting();
    // Stops sounding and keeps the position.
    void pause();
    // Stops sounding and lets go of the output and the decoder; the position is kept.
    void stop();
    bool isPlaying() const { return m_playing; }

    double currentTime() const;
    // Moves to `seconds` (limited to the file) at once; while playing, the new position sounds as
    // soon as it is decoded, with silence rather than old sound in between. A player whose sound
    // has ended (its armed end, or the end of the file) stays silent: only a new start, or an end
    // armed again, lets it sound.
    void setCurrentTime(double seconds);
    double duration() const;
    int numberOfChannels() const { return m_channelCount; }

    float volume() const { return m_volume; }
    // Sets the linear gain at once (0 and above; above 1 amplifies) and ends any ramp.
    void setVolume(float volume);
    // Ramps linearly from the current gain to `volume`, arriving exactly round(fadeDuration × rate)
    // frames after the block in which the output takes the command.
    void setVolume(float volume, double fadeDuration);
    // Whether the gain has arrived where the last setVolume sent it (a ramp has run its length).
    // Only a sounding player moves on; a ramp sent while paused waits for the next start.
    bool isVolumeSettled() const;

    // Ends the sound at file time `seconds`, to the frame, in the output itself: the last
    // `fadeDuration` before it ramp down to silence (on top of the volume), and from that frame on
    // the player runs on silently, whatever volume is set. A seek (or stop) ends the arrangement;
    // a later call replaces it. Meant to be called while playing, after the last seek.
    void armEnd(double seconds, double fadeDuration);
    // Whether the output has played the file up to `seconds` since the last seek (or to the end
    // of the file).
    bool hasPlayedTo(double seconds) const;
    // The output has played frames of the current position.
    bool hasSounded() const;

    // The device the sound goes to; none means the system default. While sounding, the voice moves
    // to the new device (with a short gap). False when that device cannot be opened now.
    bool setCurrentDevice(const std::optional<QString>& deviceUid);
    std::optional<QString> currentDevice() const { return m_deviceUid; }

    // Takes the peaks measured since the previous call.
    void updateMeters();
    // The peak of channel 0 or 1 at the last updateMeters, in dBFS (silentPower for silence).
    float peakPowerForChannel(int channel) const;

    QString path() const { return m_path; }

signals:
    void finishedPlaying(bool successfully);

private:
    AudioFilePlayer(AudioEngine& engine, const QString& path, std::unique_ptr<AudioFileReader> reader);
    void readTelemetry();
    bool hasReachedEnd() const;
    void stopDecoder();
    // Output frames from the current origin to file time `seconds` (0 when it lies before it).
    std::int64_t framesFromOrigin(double seconds) const;

    QPointer<AudioEngine> m_engine;
    QString m_path;
    Voice* m_voice = nullptr;
    std::unique_ptr<AudioFileReader> m_reader;  // while no decoder has it
    std::unique_ptr<VoiceDecoder> m_decoder;

    double m_fileRate = 0;
    std::int64_t m_lengthFrames = 0;
    int m_channelCount = 0;

    std::uint32_t m_generation = 1;
    std::int64_t m_originFrame = 0;  // file frame where the current generation starts
    bool m_playing = false;
    float m_volume = 1.0f;
    std::uint32_t m_volumeSerial = 0;  // of the last setVolume the output accepted
    std::optional<QString> m_deviceUid;
    float m_peakPower[2] = {silentPower, silentPower};
};

} // namespace quorvel::audio
