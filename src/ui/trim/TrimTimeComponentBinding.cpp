/*
 * Splits a time into hours, minutes and seconds and puts it together again with one part replaced.
 * An object holds one time, range and part and does not change: write() returns the new time and
 * leaves storing it to the caller.
 */
#include "TrimTimeComponentBinding.h"

#include "TrimTime.h"

#include <algorithm>
#include <cmath>

namespace quorvel::ui {

// An upper bound below the lower one is raised to it, because std::clamp in write() requires
// ordered bounds.
TrimTimeComponentBinding::TrimTimeComponentBinding(double value, double lowerBound, double upperBound,
                                                   TrimTimeComponent component)
    : m_value(std::isfinite(value) ? std::max(value, 0.0) : 0.0)
    , m_lowerBound(lowerBound)
    , m_upperBound(std::max(lowerBound, upperBound))
    , m_component(component)
{
}

// Hours are not wrapped at a day: 90000 seconds read as 25 hours.
double TrimTimeComponentBinding::component(double value, TrimTimeComponent component)
{
    const double v = std::isfinite(value) ? std::max(value, 0.0) : 0.0;
    const long long whole = static_cast<long long>(std::floor(v));
    switch (component) {
    case TrimTimeComponent::hours:
        return double(whole / 3600);
    case TrimTimeComponent::minutes:
        return double((whole % 3600) / 60);
    case TrimTimeComponent::seconds:
        return std::fmod(v, 60.0);
    }
    return 0;
}

double TrimTimeComponentBinding::read() const
{
    return component(m_value, m_component);
}

double TrimTimeComponentBinding::write(double typed) const
{
    double hours = component(m_value, TrimTimeComponent::hours);
    double minutes = component(m_value, TrimTimeComponent::minutes);
    double seconds = component(m_value, TrimTimeComponent::seconds);
    switch (m_component) {
    case TrimTimeComponent::hours:
        hours = std::max(std::round(typed), 0.0);
        break;
    case TrimTimeComponent::minutes:
        minutes = std::clamp(std::round(typed), 0.0, 59.0);
        break;
    case TrimTimeComponent::seconds:
        // The limit keeps typed seconds from carrying into the minutes.
        seconds = std::clamp(typed, 0.0, 59.99);
        break;
    }
    // For 3725.5 with 75 typed as minutes, the minutes become 59 and the sum is 3600 + 3540 + 5.5
    // = 7145.5, before the range is applied.
    const double time = hours * 3600 + minutes * 60 + seconds;
    return TrimTime::roundedToHundredths(std::clamp(time, m_lowerBound, m_upperBound));
}

} // namespace quorvel::ui
