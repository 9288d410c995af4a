#pragma once

namespace quorvel::audio {

// Marks the current thread as rendering while an instance lives. The mixer opens one around every
// render call; a test build's allocator consults isActive() and aborts on any allocation inside.
class RenderThreadScope {
public:
    RenderThreadScope() noexcept;
    ~RenderThreadScope();
    RenderThreadScope(const RenderThreadScope&) = delete;
    RenderThreadScope& operator=(const RenderThreadScope&) = delete;

    static bool isActive() noexcept;

private:
    bool m_previous;
};

} // namespace quorvel::audio
