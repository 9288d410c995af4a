/*
 * Renders into memory on the caller's thread, block by block, and collects the samples until they
 * are taken. Rendering needs start() first; a stream marked failed refuses both, and nothing
 * clears that mark. Destruction takes the stream off its backend's list.
 */
#include "OfflineOutputStream.h"

#include "OfflineBackend.h"

#include <algorithm>

namespace quorvel::audio {

OfflineOutputStream::OfflineOutputStream(OfflineBackend& backend, std::optional<std::string> deviceUid,
                                         const AudioStreamFormat& format, AudioRenderer& renderer)
    : m_backend(backend), m_deviceUid(std::move(deviceUid)), m_format(format), m_renderer(renderer),
      m_block(std::size_t(std::max(format.periodFrames, 1)) * std::size_t(std::max(format.channels, 1)))
{
}

OfflineOutputStream::~OfflineOutputStream()
{
    m_backend.forget(this);
}

bool OfflineOutputStream::start()
{
    m_started = !m_failed;
    return m_started;
}

void OfflineOutputStream::stop()
{
    m_started = false;
}

bool OfflineOutputStream::renderFrames(std::int64_t frames)
{
    if (!m_started || m_failed)
        return false;
    const int period = std::max(m_format.periodFrames, 1);
    const int channels = std::max(m_format.channels, 1);
    while (frames > 0) {
        // With a period of 480, 1000 frames become blocks of 480, 480 and 40.
        const int block = int(std::min<std::int64_t>(frames, period));
        m_renderer.waitForSources(block);
        m_renderer.render(m_block.data(), block, channels);
        // Only the part just rendered is kept, since a short last block leaves older samples in
        // the rest of m_block.
        m_rendered.insert(m_rendered.end(), m_block.begin(), m_block.begin() + std::ptrdiff_t(block) * channels);
        m_renderedFrames += block;
        frames -= block;
    }
    return true;
}

std::vector<float> OfflineOutputStream::takeRenderedSamples()
{
    std::vector<float> taken;
    // The swap hands over the memory without copying and leaves m_rendered empty; m_renderedFrames
    // keeps its total.
    taken.swap(m_rendered);
    return taken;
}

} // namespace quorvel::audio
