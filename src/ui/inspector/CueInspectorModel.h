#pragma once

#include "Cue.h"

#include <QObject>
#include <QString>

#include <optional>

namespace quorvel {
class CueProjectStore;
} // namespace quorvel

namespace quorvel::ui {

// What the cue inspector reads from and writes to the selected cue, apart from its drawing. Field
// writes are undoable under "cue.<id>.<field>" keys (typing a name in one go is one undo step);
// the gain is shown in decibels (the playback session brings a change to a playing cue at once).
class CueInspectorModel : public QObject {
    Q_OBJECT

public:
    static inline const QString gainUndoKey = QStringLiteral("gain");
    static inline const QString colorUndoKey = QStringLiteral("color");

    explicit CueInspectorModel(CueProjectStore& store, QObject* parent = nullptr);

    std::optional<Cue> selectedCue() const;
    bool hasSelection() const { return selectedCue().has_value(); }

    QString name() const;
    QString notes() const;
    bool volumeLocked() const;
    // Each write is recorded, also one that changes nothing; without a selected cue, nothing happens.
    void setName(const QString& name);
    void setNotes(const QString& notes);
    void setVolumeLocked(bool locked);
    void setColorHex(const QString& hex);

    // The selected cue's gain in dB within −60…+30 (0 with no cue selected).
    double cueGainDBFS() const;
    // Ignored when not finite or the cue's gain is locked.
    void setCueGainDBFS(double decibels);
    // The gain field's text: one decimal, empty with no cue selected.
    QString gainText() const;
    // Applies typed text ("−12,5" reads as −12.5): −60 at or below −60, else at most +30, rounded
    // to 0.1 dB. Text that is no number changes nothing.
    void commitGainText(const QString& text);

    // The selected cue's playing length as "mm:ss", a single space with no cue.
    QString durationText() const;

signals:
    // Any change of the selected cue or of which cue is selected.
    void selectedCueChanged();

private:
    CueProjectStore& m_store;
    std::optional<Cue> m_shownCue;
};

} // namespace quorvel::ui
