#pragma once

#include <QString>
#include <QUuid>

#include <optional>

namespace quorvel {

// One audio item of a playlist: a file in the package's "Audio" folder with its own name,
// notes, colour, gain and trim points. A plain value; equality compares every field.
struct Cue {
    static inline const QString defaultName = QStringLiteral("名称未設定の音源");
    static inline const QString defaultColorHex = QStringLiteral("#4A90E2");
    static inline const QString defaultOutputChannels = QStringLiteral("1\u20132");

    QUuid id;
    QString name = defaultName;
    QString fileName;
    double duration = 0;
    QString notes;
    QString colorHex = defaultColorHex;
    double volume = 1.0;
    bool volumeLocked = false;
    QString outputChannels = defaultOutputChannels;
    double trimStart = 0;
    double trimEnd = 0;

    // For containers only: a cue with a null id and the default values.
    Cue() = default;

    // The full constructor. Trim points are stored clamped to the file: trimStart to
    // 0...max(duration, 0), trimEnd to trimStart...max(duration, 0); a missing trimEnd means
    // the end of the file.
    Cue(QUuid id, QString name, QString fileName, double duration, QString notes, QString colorHex, double volume,
        bool volumeLocked, QString outputChannels, double trimStart, std::optional<double> trimEnd = std::nullopt);

    // Derived values, computed on every read. A trimEnd of 0 or less means the end of the file.
    double normalizedTrimStart() const;
    double normalizedTrimEnd() const;
    double effectiveDuration() const;
    bool hasTrim() const;

    friend bool operator==(const Cue&, const Cue&) = default;
};

} // namespace quorvel
