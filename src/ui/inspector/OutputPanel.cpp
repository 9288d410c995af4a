/*
 * Builds the output section out of child controls and keeps them in step with the player and an
 * OutputPanelModel. Operator input goes from a control's signal to the model or the player; what
 * they report comes back through the show… methods, which write it to the controls. Children are
 * laid out in design units by the placement function set in the constructor, and paintEvent draws
 * boxes, divider and title around them from the same numbers. A repeating device refresh runs
 * between showEvent and hideEvent.
 */
#include "OutputPanel.h"

#include "Appearance.h"
#include "AudioStateLine.h"
#include "ApplicationServices.h"
#include "AudioPlaybackController.h"
#include "DigitalGainFader.h"
#include "MeterPositionButton.h"
#include "OutputDevicePicker.h"
#include "OutputPanelModel.h"
#include "PlaybackSession.h"
#include "PeakMeterView.h"
#include "SafetyLockButton.h"
#include "TextElision.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace quorvel::ui {

namespace {

constexpr double lockWidth = 32;
constexpr double lockHeight = 26;

QFont headline(const QFont& base)
{
    QFont font = base;
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

// The services are kept by reference and used until the destructor runs, so they must outlive the
// panel.
OutputPanel::OutputPanel(ApplicationServices& services, QWidget* parent)
    : DesignScaledContainer(designHeight, parent)
    , m_services(services)
    , m_model(new OutputPanelModel(services.store, services.session.masterLevel(), services.settings, this))
    , m_outputTitle(new QLabel(QStringLiteral("出力"), this))
    , m_deviceLock(new SafetyLockButton(QStringLiteral("出力先"), this))
    , m_picker(new OutputDevicePicker(this))
    , m_reload(new QPushButton(QStringLiteral("出力先を再読み込み"), this))
    , m_fader(new DigitalGainFader(this))
    , m_pre(new MeterPositionButton(QStringLiteral("Pre"), QStringLiteral("Master適用直前の音量"), this))
    , m_post(new MeterPositionButton(QStringLiteral("Post"), QStringLiteral("Master適用直後の音量"), this))
    , m_meters(new PeakMeterView(this))
    , m_audioState(new AudioStateLine(services.player.outputState(), this))
{
    m_outputTitle->setFont(headline(font()));
    QFont pickerFont = font();
    pickerFont.setPixelSize(13);
    m_picker->setFont(pickerFont);
    m_reload->setFlat(true);
    m_reload->setCursor(Qt::PointingHandCursor);
    QFont linkFont = font();
    linkFont.setPixelSize(12);
    m_reload->setFont(linkFont);

    AudioPlaybackController& player = services.player;
    connect(&player, &AudioPlaybackController::outputDevicesChanged, this, &OutputPanel::showDevices);
    connect(&player, &AudioPlaybackController::selectedOutputDeviceUIDChanged, this, &OutputPanel::showDevices);
    connect(&player, &AudioPlaybackController::meterLevelsChanged, this, &OutputPanel::showMeterLevels);
    // Device choice and reload go straight to the player, past the model and its lock; the lock
    // reaches them through showLocks, which disables both controls.
    connect(m_picker, &OutputDevicePicker::deviceChosen, &player, &AudioPlaybackController::selectOutputDevice);
    connect(m_reload, &QPushButton::clicked, &player, &AudioPlaybackController::refreshOutputDevices);
    // setOutputDeviceLocked answers with locksChanged, which runs showLocks; by then button and
    // model agree, so the round ends there.
    connect(m_deviceLock, &SafetyLockButton::isLockedChanged, m_model, &OutputPanelModel::setOutputDeviceLocked);
    connect(m_fader, &DigitalGainFader::lockToggled, m_model, &OutputPanelModel::setMasterLocked);
    connect(m_fader, &DigitalGainFader::valueEdited, m_model, &OutputPanelModel::setMasterGainDBFS);
    // A fader edit comes back this way once the master has changed, so the fader ends on the
    // stored gain; changes made elsewhere arrive by the same route.
    connect(m_model, &OutputPanelModel::masterGainChanged, this, [this] { m_fader->setValue(m_model->masterGainDBFS()); });
    connect(m_model, &OutputPanelModel::locksChanged, this, &OutputPanel::showLocks);
    connect(m_model, &OutputPanelModel::peakMeterPositionChanged, this, &OutputPanel::showMeterPosition);
    connect(m_pre, &QAbstractButton::clicked, m_model, [this] { m_model->setPeakMeterPosition(OutputPanelModel::pre); });
    connect(m_post, &QAbstractButton::clicked, m_model, [this] { m_model->setPeakMeterPosition(OutputPanelModel::post); });

    setPlacement([this](const QSizeF& size) {
        const double width = size.width();
        const double faderTop = outputBlockHeight + blockSpacing;
        // Margin, fader, gap of 8, divider of 1, gap of 8: paintEvent adds up the same numbers for
        // the divider and the title, so both places have to change together.
        const double metersLeft = 10 + DigitalGainFader::designWidth + 8 + 1 + 8;
        const double metersWidth = std::max(width - 10 - metersLeft, 1.0);
        const double preWidth = m_pre->designWidth();
        const double postWidth = m_post->designWidth();
        // The buttons are 24 high in a title row of 38, which leaves 7 above them: 112 + 8 + 7 =
        // 127.
        const double buttonsTop = faderTop + 8 + (38 - 24) / 2.0;
        const double postLeft = width - 10 - postWidth;
        const double preLeft = postLeft - 4 - preWidth;
        // The audio state line sits over the title row, between "出力" and the lock: room no
        // control uses, so nothing moves when it appears.
        const double stateLeft = 14 + 40;
        const double stateRight = width - 14 - lockWidth - 6;
        return std::vector<Placement>{
            {m_outputTitle, QRectF(14, 12, width - 28 - lockWidth, lockHeight)},
            {m_audioState, QRectF(stateLeft, 14, std::max(stateRight - stateLeft, 1.0), lockHeight - 4)},
            {m_deviceLock, QRectF(width - 14 - lockWidth, 12, lockWidth, lockHeight)},
            {m_picker, QRectF(14, 48, width - 28, 24)},
            {m_reload, QRectF(14, 80, width - 28, 16)},
            {m_fader, QRectF(10, faderTop + 8, DigitalGainFader::designWidth, DigitalGainFader::designHeight)},
            {m_pre, QRectF(preLeft, buttonsTop, preWidth, 24)},
            {m_post, QRectF(postLeft, buttonsTop, postWidth, 24)},
            {m_meters, QRectF(metersLeft, faderTop + 8 + 38 + 2, metersWidth, PeakMeterView::channelHeight)},
        };
    });

    // The model read the project's lock in its own constructor, before these connections existed,
    // so the starting values have to be fetched by hand.
    m_fader->setValue(m_model->masterGainDBFS());
    showDevices();
    showLocks();
    showMeterPosition();
    showMeterLevels();
    // A null event means that nothing changed: the base class is left out and just the colours are
    // set.
    changeEvent(nullptr);
}

OutputPanel::~OutputPanel()
{
    // The repeating task captures this; left running, it would call into a destroyed panel.
    m_services.scheduler.cancel(m_refreshTask);
}

void OutputPanel::showEvent(QShowEvent* event)
{
    DesignScaledContainer::showEvent(event);
    // The task does not run while the panel is hidden, so the list may have aged; this refresh
    // spares the wait for the first interval.
    m_services.player.refreshOutputDevices();
    m_model->applyProjectLockState();
    // A second show event without a hide in between must not schedule a second task: its id would
    // overwrite the first, which could then no longer be cancelled.
    if (m_refreshTask == PlaybackScheduler::noTask)
        m_refreshTask = m_services.scheduler.scheduleRepeating(deviceRefreshInterval, [this] {
            m_services.player.refreshOutputDevices();
        });
}

void OutputPanel::hideEvent(QHideEvent* event)
{
    DesignScaledContainer::hideEvent(event);
    m_services.scheduler.cancel(m_refreshTask);
    // Back to noTask, or the next showEvent would take the cancelled task for a running one and
    // schedule nothing.
    m_refreshTask = PlaybackScheduler::noTask;
}

void OutputPanel::changeEvent(QEvent* event)
{
    if (event)
        DesignScaledContainer::changeEvent(event);
    if (event && event->type() != QEvent::PaletteChange)
        return;
    const Appearance appearance = Appearance::of(*this);
    m_meters->setBackgroundColour(appearance.windowBackground());
    m_reload->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; text-align: right; }")
                                .arg(appearance.accent().name()));
}

