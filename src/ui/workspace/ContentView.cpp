/*
 * Builds the workspace: a toolbar above a row of columns for playlists, cue list, player area and
 * inspector, separated by draggable dividers. Layout state lives in m_layout; the toggles and the
 * two left dividers write to it, and its change signals lead back to layoutColumns, which places
 * the columns by hand. The inspector's width and the sidebar's momentary reveal are held here
 * instead. The player sections and the inspector are put in after construction, through
 * installPlayerSections and setInspector.
 */
#include "ContentView.h"

#include "Appearance.h"
#include "ApplicationServices.h"
#include "AudioPlaybackController.h"
#include "BrandLogoView.h"
#include "CueDeletion.h"
#include "CueListColumnView.h"
#include "CueProjectStore.h"
#include "IconCatalogue.h"
#include "InspectorMeterRule.h"
#include "PlaybackSession.h"
#include "PlayerAreaView.h"
#include "PlayerHeaderView.h"
#include "TransportPanel.h"
#include "WaveformModel.h"
#include "WaveformSectionView.h"
#include "PlaylistSidebarView.h"
#include "WidthResizeDivider.h"
#include "WorkspaceLayoutState.h"

#include <QEasingCurve>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace quorvel::ui {

namespace {

QToolButton* toolbarButton(const QString& objectName, const QString& label)
{
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setText(label);
    button->setAccessibleName(label);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setAutoRaise(true);
    button->setIconSize(QSize(20, 20));
    return button;
}

// Sets Window and Base alike, so the colour shows whichever of the two roles a widget paints its
// background with.
void fillWith(QWidget& widget, const QColor& colour)
{
    widget.setAutoFillBackground(true);
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::Base, colour);
    widget.setPalette(palette);
}

} // namespace

