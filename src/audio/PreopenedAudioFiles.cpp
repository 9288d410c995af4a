/*
 * Keeps a short list of entries that a single worker thread fills with opened readers. preopen()
 * lists an entry and queues its task, the task fills it under m_mutex, and take() removes a
 * finished one and checks the file again before giving its reader away. File access stays outside
 * the mutex.
 */
#include "PreopenedAudioFiles.h"

#include <QFileInfo>

#include <algorithm>

namespace quorvel {

PreopenedAudioFiles::PreopenedAudioFiles(int capacity) : m_capacity(std::max(capacity, 1))
{
    m_worker.setMaxThreadCount(1);
    // A negative expiry keeps the idle thread alive, so the one started by the empty task serves
    // the later opens too.
    m_worker.setExpiryTimeout(-1);
    m_worker.start([] {});
}

PreopenedAudioFiles::~PreopenedAudioFiles()
{
    // Queued tasks capture `this` and lock m_mutex, so they must finish before the members go.
    m_worker.waitForDone();
}

PreopenedAudioFiles::Stamp PreopenedAudioFiles::stampOf(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    return {info.size(), info.lastModified()};
}

void PreopenedAudioFiles::preopen(const QString& path)
{
    auto entry = std::make_shared<Entry>();
    entry->path = path;
    {
        const std::lock_guard lock(m_mutex);
        if (std::any_of(m_entries.begin(), m_entries.end(), [&](const auto& held) { return held->path == path; }))
            return;
        m_entries.push_back(entry);
        // With capacity 2 and A, B held, adding C drops A, even if A is still being opened.
        while (int(m_entries.size()) > m_capacity)
            m_entries.pop_front();
    }
    // The entry is shared with the worker: dropped from the list meanwhile, it is opened and
    // then let go with the task.
    m_worker.start([this, entry] {
        // Stamped before opening: a file changed during the open then fails the comparison in
        // take().
        const Stamp stamp = stampOf(entry->path);
        auto opened = AudioFileReader::open(entry->path);
        const std::lock_guard lock(m_mutex);
        entry->stamp = stamp;
        if (opened)
            entry->reader = std::move(opened.value());
        entry->opened = true;
    });
}

std::unique_ptr<AudioFileReader> PreopenedAudioFiles::take(const QString& path)
{
    std::shared_ptr<Entry> entry;
    {
        const std::lock_guard lock(m_mutex);
        const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                        [&](const auto& held) { return held->path == path && held->opened; });
        if (found == m_entries.end())
            return nullptr;
        entry = *found;
        m_entries.erase(found);
    }
    // A failed open has no reader; its entry is already erased, so a later preopen() can try
    // again.
    if (!entry->reader || !(stampOf(path) == entry->stamp))
        return nullptr;
    return std::move(entry->reader);
}

bool PreopenedAudioFiles::isReady(const QString& path) const
{
    const std::lock_guard lock(m_mutex);
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [&](const auto& held) { return held->path == path && held->opened && held->reader; });
}

} // namespace quorvel
