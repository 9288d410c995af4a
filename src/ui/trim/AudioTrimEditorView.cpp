/*
 * Edits one cue's trim on a draft. Fields, waveform markers, keys and buttons change m_draft, and
 * refresh then pushes the draft and the states of player and preview back into the widgets. The
 * store is written in applyTrim alone, so cancelling just drops the draft. Project changes come in
 * through cueChanged, which picks the page and hands the cue to the draft. Main playback has
 * priority: when it starts the preview stops, and no preview is started while it runs.
 */
#include "AudioTrimEditorView.h"

#include "SystemFont.h"

#include "Appearance.h"
#include "ApplicationServices.h"
#include "AudioPlaybackController.h"
#include "CueProjectStore.h"
#include "IconCatalogue.h"
#include "PlaybackSession.h"
#include "TrimKeyboardShortcutMonitor.h"
#include "TrimPreviewController.h"
#include "TrimTime.h"
#include "TrimTimeField.h"
#include "TrimWaveformView.h"
#include "WaveformModel.h"
#include "WaveformSlashIcon.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>

namespace quorvel::ui {

namespace {

constexpr int zoomSliderSteps = 4;  // slider units per 1× of zoom: steps of 0.25


QLabel* makeLabel(const QString& text, const QFont& font)
{
    auto* label = new QLabel(text);
    label->setFont(font);
    return label;
}

// Style sheets take colours as text. The alpha is written out because QColor::name() leaves it out
// by default.
QString rgba(const QColor& colour)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alpha());
}

} // namespace

// The order matters: the pages create the widgets that the styling and the connections
// dereference, and cueChanged comes last to fill them.
AudioTrimEditorView::AudioTrimEditorView(ApplicationServices& services, const QUuid& cueID, double initialZoom,
                                         QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_cueID(cueID)
    , m_draft(initialZoom)
    , m_waveform(std::make_unique<WaveformModel>())
    , m_preview(services.session.makeTrimPreview(cueID))
{
    setMinimumSize(1000, 650);
    // The pages are made without a parent; adding them to this layout gives them one. The empty
    // page is added first and is therefore current until cueChanged finds a cue.
    m_pages = new QStackedLayout(this);
    m_emptyState = makeEmptyState();
    m_content = makeContent();
    m_pages->addWidget(m_emptyState);
    m_pages->addWidget(m_content);
    // Needs both pages, because it colours labels and icons that their make functions collect.
    applyStyle();

    // Space runs the same handler as the preview button, and the zoom keys go through setZoom as
    // the slider does, so keys and controls behave alike.
    m_keys = new TrimKeyboardShortcutMonitor(this,
                                             {.onSpace = [this] { handlePreviewSpaceKey(); },
                                              .onReturn = [this] { returnToStart(); },
                                              .onZoomIn = [this] { setZoom(m_draft.zoom() + TrimDraft::zoomStep); },
                                              .onZoomOut = [this] { setZoom(m_draft.zoom() - TrimDraft::zoomStep); }},
                                             this);

    CueProjectStore& store = m_services.store;
    AudioPlaybackController& player = m_services.player;
    connect(&store, &CueProjectStore::projectChanged, this, &AudioTrimEditorView::cueChanged);
    connect(&player, &AudioPlaybackController::isPlayingChanged, this, [this] {
        // The preview is stopped before the refresh, so that the widgets are updated from its
        // stopped state.
        if (m_services.player.isPlaying())
            m_preview->stop();
        refresh();
    });
    connect(&player, &AudioPlaybackController::currentCueIDChanged, this, &AudioTrimEditorView::refresh);
    connect(m_preview.get(), &TrimPreviewController::isPlayingChanged, this, &AudioTrimEditorView::refresh);
    connect(m_preview.get(), &TrimPreviewController::isPausedChanged, this, &AudioTrimEditorView::refresh);
    // Each time step of a running preview ends in refresh, so refresh has to stay cheap and must
    // not steer the preview itself.
    connect(m_preview.get(), &TrimPreviewController::currentTimeChanged, this, &AudioTrimEditorView::refresh);
    connect(m_waveform.get(), &WaveformModel::samplesChanged, this,
            [this] { m_waveformView->setSamples(m_waveform->samples()); });
    connect(m_waveformView, &TrimWaveformView::markersEdited, this, &AudioTrimEditorView::markersEdited);
    connect(m_waveformView, &TrimWaveformView::previewSeekRequested, this, &AudioTrimEditorView::previewSeekRequested);
    // The draft takes the value first, because handleTrimBoundaryChange works from the draft and
    // not from the field.
    connect(m_startField, &TrimTimeField::valueEdited, this, [this](double value) {
        m_draft.trimStart = value;
        handleTrimBoundaryChange();
    });
    connect(m_endField, &TrimTimeField::valueEdited, this, [this](double value) {
        m_draft.trimEnd = value;
        handleTrimBoundaryChange();
    });
    // The slider counts whole steps: position 6 becomes zoom 1.5.
    connect(m_zoomSlider, &QSlider::valueChanged, this,
            [this](int value) { setZoom(double(value) / zoomSliderSteps); });
    connect(m_previewButton, &QPushButton::clicked, this, &AudioTrimEditorView::handlePreviewSpaceKey);
    connect(m_resetButton, &QPushButton::clicked, this, &AudioTrimEditorView::resetTrim);
    // Nothing has to be undone here, since the edits live in the draft and the cue in the store
    // was not touched.
    connect(m_cancelButton, &QPushButton::clicked, this, [this] {
        m_preview->stop();
        window()->close();
    });
    connect(m_applyButton, &QPushButton::clicked, this, [this] { applyTrim(true); });

    // refresh updates the slider but not the waveform's zoom, so the initial zoom has to be handed
    // over here.
    m_waveformView->setZoom(m_draft.zoom());
    // No signal has arrived yet, so the first fill is asked for directly.
    cueChanged();
}

AudioTrimEditorView::~AudioTrimEditorView()
{
    // The monitor's callbacks reach into this view.
    delete m_keys;
    // Comes while members and child widgets still exist, since a signal from the stop can still
    // reach refresh.
    m_preview->stop();
}

// The stretches above and below keep the icon and the title in the middle of the page at any
// height.
QWidget* AudioTrimEditorView::makeEmptyState()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->addStretch();
    auto* icon = new WaveformSlashIcon;
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* title = makeLabel(QStringLiteral("音源がありません"), SystemFont::font(22, QFont::Bold));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    // Labels in this list get the secondary text colour from applyStyle, again after each palette
    // change. A label left out keeps its ordinary colour.
    m_secondaryLabels.append(title);
    column->addStretch();
    return page;
}

