// Replaces the global allocator of the test executable that links it: any allocation or freeing
// while the current thread renders (RenderThreadScope) aborts the process at once with a message.
// malloc and its family are replaced too, except under AddressSanitizer, which owns them; the
// C++ operators are replaced in every build.
#include "RenderThreadScope.h"

#include <cstdlib>
#include <new>
#include <unistd.h>

namespace {

// Stops the process when memory is allocated or freed while the current thread's render scope is
// active, and otherwise hands the request to glibc. The C functions go on to the __libc_ names;
// the operators check for themselves and then use the C functions, so they guard even where malloc
// is not replaced. The message is a fixed array sent with write, because reporting must not
// allocate and so enter the check again.
void checkNotRendering()
{
    if (quorvel::audio::RenderThreadScope::isActive()) {
        static const char message[] = "render guard: allocation or free on the render thread\n";
        (void)!write(2, message, sizeof message - 1);
        std::abort();
    }
}

} // namespace

#if !defined(__SANITIZE_ADDRESS__)
extern "C" {
// glibc's own allocator under its other names; calling malloc from its replacement would recurse
// without end.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void __libc_free(void* pointer);

void* malloc(size_t size)
{
    checkNotRendering();
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size)
{
    checkNotRendering();
    return __libc_calloc(count, size);
}

void* realloc(void* pointer, size_t size)
{
    checkNotRendering();
    return __libc_realloc(pointer, size);
}

void free(void* pointer)
{
    // Freeing null does nothing, so it is allowed while rendering.
    if (pointer)
        checkNotRendering();
    __libc_free(pointer);
}
}
#endif

void* operator new(std::size_t size)
{
    checkNotRendering();
    // malloc(0) may return null, which would look like a failure here, so a size of 0 asks for 1
    // byte.
    if (void* pointer = std::malloc(size ? size : 1))
        return pointer;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    checkNotRendering();
    return std::malloc(size ? size : 1);
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}

void* operator new(std::size_t size, std::align_val_t alignment)
{
    // aligned_alloc is not replaced above, so this check is the one that catches aligned requests.
    checkNotRendering();
    const std::size_t align = std::size_t(alignment);
    // Rounds the size up to a multiple of the alignment: 20 bytes at 16 become 35 / 16 * 16 = 32.
    if (void* pointer = std::aligned_alloc(align, (size + align - 1) / align * align))
        return pointer;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return operator new(size, alignment);
}

void operator delete(void* pointer) noexcept
{
    if (pointer)
        checkNotRendering();
    std::free(pointer);
}

void operator delete[](void* pointer) noexcept
{
    operator delete(pointer);
}

void operator delete(void* pointer, std::size_t) noexcept
{
    operator delete(pointer);
}

void operator delete[](void* pointer, std::size_t) noexcept
{
    operator delete(pointer);
}

// Memory from aligned_alloc is released with free too, so the alignment can be ignored.
void operator delete(void* pointer, std::align_val_t) noexcept
{
    operator delete(pointer);
}

void operator delete[](void* pointer, std::align_val_t) noexcept
{
    operator delete(pointer);
}

void operator delete(void* pointer, std::size_t, std::align_val_t) noexcept
{
    operator delete(pointer);
}

void operator delete[](void* pointer, std::size_t, std::align_val_t) noexcept
{
    operator delete(pointer);
}
