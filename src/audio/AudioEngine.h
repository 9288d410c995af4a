#pragma once

#include "AudioBackend.h"
#include "MixerCommand.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace quorvel::audio {

class EngineOutput;
class Voice;

// The one sound engine of the process. It keeps one output stream per device in use, opened
// lazily through its backend and kept open while the engine lives, all at one fixed sample rate;
// every voice routed to a device is mixed into that device's stream on the stream's own thread.
// Engine time is frames rendered.
//
// The engine owns the voices. The main thread reaches a voice only through commands (a queue per
// output) while a mixer holds it, and directly while none does; a voice moving between devices is
// detached by one mixer, handed back through its retire queue and attached to the next. A
// main-thread timer collects retired voices, notices failed streams and then emits polled(), on
// which player objects read their voices' telemetry.
//
// Commands that must reach a voice in the same block (a start and its ramp, a hard cut and the
// start that replaces it) are sent inside a CommandBatch: the engine holds them until the
// outermost batch closes and then queues each output's share as one unit.
//
// The server going away: when a device's stream fails (its server went away, or its device did
// and nothing was left to move to), the output keeps its voices and renders them into nothing in
// real time, so that a playing cue's clock keeps running and its player keeps playing; a voice
// sent to the output meanwhile starts there too. The engine tries to open the device again after
// 0.1, 0.25 and 0.5 s and then every 0.5 s, and when the device is not there but the server is,
// opens the default device instead and keeps trying its own at the same pace. The voices go on
// from where they then are. A stream the server moved away from its device (the device was
// unplugged) is reopened on its device the same way once it is back. outputCondition() says what
// is wrong now; outputConditionChanged() says when that changes. Outputs pulled by their caller
// (offline rendering) have no server to lose: when one fails its voices come back detached and
// their players stop.
//
// Dropouts: when a device's stream reports an underflow while sound was going out (an underflow
// in silence is not heard and is let pass), the engine at once doubles that
// stream's buffer (up to maximumBufferSeconds) for the rest of its life, counts the event and, at
// the first one, emits dropoutsBegan() so that the operator can be told once. It never shrinks a
// buffer again.
//
// Main thread only. The backend must outlive the engine, and the engine its player objects.
class AudioEngine : public QObject {
    Q_OBJECT

public:
    static constexpr int defaultSampleRate = 48000;
    // 1 ms blocks and a 30 ms device buffer. The buffer rides out the stalls of a loaded machine
    // (it grows after a dropout, see above); a start does not wait behind it where the stream can
    // write over what it queued (PulseAudio: the server rewinds its sink), so a GO still sounds
    // within a few milliseconds (bench/bench_go_end_to_end), and neither does a stop, a pause, a
    // jump or a volume change (see OutputMixer::renderChangesOver).
    static constexpr int defaultPeriodFrames = 48;
    static constexpr int defaultBufferFrames = 1440;
    static constexpr double maximumBufferSeconds = 0.120;

    // Holds the commands sent while it lives; they are queued when the outermost batch ends.
    class CommandBatch {
    public:
        explicit CommandBatch(AudioEngine& engine);
        ~CommandBatch();
        CommandBatch(const CommandBatch&) = delete;
        CommandBatch& operator=(const CommandBatch&) = delete;

    private:
        AudioEngine& m_engine;
    };
    // Queues what the open batch holds so far and keeps the batch open for what follows: for a
    // caller that is about to wait on the render thread having applied those commands.
    void queueHeldCommands();

    // `bufferFrames` is the device buffer each stream asks for (0: two periods, and never less than
    // defaultBufferFrames).
    explicit AudioEngine(AudioBackend& backend, int sampleRate = defaultSampleRate,
                         int periodFrames = defaultPeriodFrames, QObject* parent = nullptr, int bufferFrames = 0);
    ~AudioEngine() override;

    AudioBackend& backend() const { return m_backend; }
    int sampleRate() const { return m_format.sampleRate; }
    int periodFrames() const { return m_format.periodFrames; }
    // The device buffer each stream asks for at first: as much sound as a start may be written
    // over, so a voice should have that much decoded before it starts.
    int bufferFrames() const { return m_format.bufferFrames; }

