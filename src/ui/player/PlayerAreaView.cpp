#include "PlayerAreaView.h"

#include "CueProjectStore.h"
#include "DesignScaledWidget.h"
#include "EmptyStateView.h"

#include <algorithm>

namespace quorvel::ui {

PlayerAreaView::PlayerAreaView(CueProjectStore& store, QWidget* parent)
    : DesignScaledContainer(designHeightOfArea, parent)
    , m_store(store)
    , m_emptyState(new EmptyStateView(QStringLiteral("cursorarrow.click"), QStringLiteral("音源を選択"), {}, this))
{
    setObjectName(QStringLiteral("playerArea"));
    setPlacement([this](const QSizeF& designSize) { return place(designSize); });
    connect(&m_store, &CueProjectStore::selectedCueIDChanged, this, &PlayerAreaView::updateContent);
    connect(&m_store, &CueProjectStore::projectChanged, this, &PlayerAreaView::updateContent);
    updateContent();
}

void PlayerAreaView::setHeader(QWidget* header)
{
    setSection(m_header, header);
}

void PlayerAreaView::setWaveformSection(QWidget* waveform)
{
    setSection(m_waveform, waveform);
}

void PlayerAreaView::setTransportPanel(QWidget* transport)
{
    setSection(m_transport, transport);
}

void PlayerAreaView::setSection(QPointer<QWidget>& slot, QWidget* section)
{
    if (slot == section)
        return;
    if (slot)
        slot->deleteLater();
    slot = section;
    if (section) {
        section->setParent(this);
        section->setVisible(m_showsCue);
    }
    relayout();
}

void PlayerAreaView::updateContent()
{
    // The selected cue is the one the area shows; a selection that names no cue of the list shows none.
    const bool showsCue = m_store.selectedCue().has_value();
    if (showsCue == m_showsCue && m_emptyState->isHidden() == showsCue)
        return;
    m_showsCue = showsCue;
    m_emptyState->setVisible(!showsCue);
    for (QWidget* section : {m_header.data(), m_waveform.data(), m_transport.data()})
        if (section)
            section->setVisible(showsCue);
    relayout();
}

double PlayerAreaView::designHeightOf(const QWidget& section, double designWidth)
{
    if (const auto* scaled = qobject_cast<const DesignScaledWidget*>(&section))
        return scaled->designHeightForWidth(designWidth);
    if (const auto* container = qobject_cast<const DesignScaledContainer*>(&section))
        return container->designHeight();
    return section.sizeHint().height();
}

std::vector<DesignScaledContainer::Placement> PlayerAreaView::place(const QSizeF& designSize) const
{
    const QRectF content = QRectF(QPointF(0, 0), designSize).adjusted(padding, padding, -padding, -padding);
    if (!m_showsCue)
        return {{m_emptyState, content}};

    const double width = content.width();
    const double headerHeight = m_header ? designHeightOf(*m_header, width) : 0;
    const double transportHeight = m_transport ? designHeightOf(*m_transport, width) : 0;
    double waveformHeight = m_waveform ? designHeightOf(*m_waveform, width) : 0;
    const double room = content.height() - headerHeight - transportHeight;
    // A waveform with no height of its own takes all the room the flexible space leaves.
    if (m_waveform && waveformHeight <= 0)
        waveformHeight = std::max(0.0, room - minimumSpace);
    // Stacked from the top: the flexible space takes what the sections leave, so the transport
    // ends on the bottom padding. Were the sections ever taller than the area, the space keeps its
    // least and the transport runs into the padding rather than over the waveform.
    const double space = std::max(minimumSpace, room - waveformHeight);
    const double waveformTop = content.top() + headerHeight + space;
    const double transportTop = waveformTop + waveformHeight;

    std::vector<Placement> placements;
    if (m_header)
        placements.push_back({m_header, QRectF(content.left(), content.top(), width, headerHeight)});
    if (m_waveform)
        placements.push_back({m_waveform, QRectF(content.left(), waveformTop, width, waveformHeight)});
    if (m_transport)
        placements.push_back({m_transport, QRectF(content.left(), transportTop, width, transportHeight)});
    return placements;
}

} // namespace quorvel::ui