// Members are initialised in the order of their declaration, so m_columns has to be declared
// before the widgets that take it as parent. Siblings stack in the order they are made, and the
// inspector's divider must come after the player area and the inspector column because it overlaps
// both.
ContentView::ContentView(ApplicationServices& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_layout(new WorkspaceLayoutState(services.store, this))
    , m_meterRule(std::make_unique<InspectorMeterRule>(services.player, services.scheduler))
    , m_toolbar(new QToolBar)
    , m_sidebarToggle(toolbarButton(QStringLiteral("playlistSidebarToggle"), QStringLiteral("プレイリストを開閉")))
    , m_aboutButton(toolbarButton(QStringLiteral("aboutButton"), QStringLiteral("Quorvel Playerについて")))
    , m_inspectorToggle(toolbarButton(QStringLiteral("inspectorToggle"), QStringLiteral("音源情報")))
    , m_columns(new QWidget)
    , m_sidebar(new PlaylistSidebarView(services.store, services.player, m_columns))
    , m_sidebarDivider(new WidthResizeDivider(m_columns))
    , m_cueList(new CueListColumnView(services.commands, m_columns))
    , m_cueListDivider(new WidthResizeDivider(m_columns))
    , m_playerArea(new PlayerAreaView(services.store, m_columns))
    , m_inspectorColumn(new QWidget(m_columns))
    , m_inspectorDivider(new WidthResizeDivider(m_columns, WidthResizeDivider::Column::onRight))
    , m_sidebarSlide(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("contentView"));
    const Appearance appearance = Appearance::of(*this);
    fillWith(*this, appearance.windowBackground());
    fillWith(*m_sidebar, appearance.controlBackground());
    fillWith(*m_cueList, appearance.controlBackground());
    fillWith(*m_playerArea, appearance.windowBackground());
    m_sidebarDivider->setObjectName(QStringLiteral("playlistSidebarDivider"));
    m_cueListDivider->setObjectName(QStringLiteral("cueListDivider"));
    m_inspectorDivider->setObjectName(QStringLiteral("inspectorDivider"));
    m_inspectorColumn->setObjectName(QStringLiteral("inspectorColumn"));
    auto* inspectorLayout = new QHBoxLayout(m_inspectorColumn);
    inspectorLayout->setContentsMargins(0, 0, 0, 0);
    inspectorLayout->setSpacing(0);
    // The inspector's divider draws the hairline that sets the column apart, on this first pixel.
    inspectorLayout->addSpacing(1);

    // Toolbar: the navigation group, then the inspector toggle at the trailing end.
    m_toolbar->setObjectName(QStringLiteral("workspaceToolbar"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_sidebarToggle->setIcon(IconCatalogue::icon(QStringLiteral("sidebar.left"), appearance.primaryText()));
    m_inspectorToggle->setIcon(IconCatalogue::icon(QStringLiteral("sidebar.right"), appearance.primaryText()));
    // The logo is the button's face; its name stays for assistive technology and the tooltip.
    m_aboutButton->setText({});
    m_aboutButton->setToolTip(QStringLiteral("Quorvel Playerについて"));
    m_aboutButton->setFixedSize(32, 30);
    auto* logo = new BrandLogoView(24, m_aboutButton);
    // Mouse events on the logo go to the button beneath, so the button responds over its whole
    // face.
    logo->setAttribute(Qt::WA_TransparentForMouseEvents);
    logo->setGeometry(4, 3, 24, 24);
    auto* spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolbar->addWidget(m_sidebarToggle);
    m_toolbar->addWidget(m_aboutButton);
    m_toolbar->addWidget(spacer);
    m_toolbar->addWidget(m_inspectorToggle);
    connect(m_sidebarToggle, &QToolButton::clicked, this, &ContentView::togglePlaylistSidebar);
    connect(m_inspectorToggle, &QToolButton::clicked, this, &ContentView::toggleInspector);
    connect(m_aboutButton, &QToolButton::clicked, this, &ContentView::aboutRequested);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_columns, 1);
    // m_columns has no layout of its own; this filter is how its size changes reach layoutColumns.
    m_columns->installEventFilter(this);

    m_sidebarSlide->setDuration(int(sidebarSlideSeconds * 1000));
    m_sidebarSlide->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_sidebarSlide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_sidebarReveal = value.toDouble();
        layoutColumns();
    });

    // A drag only changes the stored width; the columns move when m_layout announces the new value
    // through the connections below.
    connect(m_sidebarDivider, &WidthResizeDivider::widthDragged, m_layout, &WorkspaceLayoutState::setPlaylistSidebarWidth);
    connect(m_cueListDivider, &WidthResizeDivider::widthDragged, m_layout, &WorkspaceLayoutState::setAudioListWidth);
    // The inspector's width belongs to this window only: it is not stored in the project.
    connect(m_inspectorDivider, &WidthResizeDivider::widthDragged, this, [this](double width) {
        m_inspectorWidth = width;
        layoutColumns();
    });
    connect(m_layout, &WorkspaceLayoutState::playlistSidebarWidthChanged, this, &ContentView::layoutColumns);
    connect(m_layout, &WorkspaceLayoutState::audioListWidthChanged, this, &ContentView::layoutColumns);
    connect(m_layout, &WorkspaceLayoutState::showInspectorChanged, this, &ContentView::showsInspectorChanged);
    // Only the toolbar's toggle slides the sidebar; a project loaded, undone or redone shows its
    // layout at once.
    connect(m_layout, &WorkspaceLayoutState::showPlaylistSidebarChanged, this,
            [this] { showsSidebarChanged(m_isTogglingSidebar); });

    connect(m_cueList, &CueListColumnView::importRequested, this, &ContentView::importRequested);
    connect(m_cueList, &CueListColumnView::deleteRequested, this, &ContentView::deleteSelectedCue);

    CueProjectStore& store = m_services.store;
    connect(&store, &CueProjectStore::projectLoadRevisionChanged, m_layout,
            &WorkspaceLayoutState::applyProjectSessionState);
    // Comes after the connections so that the changes it makes reach their handlers. The tooltips
    // and columns are then set directly, without depending on a signal.
    m_layout->applyProjectSessionState();
    updateToolbarHelp();
    layoutColumns();
}

// Defined where InspectorMeterRule is a complete type, which the owning pointer needs to delete
// it.
ContentView::~ContentView() = default;

