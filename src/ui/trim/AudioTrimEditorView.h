#pragma once

#include "Cue.h"
#include "TrimDraft.h"

#include <QUuid>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QSlider;
class QStackedLayout;

namespace quorvel {
class TrimPreviewController;
class WaveformModel;
} // namespace quorvel

namespace quorvel::ui {

struct ApplicationServices;
class TrimKeyboardShortcutMonitor;
class TrimTimeField;
class TrimWaveformView;

// The content of a cue's trim editor: the waveform with its markers, the START and END time
// fields, the trimmed length and the preview and apply controls. It edits a working copy of the
// cue's trim and writes it to the project only on apply (one undo step). While the main player
// plays, preview and apply are blocked; the preview is the editor's own player and stops when
// the main player starts or the content goes away. Keys: Space plays or pauses the preview,
// Return goes back to START, T and R zoom.
class AudioTrimEditorView : public QWidget {
    Q_OBJECT

public:
    AudioTrimEditorView(ApplicationServices& services, const QUuid& cueID, double initialZoom = 1,
                        QWidget* parent = nullptr);
    ~AudioTrimEditorView() override;

    QUuid cueID() const { return m_cueID; }
    const TrimDraft& draft() const { return m_draft; }
    TrimPreviewController& preview() const { return *m_preview; }
    WaveformModel& waveform() const { return *m_waveform; }

    // Space: pauses, resumes or starts the preview; nothing while the main player plays.
    void handlePreviewSpaceKey();
    // Return: stops the preview and puts the preview position back on START.
    void returnToStart();
    void setZoom(double zoom);
    // Writes the working trim to the cue (made valid for its file) and, when the main player
    // holds this cue stopped or paused, loads it there again with the new trim.
    void applyTrim(bool closeWindow);
    void resetTrim();
    // The main player is playing the cue being trimmed.
    bool isEditingPlayingCue() const;

    // The parts, for the tests and the screenshots.
    bool showsEmptyState() const;
    TrimWaveformView* waveformView() const { return m_waveformView; }
    TrimTimeField* startField() const { return m_startField; }
    TrimTimeField* endField() const { return m_endField; }
    QLabel* trimmedLengthLabel() const { return m_lengthLabel; }
    QLabel* cueNameLabel() const { return m_nameLabel; }
    QWidget* mainPlaybackNotice() const { return m_notice; }
    QSlider* zoomSlider() const { return m_zoomSlider; }
    QPushButton* previewButton() const { return m_previewButton; }
    QPushButton* resetButton() const { return m_resetButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }
    QPushButton* applyButton() const { return m_applyButton; }

protected:
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* makeEmptyState();
    QWidget* makeContent();
    QWidget* makeHeader();
    QWidget* makeTimeEditors();
    QWidget* makeControls();
    void applyStyle();

    std::optional<Cue> cue() const;
    void cueChanged();
    void loadCue(const Cue& cue);
    void startPreview(const Cue& cue);
    void handleTrimBoundaryChange();
    void markersEdited();
    void previewSeekRequested(double time);
    // Shows the working copy, the preview and the player as they are now.
    void refresh();

    ApplicationServices& m_services;
    QUuid m_cueID;
    TrimDraft m_draft;
    std::unique_ptr<WaveformModel> m_waveform;
    std::unique_ptr<TrimPreviewController> m_preview;
    // The file the loading took from the cue.
    QString m_loadedPath;

    QStackedLayout* m_pages = nullptr;
    QWidget* m_emptyState = nullptr;
    QWidget* m_content = nullptr;
    QLabel* m_nameLabel = nullptr;
    QSlider* m_zoomSlider = nullptr;
    QList<QLabel*> m_secondaryLabels;
    QList<QLabel*> m_zoomIcons;
    TrimWaveformView* m_waveformView = nullptr;
    QWidget* m_timeEditors = nullptr;
    TrimTimeField* m_startField = nullptr;
    TrimTimeField* m_endField = nullptr;
    QLabel* m_lengthLabel = nullptr;
    QWidget* m_notice = nullptr;
    QLabel* m_noticeIcon = nullptr;
    QLabel* m_noticeText = nullptr;
    QPushButton* m_previewButton = nullptr;
    QPushButton* m_resetButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_applyButton = nullptr;
    TrimKeyboardShortcutMonitor* m_keys = nullptr;
    // What the preview button shows now: pause, play, or none before it was first set.
    std::optional<bool> m_previewButtonShowsPause;
};

} // namespace quorvel::ui
