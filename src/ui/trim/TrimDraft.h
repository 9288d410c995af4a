#pragma once

#include "Cue.h"

#include <QUuid>

#include <optional>
#include <utility>

namespace quorvel::ui {

// The trim editor's working copy of one cue's trim: START, END, the preview position and the
// zoom. It is loaded once per cue and reaches the project only when applied.
class TrimDraft {
public:
    static constexpr double minimumZoom = 1;
    static constexpr double maximumZoom = 8;
    static constexpr double zoomStep = 0.25;

    explicit TrimDraft(double initialZoom = minimumZoom);

    double trimStart = 0;
    double trimEnd = 0;
    double previewPosition = 0;
    double zoom() const { return m_zoom; }
    std::optional<QUuid> loadedCueID() const { return m_loadedCueID; }

    // Takes the cue's trim (to the nearest 0.01) unless this cue is already loaded.
    void loadDraft(const Cue& cue);
    // The preview position inside the kept part, at least 0.01 before END.
    void normalizePreviewPosition();
    // Where a running preview at `currentTime` goes after START or END moved.
    double previewSeekTarget(double currentTime) const;
    // A preview can start from the preview position.
    bool canPreview() const;
    bool canApply() const;
    // The whole file, preview from its start.
    void reset(double duration);
    // START and END made valid for a file of `duration`, as they are applied.
    std::pair<double, double> appliedTrim(double duration) const;

    void setZoom(double zoom);
    void zoomIn() { setZoom(m_zoom + zoomStep); }
    void zoomOut() { setZoom(m_zoom - zoomStep); }

private:
    double m_zoom;
    std::optional<QUuid> m_loadedCueID;
};

} // namespace quorvel::ui
