#pragma once

#include "AudioFileReader.h"

#include <QDateTime>
#include <QString>
#include <QThreadPool>

#include <deque>
#include <memory>
#include <mutex>

namespace quorvel {

// Opens the audio files an operator is likely to start next (the selected cue, the cue a
// crossfade would bring in) on a worker thread of its own, and hands the opened reader to the
// start that asks for that file. Opening a file takes milliseconds (the container is probed and
// its first frame decoded); done ahead, neither the first GO after a show opens nor a crossfade's
// start waits for it. A reader is handed out once, and only while the file is as it was when it
// was opened (same size and modification time); a file still being opened is not waited for.
//
// The worker thread starts with the object: a thread started later, while the decoding module is
// being loaded, would wait for the dynamic loader's lock on the caller's thread.
class PreopenedAudioFiles {
public:
    // Keeps at most `capacity` opened files; the oldest goes first.
    explicit PreopenedAudioFiles(int capacity = 2);
    // Waits for an open under way.
    ~PreopenedAudioFiles();
    PreopenedAudioFiles(const PreopenedAudioFiles&) = delete;
    PreopenedAudioFiles& operator=(const PreopenedAudioFiles&) = delete;

    // Starts opening `path` unless it is open or being opened already. Never waits.
    void preopen(const QString& path);
    // The reader opened for `path` (at its first frame), or null when there is none ready.
    std::unique_ptr<AudioFileReader> take(const QString& path);
    // Whether a reader for `path` is ready to be taken.
    bool isReady(const QString& path) const;

private:
    struct Stamp {
        qint64 size = -1;
        QDateTime modified;
        bool operator==(const Stamp& other) const { return size == other.size && modified == other.modified; }
    };
    struct Entry {
        QString path;
        Stamp stamp;
        std::unique_ptr<AudioFileReader> reader;
        bool opened = false;
    };
    static Stamp stampOf(const QString& path);

    const int m_capacity;
    mutable std::mutex m_mutex;
    std::deque<std::shared_ptr<Entry>> m_entries;  // under m_mutex, oldest first
    QThreadPool m_worker;
};

} // namespace quorvel