// Creates the header, waveform section and transport panel and hands them to the player area. The
// waveform model is made on the first call and reused afterwards, while the three views are made
// anew each time. Lock states are matched before the panel is handed over.
void ContentView::installPlayerSections(KeyboardControlFeedbackFlash& keyboardFeedback)
{
    if (!m_waveform)
        m_waveform = new WaveformModel(this);
    auto* header = new PlayerHeaderView(m_services);
    connect(header, &PlayerHeaderView::clockClicked, this, &ContentView::fullscreenClockRequested);
    auto* transport = new TransportPanel(m_services, keyboardFeedback);
    // The locks belong to the show's adjustable values (and so to the project); the panel shows
    // and changes them. Both sides announce only real changes, so binding both ways cannot loop.
    PlaybackSession& playback = m_services.session;
    struct FadeLockBinding {
        FadeKind kind;
        void (TransportPanel::*setPanel)(bool);
        void (TransportPanel::*panelChanged)(bool);
    };
    const FadeLockBinding bindings[] = {
        {FadeKind::fadeIn, &TransportPanel::setFadeInLocked, &TransportPanel::fadeInLockedChanged},
        {FadeKind::crossfade, &TransportPanel::setCrossfadeLocked, &TransportPanel::crossfadeLockedChanged},
        {FadeKind::fadeOut, &TransportPanel::setFadeOutLocked, &TransportPanel::fadeOutLockedChanged},
    };
    for (const FadeLockBinding& binding : bindings) {
        AdjustableValue& fadeTime = playback.fadeDuration(binding.kind);
        (transport->*binding.setPanel)(fadeTime.isLocked());
        // The lambda copies binding, because the table is gone once this method returns, but
        // refers to the session's own fadeTime object, which is also the sender. With transport as
        // context, the connection ends when either of the two is destroyed.
        connect(&fadeTime, &AdjustableValue::lockedChanged, transport,
                [transport, binding, &fadeTime] { (transport->*binding.setPanel)(fadeTime.isLocked()); });
        connect(transport, binding.panelChanged, &fadeTime, &AdjustableValue::setLocked);
    }
    RepeatModeValue& repeatMode = playback.repeatMode();
    transport->setRepeatLocked(repeatMode.isLocked());
    connect(&repeatMode, &RepeatModeValue::lockedChanged, transport,
            [transport, &repeatMode] { transport->setRepeatLocked(repeatMode.isLocked()); });
    connect(transport, &TransportPanel::repeatLockedChanged, &repeatMode, &RepeatModeValue::setLocked);
    m_playerArea->setHeader(header);
    m_playerArea->setWaveformSection(new WaveformSectionView(m_services, *m_waveform));
    m_playerArea->setTransportPanel(transport);
}

void ContentView::setInspector(QWidget* inspector)
{
    // Setting the same widget again must stop here, or the code below would schedule the inspector
    // in use for deletion.
    if (m_inspector == inspector)
        return;
    // deleteLater keeps the old inspector alive until control returns to the event loop, in case
    // the call came from one of its own signals. Passing null removes the inspector without a
    // successor.
    if (m_inspector)
        m_inspector->deleteLater();
    m_inspector = inspector;
    if (inspector)
        m_inspectorColumn->layout()->addWidget(inspector);
}

void ContentView::togglePlaylistSidebar()
{
    // The session announces the change; the flag tells the handler to slide rather than jump.
    const QScopedValueRollback<bool> toggling(m_isTogglingSidebar, true);
    // The flag holds only while this call runs, so showPlaylistSidebarChanged must be delivered
    // directly; a queued delivery would find it reset and jump.
    m_layout->setShowPlaylistSidebar(!m_layout->showPlaylistSidebar());
}

void ContentView::toggleInspector()
{
    m_layout->setShowInspector(!m_layout->showInspector());
}

void ContentView::deleteSelectedCue()
{
    m_services.session.deleteSelectedCue();
}

void ContentView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The workspace appears when a project opens in the window (not when the window comes back
    // from being minimised).
    if (!event->spontaneous())
        appear();
}

void ContentView::appear()
{
    m_layout->applyProjectSessionState();
    m_meterRule->appear(m_layout->showInspector());
}

void ContentView::showsInspectorChanged()
{
    m_meterRule->inspectorShownChanged(m_layout->showInspector());
    updateToolbarHelp();
    layoutColumns();
}

// Brings the sidebar to its new state, by sliding or at once. The tooltips change right away in
// both cases, since they follow the stored state and not the slide's progress.
void ContentView::showsSidebarChanged(bool animated)
{
    const double target = m_layout->showPlaylistSidebar() ? 1 : 0;
    updateToolbarHelp();
    if (animated && isVisible()) {
        m_sidebarSlide->stop();
        // Starts from the present reveal: a toggle at 0.4 of an opening slide goes back from 0.4
        // to 0 without a jump.
        m_sidebarSlide->setStartValue(m_sidebarReveal);
        m_sidebarSlide->setEndValue(target);
        m_sidebarSlide->start();
        return;
    }
    // A slide already heading for the same end is left to finish, so a repeated announcement does
    // not cut it short.
    if (m_sidebarSlide->state() == QAbstractAnimation::Running && m_sidebarSlide->endValue().toDouble() == target)
        return;
    // The slide has to stop before the reveal is set, or its next step would overwrite the value.
    m_sidebarSlide->stop();
    m_sidebarReveal = target;
    layoutColumns();
}

void ContentView::updateToolbarHelp()
{
    m_sidebarToggle->setToolTip(m_layout->showPlaylistSidebar() ? QStringLiteral("プレイリストを閉じる")
                                                                 : QStringLiteral("プレイリストを開く"));
    m_inspectorToggle->setToolTip(m_layout->showInspector() ? QStringLiteral("音源情報を閉じる")
                                                             : QStringLiteral("音源情報を開く"));
}