QWidget* AudioTrimEditorView::makeContent()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    column->addWidget(makeHeader());
    m_waveformView = new TrimWaveformView;
    m_waveformView->setMinimumHeight(250);
    // The waveform alone has a stretch factor, so extra window height goes to it while the rows
    // around it keep their size.
    column->addWidget(m_waveformView, 1);
    column->addWidget(makeTimeEditors());
    column->addWidget(makeControls());
    return page;
}

QWidget* AudioTrimEditorView::makeHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(makeLabel(QStringLiteral("トリミング"), SystemFont::font(36, QFont::Bold)));
    // Stays empty until cueChanged puts in the cue's name, cut to fit.
    m_nameLabel = makeLabel(QString(), SystemFont::font(26, QFont::DemiBold));
    m_nameLabel->setMinimumWidth(200);
    titles->addWidget(m_nameLabel);
    titles->addStretch();
    row->addLayout(titles, 1);
    row->addSpacing(24);

    auto* zoom = new QVBoxLayout;
    zoom->setSpacing(6);
    auto* caption = makeLabel(QStringLiteral("波形の拡大"), SystemFont::font(12, QFont::DemiBold));
    zoom->addWidget(caption);
    auto* sliderRow = new QHBoxLayout;
    sliderRow->setSpacing(8);
    m_zoomSlider = new QSlider(Qt::Horizontal);
    // The range is in slider steps, so zoom 2 is position 8. Setting it can move the slider's
    // value, which has no effect on the draft because valueChanged is connected later, in the
    // constructor.
    m_zoomSlider->setRange(int(TrimDraft::minimumZoom * zoomSliderSteps), int(TrimDraft::maximumZoom * zoomSliderSteps));
    m_zoomSlider->setSingleStep(1);
    // A page step is a whole 1× of zoom, four times the single step.
    m_zoomSlider->setPageStep(zoomSliderSteps);
    m_zoomSlider->setFixedWidth(260);
    m_zoomSlider->setAccessibleName(QStringLiteral("波形の拡大"));
    for (const QString& name : {QStringLiteral("minus.magnifyingglass"), QStringLiteral("plus.magnifyingglass")}) {
        auto* icon = new QLabel;
        // The object name doubles as the icon's catalogue name: applyStyle reads it back to draw
        // the pixmap in the current colour.
        icon->setObjectName(name);
        icon->setFixedSize(18, 18);
        m_zoomIcons.append(icon);
    }
    // Index 0 is the minus icon and index 1 the plus icon, in the order of the list above.
    sliderRow->addWidget(m_zoomIcons.at(0));
    sliderRow->addWidget(m_zoomSlider);
    sliderRow->addWidget(m_zoomIcons.at(1));
    zoom->addLayout(sliderRow);
    for (const QString& help : {QStringLiteral("Space：再生／一時停止　Enter：STARTで停止"),
                                QStringLiteral("T：波形を拡大　R：波形を縮小")}) {
        auto* line = makeLabel(help, SystemFont::font(11, QFont::Normal));
        m_secondaryLabels.append(line);
        zoom->addWidget(line);
    }
    row->addLayout(zoom);
    row->setAlignment(zoom, Qt::AlignTop);
    return header;
}

