#pragma once

#include "DesignScaledContainer.h"

#include <QPointer>

namespace quorvel {
class CueProjectStore;
}

namespace quorvel::ui {

class EmptyStateView;

// The player area of the workspace, laid out for a design height of 900 points and shown at the
// scale its height allows (never larger). While a cue is selected it stacks, inside a padding of
// 14 points: the header, a flexible space of at least 4 points, the waveform section and the
// transport panel. With no cue selected it shows "音源を選択" instead.
//
// A section is either a DesignScaledWidget (its designHeightForWidth gives its height; 0 means it
// takes the room that is left) or a DesignScaledContainer (its designHeight()); any other widget
// is given its size hint's height. Setting a section hands it to the area, which deletes the one
// it replaces.
class PlayerAreaView : public DesignScaledContainer {
    Q_OBJECT

public:
    static constexpr double designHeightOfArea = 900;
    static constexpr double padding = 14;
    static constexpr double minimumSpace = 4;

    explicit PlayerAreaView(CueProjectStore& store, QWidget* parent = nullptr);

    void setHeader(QWidget* header);
    void setWaveformSection(QWidget* waveform);
    void setTransportPanel(QWidget* transport);

    QWidget* header() const { return m_header; }
    QWidget* waveformSection() const { return m_waveform; }
    QWidget* transportPanel() const { return m_transport; }
    EmptyStateView* emptyState() const { return m_emptyState; }
    bool showsCue() const { return m_showsCue; }

private:
    void setSection(QPointer<QWidget>& slot, QWidget* section);
    void updateContent();
    std::vector<Placement> place(const QSizeF& designSize) const;
    static double designHeightOf(const QWidget& section, double designWidth);

    CueProjectStore& m_store;
    EmptyStateView* m_emptyState;
    QPointer<QWidget> m_header;
    QPointer<QWidget> m_waveform;
    QPointer<QWidget> m_transport;
    bool m_showsCue = false;
};

} // namespace quorvel::ui
