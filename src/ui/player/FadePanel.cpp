/*
 * Builds three columns, each a button and a fade-time editor, and places them on a painted
 * background in design units. One index ties a column together: the button definition, the
 * session's value and the two layout rectangles are all taken from the same position.
 */
#include "FadePanel.h"

#include "Appearance.h"
#include "FadeTimeEditor.h"
#include "ImmediateOutlinedControlButton.h"
#include "PlaybackSession.h"
#include "TransportButtonDefinition.h"
#include "TransportPanelBackground.h"
#include "TransportPanelLayout.h"

#include <QPainter>

namespace quorvel::ui {

namespace {

// Must follow the numeric order of FadeKind, because button() and editor() use the enum's value as
// the column index.
constexpr std::array<FadeKind, 3> kinds{FadeKind::fadeIn, FadeKind::crossfade, FadeKind::fadeOut};

} // namespace

FadePanel::FadePanel(PlaybackSession& session, QWidget* parent)
    : DesignScaledContainer(TransportPanelLayout::fadePanelHeight, parent)
{
    const QList<TransportButtonDefinition> definitions =
        TransportButtonDefinition::inRow(TransportButtonDefinition::Row::fade);
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        // Both widgets are children of the panel, which deletes them; the arrays only point to
        // them. The row has to supply a definition for each column.
        m_buttons[i] = new ImmediateOutlinedControlButton(definitions.at(int(i)).buttonOptions(), this);
        m_editors[i] = new FadeTimeEditor(session.fadeDuration(kinds[i]), this);
    }
    setPlacement([this](const QSizeF& designSize) {
        const QList<QRectF> buttons = TransportPanelLayout::fadeButtons(designSize.width());
        const QList<QRectF> editors = TransportPanelLayout::fadeEditors(designSize.width());
        std::vector<Placement> placements;
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            placements.push_back({m_buttons[i], buttons.at(int(i))});
            placements.push_back({m_editors[i], editors.at(int(i))});
        }
        return placements;
    });
}

ImmediateOutlinedControlButton& FadePanel::button(FadeKind kind) const
{
    return *m_buttons[std::size_t(kind)];
}

FadeTimeEditor& FadePanel::editor(FadeKind kind) const
{
    return *m_editors[std::size_t(kind)];
}

void FadePanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // From here on the painter works in design units, as the background's rectangle does.
    painter.scale(scale().factor(), scale().factor());
    TransportPanelBackground::paint(painter, QRectF(QPointF(0, 0), scale().designSize()), Appearance::of(*this));
}

} // namespace quorvel::ui