void OutputPanel::paintEvent(QPaintEvent*)
{
    const Appearance appearance = Appearance::of(*this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = scale().factor();
    painter.scale(s, s);
    const double width = scale().designSize().width();
    painter.setPen(QPen(appearance.separator(), 1));
    painter.setBrush(appearance.windowBackground());
    painter.drawRoundedRect(QRectF(0.5, 0.5, width - 1, outputBlockHeight - 1), 10, 10);
    const double faderTop = outputBlockHeight + blockSpacing;
    painter.drawRoundedRect(QRectF(0.5, faderTop + 0.5, width - 1, faderBlockHeight - 1), 10, 10);
    const double dividerX = 10 + DigitalGainFader::designWidth + 8;
    painter.setPen(Qt::NoPen);
    painter.setBrush(appearance.separator());
    painter.drawRect(QRectF(dividerX, faderTop + 8, 1, faderBlockHeight - 16));

    // "Peak Meter" takes the room left of the Pre and Post buttons, shrinking (to 70 %) rather
    // than being cut in a narrow column.
    const QString title = QStringLiteral("Peak Meter");
    const double titleLeft = dividerX + 1 + 8;
    // geometry() is in widget pixels and the painter in design units, hence the division by s. The
    // room is right only after the placement has positioned Pre.
    const double room = std::max(m_pre->geometry().left() / s - 2 - titleLeft, 1.0);
    QFont titleFont = headline(font());
    titleFont.setPixelSize(13);
    const double natural = QFontMetricsF(titleFont).horizontalAdvance(title);
    // With a natural width of 80 and room for 65, 13 * 65 / 80 = 10.56 gives 10 pixels. If the
    // text is still too wide at the floor of 9, it is elided.
    if (natural > room)
        titleFont.setPixelSize(std::max(int(13 * room / natural), 9));
    painter.setFont(titleFont);
    painter.setPen(appearance.primaryText());
    const QRectF titleBox(titleLeft, faderTop + 8, room, 38);
    painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter,
                     TextElision::elided(QFontMetricsF(titleFont), title, room));
}

