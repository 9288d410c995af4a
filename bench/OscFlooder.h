#pragma once

// A second host flooding the player's OSC port with junk as fast as it can, on a thread of its
// own: UDP datagrams ("/nothing" with an empty type tag, 16 bytes) or a TCP stream of SLIP frames
// of the same, reconnecting whenever the player drops it. It writes from 127.0.0.2 to 127.0.0.2,
// the address only the player's socket on every address receives, as a host on the network would.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>

class OscFlooder {
public:
    enum class Transport { udp, tcp };

    OscFlooder(Transport transport, std::uint16_t port)
        : m_thread([this, transport, port] { transport == Transport::udp ? floodUdp(port) : floodTcp(port); })
    {
    }

    ~OscFlooder()
    {
        m_stop = true;
        m_thread.join();
    }

    // Packets (UDP) or frames (TCP) written so far.
    long long sent() const { return m_sent; }

private:
    static sockaddr_in strangerAddress(std::uint16_t port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        inet_pton(AF_INET, "127.0.0.2", &address.sin_addr);
        return address;
    }

    static constexpr char junk[16] = {'/', 'n', 'o', 't', 'h', 'i', 'n', 'g', 0, 0, 0, 0, ',', 0, 0, 0};

    void floodUdp(std::uint16_t port)
    {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in from = strangerAddress(0);
        ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from);
        const sockaddr_in to = strangerAddress(port);
        while (!m_stop)
            if (::sendto(fd, junk, sizeof junk, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) > 0)
                ++m_sent;
        ::close(fd);
    }

    void floodTcp(std::uint16_t port)
    {
        // Many SLIP frames per write, as a fast sender's stream arrives.
        char frames[64 * 18];
        for (int i = 0; i < 64; ++i) {
            frames[i * 18] = char(0xC0);
            std::memcpy(frames + i * 18 + 1, junk, sizeof junk);
            frames[i * 18 + 17] = char(0xC0);
        }
        const sockaddr_in to = strangerAddress(port);
        while (!m_stop) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in from = strangerAddress(0);
            ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from);
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) {
                while (!m_stop && ::send(fd, frames, sizeof frames, MSG_NOSIGNAL) > 0)
                    m_sent += 64;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            ::close(fd);
        }
    }

    std::atomic<bool> m_stop{false};
    std::atomic<long long> m_sent{0};
    std::thread m_thread;
};
