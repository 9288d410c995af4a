#include "RenderThreadScope.h"

namespace quorvel::audio {

namespace {
// Initial-exec TLS in the executable: reading it never allocates, so an allocator may ask.
thread_local bool t_inRender = false;
} // namespace

RenderThreadScope::RenderThreadScope() noexcept : m_previous(t_inRender)
{
    t_inRender = true;
}

RenderThreadScope::~RenderThreadScope()
{
    t_inRender = m_previous;
}

bool RenderThreadScope::isActive() noexcept
{
    return t_inRender;
}

} // namespace quorvel::audio
