#pragma once

#include "TrimTimeComponent.h"

namespace quorvel::ui {

// Ties one part of a time field to a time in seconds: reads that part, and turns a number typed
// into it into a whole new time inside the field's range.
class TrimTimeComponentBinding {
public:
    TrimTimeComponentBinding(double value, double lowerBound, double upperBound, TrimTimeComponent component);

    // Hours and minutes are whole; seconds keep their fraction.
    double read() const;
    // The time with this part replaced by `typed` (hours at least 0, minutes 0…59, seconds
    // 0…59.99), limited to the range and held to the nearest 0.01.
    double write(double typed) const;

    static double component(double value, TrimTimeComponent component);

private:
    double m_value;
    double m_lowerBound;
    double m_upperBound;
    TrimTimeComponent m_component;
};

} // namespace quorvel::ui