// Creates the two time fields and the length label; their values and ranges come from refresh.
QWidget* AudioTrimEditorView::makeTimeEditors()
{
    auto* frame = new QFrame;
    // The style sheet in applyStyle selects the frame by this name; under another name it would
    // lose its border.
    frame->setObjectName(QStringLiteral("trimTimeEditors"));
    m_timeEditors = frame;
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(20);
    m_startField = new TrimTimeField(QStringLiteral("START（開始位置）"));
    m_endField = new TrimTimeField(QStringLiteral("END（終了位置）"));
    row->addWidget(m_startField);
    row->addWidget(m_endField);
    row->addStretch();

    auto* length = new QVBoxLayout;
    length->setSpacing(6);
    auto* caption = makeLabel(QStringLiteral("トリミング後の長さ"), SystemFont::font(10, QFont::Bold));
    m_secondaryLabels.append(caption);
    length->addWidget(caption);
    // In a monospaced font the length does not jump sideways as its digits change.
    QFont digits(QStringLiteral("Noto Sans Mono"));
    digits.setPixelSize(24);
    digits.setBold(true);
    m_lengthLabel = makeLabel(QString(), digits);
    length->addWidget(m_lengthLabel);
    row->addLayout(length);
    return frame;
}

QWidget* AudioTrimEditorView::makeControls()
{
    auto* controls = new QWidget;
    auto* column = new QVBoxLayout(controls);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // Visible during main playback, when it tells the operator why preview and apply are disabled;
    // refresh switches it.
    m_notice = new QWidget;
    auto* noticeRow = new QHBoxLayout(m_notice);
    noticeRow->setContentsMargins(0, 0, 0, 0);
    noticeRow->setSpacing(6);
    m_noticeIcon = new QLabel;
    m_noticeIcon->setFixedSize(16, 16);
    m_noticeText = makeLabel(QStringLiteral("メイン再生中です。再生中は確認再生と適用ができません。"),
                             SystemFont::font(12, QFont::DemiBold));
    noticeRow->addWidget(m_noticeIcon);
    noticeRow->addWidget(m_noticeText);
    noticeRow->addStretch();
    // Holds its room while hidden, so the buttons stay where they are when the main player starts.
    QSizePolicy keepRoom = m_notice->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    m_notice->setSizePolicy(keepRoom);
    column->addWidget(m_notice);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    const auto makeButton = [](const QString& text, int width, int pixelSize) {
        auto* button = new QPushButton(text);
        button->setMinimumSize(width, 42);
        button->setFont(SystemFont::font(pixelSize, QFont::Bold));
        // The icon is slightly larger than the text: a button with 18 px text gets a 20 px icon.
        button->setIconSize(QSize(pixelSize + 2, pixelSize + 2));
        return button;
    };
    m_previewButton = makeButton(QStringLiteral("再生位置で再生"), 300, 18);
    m_resetButton = makeButton(QStringLiteral("トリミングをリセット"), 230, 17);
    m_cancelButton = makeButton(QStringLiteral("キャンセル"), 140, 13);
    m_applyButton = makeButton(QStringLiteral("適用"), 140, 13);
    // This name picks the accent-coloured rules of the style sheet, including the separate look
    // for a disabled button.
    m_applyButton->setObjectName(QStringLiteral("prominent"));
    m_applyButton->setDefault(false);
    // In a dialog, Return presses an auto-default button. Here that key belongs to returnToStart,
    // so no button may claim it.
    for (QPushButton* button : {m_previewButton, m_resetButton, m_cancelButton, m_applyButton})
        button->setAutoDefault(false);
    buttons->addWidget(m_previewButton);
    buttons->addWidget(m_resetButton);
    buttons->addStretch();
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_applyButton);
    column->addLayout(buttons);
    return controls;
}

