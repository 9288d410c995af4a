#pragma once

// The floor a GO is measured against: the least a client can do on a server. One stream, already
// open and playing silence, that sound() switches to a steady tone from its next block on.

#include <string>

class FloorTone {
public:
    virtual ~FloorTone() = default;

    virtual void sound(bool on) = 0;
    // What the server granted the stream, for the report.
    virtual std::string describe() const = 0;
};