bool ContentView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_columns && event->type() == QEvent::Resize)
        layoutColumns();
    return QWidget::eventFilter(watched, event);
}

// Places the columns from the stored widths, the inspector's width and the reveal. The inspector's
// width comes off the right, the sidebar and cue list are laid from the left, and the player area
// gets what remains between them. The dividers' widths and limits are brought up to date last.
void ContentView::layoutColumns()
{
    const int total = m_columns->width();
    const int height = m_columns->height();
    const bool showsInspector = m_layout->showInspector();
    const bool showsSidebar = m_layout->showPlaylistSidebar();
    const double storedSidebar = m_layout->playlistSidebarWidth();
    const double storedList = m_layout->audioListWidth();
    // This result supplies the inspector's width and the upper limits for the dividers; the widths
    // of the two left columns come from the two computations below.
    m_columnLayout = WorkspaceColumnLayout::compute(total, showsSidebar, showsInspector, storedSidebar, storedList,
                                                    m_inspectorWidth);
    const int inspectorWidth = int(std::lround(m_columnLayout.inspectorWidth));
    const double leftWidth = total - inspectorWidth;
    // While the sidebar slides, it keeps the width it has when shown, and the cue list moves
    // between its widths with and without the sidebar, so the player area never jumps.
    const WorkspaceColumnLayout shown = WorkspaceColumnLayout::compute(leftWidth, true, storedSidebar, storedList);
    const WorkspaceColumnLayout hidden = WorkspaceColumnLayout::compute(leftWidth, false, storedSidebar, storedList);

    const int sidebarWidth = int(std::lround(shown.sidebarWidth));
    const int sidebarBlock = sidebarWidth + WidthResizeDivider::stripWidth;
    // The width the sidebar and its divider take at this moment. For a sidebar of 240 and a strip
    // of 10 the block is 250; at a reveal of 0.4, 100 are occupied, the sidebar sits at -150, its
    // divider at 90 and the cue list starts at 100.
    const int occupied = int(std::lround(m_sidebarReveal * sidebarBlock));
    const bool sidebarVisible = occupied > 0;
    m_sidebar->setVisible(sidebarVisible);
    m_sidebarDivider->setVisible(sidebarVisible);
    m_sidebar->setGeometry(occupied - sidebarBlock, 0, sidebarWidth, height);
    m_sidebarDivider->setGeometry(occupied - WidthResizeDivider::stripWidth, 0, WidthResizeDivider::stripWidth, height);

    // Blends linearly between the two widths: 400 without the sidebar and 300 with it give 360 at
    // a reveal of 0.4.
    const int listWidth = int(std::lround(hidden.cueListWidth
                                          + m_sidebarReveal * (shown.cueListWidth - hidden.cueListWidth)));
    m_cueList->setGeometry(occupied, 0, listWidth, height);
    m_cueListDivider->setGeometry(occupied + listWidth, 0, WidthResizeDivider::stripWidth, height);
    const int playerLeft = occupied + listWidth + WidthResizeDivider::stripWidth;
    // Where the columns to the left need more than there is, the player area gets width 0 instead
    // of a negative one.
    m_playerArea->setGeometry(playerLeft, 0, std::max(0, int(leftWidth) - playerLeft), height);

    m_inspectorColumn->setVisible(showsInspector);
    m_inspectorColumn->setGeometry(total - inspectorWidth, 0, inspectorWidth, height);
    // The inspector's divider lies over its edge, its line on the column's first pixel, so that it
    // takes no width from the player area.
    m_inspectorDivider->setVisible(showsInspector);
    // Half the strip lies on each side of the column's edge: with the inspector at 900 and a strip
    // of 10, the divider starts at 895.
    m_inspectorDivider->setGeometry(total - inspectorWidth - WidthResizeDivider::stripWidth / 2, 0,
                                    WidthResizeDivider::stripWidth, height);

    // The dividers get the stored widths, not the rounded ones drawn above. Their maxima come from
    // the first computation, which depends on the total width, so they have to be renewed at each
    // layout.
    m_sidebarDivider->setWidth(storedSidebar);
    m_sidebarDivider->setAllowedRange(WorkspaceColumnLayout::sidebarMinimumWidth, m_columnLayout.sidebarMaximum);
    m_cueListDivider->setWidth(storedList);
    m_cueListDivider->setAllowedRange(WorkspaceColumnLayout::cueListMinimumWidth, m_columnLayout.cueListMaximum);
    m_inspectorDivider->setWidth(m_inspectorWidth);
    m_inspectorDivider->setAllowedRange(WorkspaceColumnLayout::inspectorMinimumWidth, m_columnLayout.inspectorMaximum);
}

} // namespace quorvel::ui