// Writes the current appearance's colours into the style sheet, palettes and pixmaps. These are
// fixed copies, so it has to run again when the palette changes, followed by refresh for the
// preview button's icon.
void AudioTrimEditorView::applyStyle()
{
    const Appearance appearance = Appearance::of(*this);
    QColor disabledText = appearance.primaryText();
    disabledText.setAlphaF(0.3f);
    QColor pressed = appearance.separator();
    pressed.setAlphaF(0.2f);
    // The placeholders %1 to %6 are separator, control background, primary text, disabled text,
    // accent and pressed background, in the order of the arg list.
    setStyleSheet(QStringLiteral(
                      "QFrame#trimTimeEditors { border: 1px solid %1; border-radius: 10px; }"
                      "QPushButton { background: %2; color: %3; border: 1px solid %1; border-radius: 8px; "
                      "padding: 0 16px; }"
                      "QPushButton:pressed { background: %6; }"
                      "QPushButton:disabled { color: %4; }"
                      "QPushButton#prominent { background: %5; color: white; border: none; }"
                      "QPushButton#prominent:disabled { background: %1; color: %4; }"
                      "QLineEdit { background: %2; color: %3; border: 1px solid %1; border-radius: 6px; "
                      "padding: 3px 2px; }")
                      .arg(rgba(appearance.separator()), rgba(appearance.controlBackground()),
                           rgba(appearance.primaryText()), rgba(disabledText), rgba(appearance.accent()),
                           rgba(pressed)));
    for (QLabel* label : m_secondaryLabels) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, appearance.secondaryText());
        label->setPalette(palette);
    }
    // Forgetting the shown state makes the next refresh rebuild the preview button's icon, which
    // would otherwise keep the old colour.
    m_previewButtonShowsPause.reset();
    for (QLabel* icon : m_zoomIcons)
        icon->setPixmap(IconCatalogue::icon(icon->objectName(), appearance.secondaryText()).pixmap(18, 18));
    m_noticeIcon->setPixmap(IconCatalogue::icon(QStringLiteral("speaker.wave.2.fill"), appearance.orange()).pixmap(16, 16));
    QPalette noticePalette = m_noticeText->palette();
    noticePalette.setColor(QPalette::WindowText, appearance.orange());
    m_noticeText->setPalette(noticePalette);
}

// A palette event can arrive before makeControls has created the notice; the test on m_noticeText
// skips it, since applyStyle dereferences that label.
void AudioTrimEditorView::changeEvent(QEvent* event)
{
    // Style sheets and palettes set below do not follow a palette change on their own.
    if (event->type() == QEvent::PaletteChange && m_noticeText) {
        applyStyle();
        refresh();
    }
    QWidget::changeEvent(event);
}

// Closing the window hides the view as well, so the preview also stops when the window is closed
// without the cancel button.
void AudioTrimEditorView::hideEvent(QHideEvent* event)
{
    m_preview->stop();
    QWidget::hideEvent(event);
}

// Looks the cue up by its id each time and gives none once the project no longer has it, so
// callers test the result before using it.
std::optional<Cue> AudioTrimEditorView::cue() const
{
    return m_services.store.cue(m_cueID);
}

bool AudioTrimEditorView::showsEmptyState() const
{
    return m_pages->currentWidget() == m_emptyState;
}

// Runs for any project change, not just one to this cue. Without the cue it shows the empty page;
// otherwise it loads the draft before refreshing, because refresh reads the draft.
void AudioTrimEditorView::cueChanged()
{
    const std::optional<Cue> current = cue();
    if (!current) {
        // The preview is stopped once, on the way to the empty page; later project changes without
        // the cue do nothing more.
        if (!showsEmptyState()) {
            m_preview->stop();
            m_pages->setCurrentWidget(m_emptyState);
        }
        return;
    }
    m_pages->setCurrentWidget(m_content);
    loadCue(*current);
    // The cut is measured in the label's own font at 700 pixels, so a long name does not push the
    // zoom controls aside. The tooltip keeps the full name.
    m_nameLabel->setText(m_nameLabel->fontMetrics().elidedText(current->name, Qt::ElideRight, 700));
    m_nameLabel->setToolTip(current->name);
    // The playback session brings gain edits to the preview's sound.
    refresh();
}