void OutputPanel::showDevices()
{
    const AudioPlaybackController& player = m_services.player;
    // Entries first, so that the selected UID is matched against the current list.
    m_picker->setDevices(player.outputDevices());
    m_picker->setSelectedUID(player.selectedOutputDeviceUID());
}

void OutputPanel::showLocks()
{
    const bool deviceLocked = m_model->outputDeviceLocked();
    if (m_deviceLock->isLocked() != deviceLocked)
        m_deviceLock->setLocked(deviceLocked);
    // The lock takes the menu and the reload button from the operator, while the timed refresh
    // goes on regardless.
    m_picker->setEnabled(!deviceLocked);
    m_reload->setEnabled(!deviceLocked);
    m_fader->setLocked(m_model->masterLocked());
}

void OutputPanel::showMeterPosition()
{
    // One flag drives both buttons, so exactly one is selected; a stored text other than "pre"
    // selects Post.
    const bool pre = m_model->showsPreMasterLevels();
    m_pre->setSelected(pre);
    m_post->setSelected(!pre);
    // The levels switch at once rather than at the player's next meterLevelsChanged.
    showMeterLevels();
}

void OutputPanel::showMeterLevels()
{
    const auto [left, right] = m_model->shownLevels(m_services.player.meterLevels());
    m_meters->setLevels(left, right);
}

} // namespace quorvel::ui
