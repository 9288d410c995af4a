#pragma once

#include "Cue.h"

#include <QHashFunctions>
#include <QString>
#include <QUuid>

#include <optional>

namespace quorvel::ui {

// What the waveform of the displayed cue was loaded for: the cue, its file and its played
// section. A change of any of them (another cue, a replaced file, a new trim) asks for a new load.
struct WaveformLoadRequest {
    QUuid cueID;
    QString fileName;
    double start = 0;
    double end = 0;

    static WaveformLoadRequest of(const Cue& cue);

    friend bool operator==(const WaveformLoadRequest&, const WaveformLoadRequest&) = default;
    friend size_t qHash(const WaveformLoadRequest& request, size_t seed = 0)
    {
        return qHashMulti(seed, request.cueID, request.fileName, request.start, request.end);
    }
};

} // namespace quorvel::ui