// The draft sees each change of the cue, but the waveform is loaded again just when the audio path
// differs, so renaming a cue does not read its file again.
void AudioTrimEditorView::loadCue(const Cue& cue)
{
    m_draft.loadDraft(cue);
    const QString path = m_services.store.audioPath(cue);
    if (path == m_loadedPath)
        return;
    // Noted before the load, so a load that fails is not repeated until the path changes. The
    // samples arrive later through samplesChanged.
    m_loadedPath = path;
    m_waveform->load(path);
}

void AudioTrimEditorView::setZoom(double zoom)
{
    m_draft.setZoom(zoom);
    // The zoom is read back from the draft, which has the last word on the value, rather than
    // taken from the argument.
    m_waveformView->setZoom(m_draft.zoom());
    refresh();
}

// True for this cue's own playback, while the preview and apply buttons are held back by the
// playback of any cue.
bool AudioTrimEditorView::isEditingPlayingCue() const
{
    const AudioPlaybackController& player = m_services.player;
    return player.isPlaying() && player.currentCueID() == m_cueID;
}

// One action steps through three cases: a playing or starting preview is paused, a paused one
// resumes, and otherwise a new one starts. Resuming passes the END marker again because it may
// have moved during the pause.
void AudioTrimEditorView::handlePreviewSpaceKey()
{
    const std::optional<Cue> current = cue();
    if (!current || m_services.player.isPlaying())
        return;
    // A preview still opening its file counts as playing: the second press drops it.
    if (m_preview->isPlaying() || m_preview->isStarting())
        m_preview->pause();
    else if (m_preview->isPaused())
        m_preview->resume(m_draft.trimEnd);
    else
        startPreview(*current);
}

void AudioTrimEditorView::startPreview(const Cue& cue)
{
    if (m_services.player.isPlaying() || !m_draft.canPreview())
        return;
    // This may change the position, so it has to run before start reads it.
    m_draft.normalizePreviewPosition();
    // Volumes and output device are passed as they stand at this moment, and the END marker tells
    // the preview where to finish.
    m_preview->start(m_services.store.audioPath(cue), m_draft.previewPosition, m_draft.trimEnd, cue.volume,
                     m_services.store.project().masterVolume, m_services.player.selectedOutputDeviceUID());
    refresh();
}

// Moves the draft's position as well as stopping, because a new preview starts from
// previewPosition.
void AudioTrimEditorView::returnToStart()
{
    m_preview->stop();
    m_draft.previewPosition = m_draft.trimStart;
    refresh();
}

// Resets the draft from the cue's full duration. The stored trim stays as it is until the draft is
// applied.
void AudioTrimEditorView::resetTrim()
{
    const std::optional<Cue> current = cue();
    if (!current)
        return;
    m_preview->stop();
    m_draft.reset(current->duration);
    handleTrimBoundaryChange();
}

// The common path after START or END has changed; callers put the new values into the draft first.
// A playing or paused preview is moved along rather than stopped, and is given the new END with
// the seek.
void AudioTrimEditorView::handleTrimBoundaryChange()
{
    m_draft.normalizePreviewPosition();
    if (m_preview->isPlaying() || m_preview->isPaused())
        m_preview->seek(m_draft.previewSeekTarget(m_preview->currentTime()), m_draft.trimEnd);
    refresh();
}

void AudioTrimEditorView::markersEdited()
{
    const TrimWaveformMarkers& markers = m_waveformView->markers();
    // Compared before the draft is overwritten; afterwards both sides would be equal and a moved
    // boundary would go unnoticed.
    const bool boundaryMoved = markers.trimStart != m_draft.trimStart || markers.trimEnd != m_draft.trimEnd;
    m_draft.trimStart = markers.trimStart;
    m_draft.trimEnd = markers.trimEnd;
    m_draft.previewPosition = markers.previewPosition;
    if (boundaryMoved)
        handleTrimBoundaryChange();
    else
        refresh();
}

