#pragma once

#include <QString>

#include <optional>

namespace quorvel::ui {

// Writes and reads one part of a time field: "05" for hours and minutes, "05.25" for seconds.
// Reading accepts a comma as the decimal sign.
class TrimTimeComponentFormatStyle {
public:
    explicit TrimTimeComponentFormatStyle(bool includesFraction)
        : m_includesFraction(includesFraction)
    {
    }

    bool includesFraction() const { return m_includesFraction; }

    // A negative or non-finite value shows as 0.
    QString format(double value) const;
    // None when the text is not a finite number (the field then keeps its last value).
    std::optional<double> parse(const QString& text) const;

private:
    bool m_includesFraction;
};

} // namespace quorvel::ui
