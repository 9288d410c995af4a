#pragma once

#include "DesignScaledContainer.h"

#include <QUuid>

namespace quorvel::ui {

struct ApplicationServices;
class CueInformationPanel;
class CueInspectorModel;
class OutputPanel;

// The right-hand side panel of the project window: the selected cue's information and, under it,
// the output panel. Laid out for 925 design points of height and shrunk uniformly in a shorter
// window (never grown). "トリミング" asks for the selected cue's trim editor with
// trimEditorRequested; the windows of the application open it.
class CueInspectorView : public DesignScaledContainer {
    Q_OBJECT

public:
    static constexpr double designHeight = 925;
    static constexpr double padding = 12;
    static constexpr double sectionSpacing = 4;

    explicit CueInspectorView(ApplicationServices& services, QWidget* parent = nullptr);

    CueInspectorModel& model() const { return *m_model; }
    CueInformationPanel& cuePanel() const { return *m_cuePanel; }
    OutputPanel& outputPanel() const { return *m_outputPanel; }

signals:
    void trimEditorRequested(const QUuid& cueID);

private:
    void openTrimEditor();

    ApplicationServices& m_services;
    CueInspectorModel* m_model;
    CueInformationPanel* m_cuePanel;
    OutputPanel* m_outputPanel;
};

} // namespace quorvel::ui
