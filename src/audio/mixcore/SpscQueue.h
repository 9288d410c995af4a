#pragma once

#include <atomic>
#include <cstddef>
#include <new>
#include <type_traits>
#include <vector>

namespace quorvel::audio {

// A bounded single-producer, single-consumer queue of small copyable records. Storage is
// allocated once in the constructor; push and pop never allocate, lock or wait, so the real-time
// side may use either end. Exactly one thread pushes and exactly one thread pops at a time.
template <typename T>
class SpscQueue {
    static_assert(std::is_trivially_copyable_v<T>, "records cross threads by plain copy");

public:
    // Holds at least `capacity` records (rounded up to a power of two).
    explicit SpscQueue(std::size_t capacity) : m_slots(roundUp(capacity)), m_mask(m_slots.size() - 1) {}

    SpscQueue(const SpscQueue&) = delete;
    SpscQueue& operator=(const SpscQueue&) = delete;

    std::size_t capacity() const { return m_slots.size(); }

    // Producer: false when the queue is full (the record is not queued).
    bool push(const T& record) noexcept
    {
        const std::size_t tail = m_tail.load(std::memory_order_relaxed);
        if (tail - m_head.load(std::memory_order_acquire) == m_slots.size())
            return false;
        m_slots[tail & m_mask] = record;
        m_tail.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Producer: queues `count` records so that the consumer sees all of them at once or none;
    // false when they do not all fit (then none is queued).
    bool pushAll(const T* records, std::size_t count) noexcept
    {
        const std::size_t tail = m_tail.load(std::memory_order_relaxed);
        if (m_slots.size() - (tail - m_head.load(std::memory_order_acquire)) < count)
            return false;
        for (std::size_t i = 0; i < count; ++i)
            m_slots[(tail + i) & m_mask] = records[i];
        m_tail.store(tail + count, std::memory_order_release);
        return true;
    }

    // Consumer: the oldest record without removing it, or null when the queue is empty.
    const T* front() const noexcept
    {
        const std::size_t head = m_head.load(std::memory_order_relaxed);
        if (head == m_tail.load(std::memory_order_acquire))
            return nullptr;
        return &m_slots[head & m_mask];
    }

    // Consumer: removes the oldest record; the queue must not be empty.
    void popFront() noexcept { m_head.store(m_head.load(std::memory_order_relaxed) + 1, std::memory_order_release); }

    // Consumer: removes the oldest record into `record`; false when the queue is empty.
    bool pop(T& record) noexcept
    {
        const T* oldest = front();
        if (!oldest)
            return false;
        record = *oldest;
        popFront();
        return true;
    }

private:
    static std::size_t roundUp(std::size_t capacity)
    {
        std::size_t size = 1;
        while (size < capacity)
            size <<= 1;
        return size;
    }

    std::vector<T> m_slots;
    std::size_t m_mask;
    // Each index on its own cache line so that the two threads do not contend for one line.
    alignas(64) std::atomic<std::size_t> m_head{0};
    alignas(64) std::atomic<std::size_t> m_tail{0};
};

} // namespace quorvel::audio