// Without a playing or paused preview there is no sound to move, so the request has no effect.
void AudioTrimEditorView::previewSeekRequested(double time)
{
    if (m_preview->isPlaying() || m_preview->isPaused())
        m_preview->seek(time, m_draft.trimEnd);
}

// Settles the final values in the draft and then writes them to the cue. During main playback the
// apply button does not lead here, because refresh has disabled it.
void AudioTrimEditorView::applyTrim(bool closeWindow)
{
    const std::optional<Cue> current = cue();
    if (!current)
        return;
    m_preview->stop();
    // The draft takes the final values before the store does, so fields and markers show exactly
    // what is saved.
    const auto [start, end] = m_draft.appliedTrim(current->duration);
    m_draft.trimStart = start;
    m_draft.trimEnd = end;
    handleTrimBoundaryChange();
    // The playback session loads the cue again when it is the player's and does not sound.
    m_services.store.updateCue(current->id, QStringLiteral("trim"), [start = start, end = end](Cue& cue) {
        // These two members are all that the update changes; the rest of the cue stays as the
        // store has it.
        cue.trimStart = start;
        cue.trimEnd = end;
    });
    if (closeWindow)
        window()->close();
}

// Copies state one way, from draft, player and preview into the widgets. Without a cue it leaves
// them alone, as the empty page covers them.
void AudioTrimEditorView::refresh()
{
    const std::optional<Cue> current = cue();
    if (!current)
        return;
    const double duration = current->duration;
    const bool mainPlaying = m_services.player.isPlaying();

    // Each boundary limits the other by the minimum kept length. With START at 3 and END at 10,
    // START may go up to 10 less that length and END down to 3 plus it. The max keeps the upper
    // limit from going below zero when END lies close to the beginning.
    m_startField->setRange(0, std::max(m_draft.trimEnd - TrimTime::minimumKeptLength, 0.0));
    m_startField->setValue(m_draft.trimStart);
    // In a sound shorter than the minimum kept length the min holds the lower limit at the
    // duration, so the range does not turn around.
    m_endField->setRange(std::min(m_draft.trimStart + TrimTime::minimumKeptLength, duration), duration);
    m_endField->setValue(m_draft.trimEnd);
    // If END lies before START the length reads as zero rather than negative.
    m_lengthLabel->setText(trimHMSString(std::max(m_draft.trimEnd - m_draft.trimStart, 0.0)));

    TrimWaveformMarkers markers;
    markers.duration = duration;
    markers.trimStart = m_draft.trimStart;
    markers.trimEnd = m_draft.trimEnd;
    markers.previewPosition = m_draft.previewPosition;
    // The current time is filled in for a playing or paused preview; otherwise it keeps its
    // default, and the markers carry just the resting position.
    if (m_preview->isPlaying() || m_preview->isPaused())
        markers.previewCurrentTime = m_preview->currentTime();
    m_waveformView->setMarkers(markers);

    // Zoom 1.5 becomes position 6. A moved slider calls setZoom through valueChanged and so
    // refresh once more; that nested pass finds position and zoom in agreement, which ends the
    // round.
    const int sliderValue = int(std::lround(m_draft.zoom() * zoomSliderSteps));
    if (m_zoomSlider->value() != sliderValue)
        m_zoomSlider->setValue(sliderValue);

    const bool previewPlaying = m_preview->isPlaying();
    // An unset state differs from both true and false, so the first pass and the one after
    // applyStyle set the text and icon. Otherwise they are rebuilt just when the state flips, not
    // at each time step.
    if (m_previewButtonShowsPause != previewPlaying) {
        m_previewButtonShowsPause = previewPlaying;
        m_previewButton->setText(previewPlaying ? QStringLiteral("再生位置で一時停止") : QStringLiteral("再生位置で再生"));
        m_previewButton->setIcon(IconCatalogue::icon(previewPlaying ? QStringLiteral("pause.fill")
                                                                    : QStringLiteral("play.fill"),
                                                     Appearance::of(*this).primaryText()));
    }
    m_previewButton->setEnabled(!mainPlaying && m_draft.canPreview());
    // Reset touches the draft alone, so it stays available while another cue plays; preview and
    // apply wait for main playback to end.
    m_resetButton->setEnabled(!isEditingPlayingCue());
    m_applyButton->setEnabled(!mainPlaying && m_draft.canApply());
    m_notice->setVisible(mainPlaying);
}

} // namespace quorvel::ui