    // Opens the device's stream ahead of the first cue (none: the default device), so that the
    // first start does not wait for it. False when it cannot be opened.
    bool openOutput(const std::optional<QString>& deviceUid);
    // Underflows heard (while sound went out), over every stream since the engine started.
    std::uint64_t underflowCount() const { return m_underflows; }
    // The buffer the device's open stream asks for now, in seconds (0 when none is open).
    double outputBufferSeconds(const std::optional<QString>& deviceUid) const;

    // A new voice, detached, with a ring of about a second. The engine keeps one made ahead (from
    // openOutput() on, and again at the next poll), so a cue's start does not wait for the ring's
    // memory.
    Voice* createVoice();
    // The caller is done with the voice (its decoder already stopped); freed once no mixer has it.
    void releaseVoice(Voice* voice);

    // Sends the voice to the device (none: the default device), opening its stream if needed, or
    // moves it there from another device. False when the device cannot be opened (a moving voice
    // then stays where it is).
    bool routeVoice(Voice* voice, const std::optional<QString>& deviceUid);
    // Takes the voice off its device.
    void unrouteVoice(Voice* voice);
    // Attached to a device, or on its way to one.
    bool isRouted(const Voice* voice) const;
    // The voice's device renders only when pulled (offline), so nobody waits for it to play.
    bool isPulledByCaller(const Voice* voice) const;
    // Delivers a command to wherever the voice is now. False when its mixer's queue is full.
    bool send(Voice* voice, MixerCommand command);

    // What the timer does: collect voices the mixers let go, watch the outputs' streams (see
    // above), emit polled().
    void poll();

    // What is wrong with the outputs in use now.
    struct OutputCondition {
        // A device stream is gone and the engine is reconnecting (its voices render into nothing).
        bool serverLost = false;
        // Devices asked for that are not there, while voices are sent to them: those play on the
        // default device.
        std::vector<QString> missingDevices;
        bool operator==(const OutputCondition&) const = default;
    };
    OutputCondition outputCondition() const { return m_condition; }

signals:
    void polled();
    void outputConditionChanged();
    // Underflows heard so far (underflowCount()) went up.
    void underflowsCounted(quint64 total);
    // The first underflow of the engine's life: a click or gap was heard. `description` says
    // where and what the engine did about it, in a sentence for the operator.
    void dropoutsBegan(const QString& description);

private:
    struct VoiceEntry {
        std::unique_ptr<Voice> voice;
        EngineOutput* output = nullptr;  // the mixer that holds it or is about to
        bool leaving = false;            // detach sent, not handed back yet
        bool detachUnsent = false;       // the detach could not be queued yet
        bool released = false;
        std::optional<std::optional<QString>> destination;  // where to go once handed back
        std::vector<MixerCommand> deferred;                 // commands sent while leaving
    };

    VoiceEntry* entry(const Voice* voice);
    const VoiceEntry* entry(const Voice* voice) const;
    EngineOutput* outputFor(const std::optional<QString>& deviceUid);
    bool attach(VoiceEntry& entry, EngineOutput* output);
    void detach(VoiceEntry& entry);
    void takeBack(Voice* voice);
    void dropFailedOutputs();
    // Swaps failed device streams for stand-ins and reopens devices when due.
    void watchOutputs();
    OutputCondition currentCondition() const;
    void growBuffersAfterUnderflows();
    void updateTimer();
    std::unique_ptr<Voice> makeVoice() const;
    void stockSpareVoice();
    // Queues a command to an output's mixer, or holds it while a batch is open.
    bool pushTo(EngineOutput& output, const MixerCommand& command);
    void flushBatch();

    AudioBackend& m_backend;
    AudioStreamFormat m_format;
    std::vector<std::unique_ptr<EngineOutput>> m_outputs;
    std::map<const Voice*, VoiceEntry> m_voices;
    std::unique_ptr<Voice> m_spareVoice;
    QTimer m_timer;
    int m_batchDepth = 0;
    std::vector<std::pair<EngineOutput*, MixerCommand>> m_held;
    std::uint64_t m_underflows = 0;
    OutputCondition m_condition;
};

} // namespace quorvel::audio
