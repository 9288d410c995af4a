/*
 * Stacks the cue panel above the output panel and passes trim requests on with the cue's ID. The
 * model is created here and handed to the cue panel, so m_model must stay declared before
 * m_cuePanel in the class.
 */
#include "CueInspectorView.h"

#include "Appearance.h"
#include "ApplicationServices.h"
#include "CueInformationPanel.h"
#include "CueInspectorModel.h"
#include "CueProjectStore.h"
#include "OutputPanel.h"

namespace quorvel::ui {

CueInspectorView::CueInspectorView(ApplicationServices& services, QWidget* parent)
    : DesignScaledContainer(designHeight, parent)
    , m_services(services)
    , m_model(new CueInspectorModel(services.store, this))
    , m_cuePanel(new CueInformationPanel(*m_model, this))
    , m_outputPanel(new OutputPanel(services, this))
{
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Appearance::of(*this).windowBackground());
    setPalette(background);
    connect(m_cuePanel, &CueInformationPanel::trimRequested, this, &CueInspectorView::openTrimEditor);
    setPlacement([this](const QSizeF& size) {
        // Padding is taken from both sides, so a width of 300 leaves 276; the floor of 1 keeps the
        // rectangles from turning negative in a very narrow panel.
        const double width = std::max(size.width() - 2 * padding, 1.0);
        const double outputTop = padding + CueInformationPanel::designHeight + sectionSpacing;
        return std::vector<Placement>{
            {m_cuePanel, QRectF(padding, padding, width, CueInformationPanel::designHeight)},
            {m_outputPanel, QRectF(padding, outputTop, width, OutputPanel::designHeight)},
        };
    });
}

void CueInspectorView::openTrimEditor()
{
    const std::optional<QUuid> id = m_services.store.selectedCueID();
    // The request goes out only when an ID is set and the store also returns a cue.
    if (!id || !m_services.store.selectedCue())
        return;
    emit trimEditorRequested(*id);
}

} // namespace quorvel::ui
