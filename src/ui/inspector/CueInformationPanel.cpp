/*
 * Shows the selected cue and passes edits to the model. The constructor creates the controls,
 * connects them, registers the placement function and fills the panel through showCue, which then
 * runs again on each selectedCueChanged. Name, notes, colour, lock and slider edits go to the
 * model at once, while gain text waits in its field for commitEditedCueGain. The height of the
 * notes depends on focus and line count, so changes of either ask for a new layout.
 */
#include "CueInformationPanel.h"

#include "Appearance.h"
#include "CueColorButton.h"
#include "CueGainScaleView.h"
#include "CueInspectorModel.h"
#include "DecibelEntryField.h"
#include "IconCatalogue.h"
#include "SafetyLockButton.h"
#include "SingleLineSlider.h"
#include "SystemFont.h"
#include "TabularDigitLabel.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace quorvel::ui {

namespace {

// These sizes are in design points and share the fixed designHeight. Making a section below the
// notes taller takes that height from the notes' resting field.
constexpr double padX = 14;
constexpr double padY = 8;
constexpr double titleHeight = 20;
constexpr double sectionSpacing = 11;
constexpr double labelHeight = 16;
constexpr double fieldHeight = 24;
constexpr double colorDiameter = 30;
// A double for the column width's division; the placement casts it to int to find rows and
// columns.
constexpr double colorColumns = 4;
constexpr double colorRowSpacing = 3;
constexpr double durationHeight = 18;
constexpr double trimHeight = 24;
constexpr double lockWidth = 32;
constexpr double lockHeight = 24;
constexpr double gainFieldWidth = 72;
constexpr double gainFieldHeight = 24;
constexpr double gainRowSpacing = 1;
constexpr double sliderHeight = 22;
constexpr double scaleHeight = 12;
// Space between the notes' text and the field's frame.
constexpr double notesTextMargin = 2;

} // namespace

CueInformationPanel::CueInformationPanel(CueInspectorModel& model, QWidget* parent)
    : DesignScaledContainer(designHeight, parent)
    , m_model(model)
    , m_title(new QLabel(QStringLiteral("音源情報"), this))
    , m_nameLabel(new QLabel(QStringLiteral("名前"), this))
    , m_name(new QLineEdit(this))
    , m_notesLabel(new QLabel(QStringLiteral("メモ"), this))
    , m_notes(new QPlainTextEdit(this))
    , m_colorLabel(new QLabel(QStringLiteral("表示色"), this))
    , m_durationLabel(new QLabel(QStringLiteral("再生時間"), this))
    , m_duration(new TabularDigitLabel(this))
    , m_trim(new QPushButton(QStringLiteral("トリミング"), this))
    , m_gainLabel(new QLabel(QStringLiteral("音源音量"), this))
    , m_gainLock(new SafetyLockButton(QStringLiteral("音源音量"), this))
    , m_gainField(new DecibelEntryField(this))
    , m_gainUnit(new QLabel(QStringLiteral("dBFS"), this))
    , m_gainSlider(new SingleLineSlider(-60, 30, 0.1, QStringLiteral("音源音量"), QStringLiteral("dBFS"), 18, this))
    , m_gainScale(new CueGainScaleView(this))
{
    const QFont body = SystemFont::resized(font(), 13, QFont::Normal);
    m_title->setFont(SystemFont::resized(font(), 16, QFont::Bold));
    for (QLabel* label : {m_nameLabel, m_notesLabel, m_colorLabel, m_durationLabel, m_gainLabel})
        label->setFont(body);
    m_name->setFont(body);
    m_name->setPlaceholderText(QStringLiteral("名前"));
    m_name->setAccessibleName(QStringLiteral("名前"));
    m_notes->setFont(body);
    m_notes->setPlaceholderText(QStringLiteral("メモ"));
    m_notes->setAccessibleName(QStringLiteral("メモ"));
    // Tab moves the focus on instead of entering a tab character, which also ends the editing and
    // shrinks the field.
    m_notes->setTabChangesFocus(true);
    // Too short for a scroll bar beside its text; it scrolls with the caret.
    m_notes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_notes->document()->setDocumentMargin(notesTextMargin);
    // The focus events go to the field, not to the panel; the filter lets the panel change the
    // layout on them.
    m_notes->installEventFilter(this);
    // At rest the height does not depend on the text, so a new document size matters only during
    // editing.
    connect(m_notes->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] {
        if (m_notes->hasFocus())
            relayout();
    });
    for (const CueColorOption& option : CueColorOption::all()) {
        auto* button = new CueColorButton(option, this);
        // The click only writes to the model; the ring moves when showCue next compares the
        // colours.
        connect(button, &QAbstractButton::clicked, this, [this, hex = option.hex] { m_model.setColorHex(hex); });
        m_colors.append(button);
    }
    m_duration->setFont(SystemFont::resized(font(), 14, QFont::DemiBold));
    m_duration->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_trim->setFont(body);
    m_trim->setIcon(IconCatalogue::icon(QStringLiteral("waveform.badge.scissors"), Appearance::of(*this).primaryText()));
    m_gainField->setFont(SystemFont::resized(font(), 14, QFont::Bold));
    m_gainField->setPlaceholderText(QStringLiteral("音源音量"));
    m_gainField->setAccessibleName(QStringLiteral("音源音量"));
    m_gainUnit->setFont(SystemFont::resized(font(), 10, QFont::Bold));

    connect(m_name, &QLineEdit::textEdited, &m_model, &CueInspectorModel::setName);
    // textChanged can also come from a change of format, so notes equal to the model's are not
    // written again.
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this] {
        if (m_notes->toPlainText() != m_model.notes())
            m_model.setNotes(m_notes->toPlainText());
    });
    connect(m_trim, &QPushButton::clicked, this, &CueInformationPanel::trimRequested);
    // Writes only a real difference, and only with a cue selected to take it.
    connect(m_gainLock, &SafetyLockButton::isLockedChanged, this, [this](bool locked) {
        if (m_model.hasSelection() && locked != m_model.volumeLocked())
            m_model.setVolumeLocked(locked);
    });
    connect(m_gainSlider, &SingleLineSlider::valueEdited, &m_model, &CueInspectorModel::setCueGainDBFS);
    // Return and leaving the field share one handler. A commit ends by refreshing the text, which
    // clears the modified mark, so Return followed by a focus loss writes the gain once.
    connect(m_gainField, &DecibelEntryField::focusEntered, this, &CueInformationPanel::refreshEditedCueGain);
    connect(m_gainField, &DecibelEntryField::focusLeft, this, &CueInformationPanel::commitEditedCueGain);
    connect(m_gainField, &DecibelEntryField::submitted, this, &CueInformationPanel::commitEditedCueGain);
    connect(&m_model, &CueInspectorModel::selectedCueChanged, this, &CueInformationPanel::showCue);

    setPlacement([this](const QSizeF& size) {
        const double width = size.width();
        // The floor of 1 keeps the widths positive in a panel narrower than its two margins.
        const double inner = std::max(width - 2 * padX, 1.0);
        std::vector<Placement> placements;
        double y = padY;
        placements.push_back({m_title, QRectF(padX, y, inner, titleHeight)});
        y += titleHeight + 6;
        placements.push_back({m_nameLabel, QRectF(padX, y, inner, labelHeight)});
        placements.push_back({m_name, QRectF(padX, y + labelHeight + 4, inner, fieldHeight)});
        y += labelHeight + 4 + fieldHeight + sectionSpacing;
        placements.push_back({m_notesLabel, QRectF(padX, y, inner, labelHeight)});
        // From the top: 8 + 26 for the title, 55 for the name section and 22 for the notes' label
        // put the notes at 111.
        const double notesTop = y + labelHeight + 6;

        // The rest is laid out from the bottom up; the notes take the height left between.
        double bottom = designHeight - padY;
        // Going up from 414, the scale starts at 402, the slider at 380, the entry at 355, the
        // gain label at 330, the trim button at 295, the duration at 266 and the colour grid at
        // 192.
        const double scaleTop = bottom - scaleHeight;
        placements.push_back({m_gainScale, QRectF(padX, scaleTop, inner, scaleHeight)});
        const double sliderTop = scaleTop - sliderHeight;
        placements.push_back({m_gainSlider, QRectF(padX, sliderTop, inner, sliderHeight)});
        const double entryTop = sliderTop - gainRowSpacing - gainFieldHeight;
        placements.push_back({m_gainField, QRectF(padX, entryTop, gainFieldWidth, gainFieldHeight)});
        placements.push_back({m_gainUnit, QRectF(padX + gainFieldWidth + 4, entryTop, 40, gainFieldHeight)});
        const double gainTop = entryTop - gainRowSpacing - lockHeight;
        placements.push_back({m_gainLabel, QRectF(padX, gainTop, inner - lockWidth, lockHeight)});
        placements.push_back({m_gainLock, QRectF(padX + inner - lockWidth, gainTop, lockWidth, lockHeight)});
        const double trimTop = gainTop - sectionSpacing - trimHeight;
        placements.push_back({m_trim, QRectF(padX, trimTop, inner, trimHeight)});
        const double durationTop = trimTop - sectionSpacing - durationHeight;
        placements.push_back({m_durationLabel, QRectF(padX, durationTop, inner / 2, durationHeight)});
        placements.push_back({m_duration, QRectF(padX + inner / 2, durationTop, inner / 2, durationHeight)});
        const double gridHeight = 2 * colorDiameter + colorRowSpacing;
        const double gridTop = durationTop - sectionSpacing - gridHeight;
        // The columns share the width left by three gaps of 10. A panel 296 wide has an inner
        // width of 268 and columns of 59.5.
        const double columnWidth = (inner - 10 * (colorColumns - 1)) / colorColumns;
        for (int i = 0; i < m_colors.size(); ++i) {
            const int row = i / int(colorColumns);
            const int column = i % int(colorColumns);
            // Centres the circle in its column. At that width, button 5 is in row 1, column 1,
            // with its left edge at 14 + 69.5 + 14.75 = 98.25.
            const double left = padX + column * (columnWidth + 10) + (columnWidth - colorDiameter) / 2;
            placements.push_back(
                {m_colors[i], QRectF(left, gridTop + row * (colorDiameter + colorRowSpacing), colorDiameter, colorDiameter)});
        }
        const double colorLabelTop = gridTop - 8 - labelHeight;
        placements.push_back({m_colorLabel, QRectF(padX, colorLabelTop, inner, labelHeight)});
        const double notesBottom = colorLabelTop - sectionSpacing;
        // With the present sizes the colour label starts at 168, so the notes end at 157 and rest
        // at 46 high. The minimum keeps one field's height if the sections ever take more.
        const double restingHeight = std::max(notesBottom - notesTop, fieldHeight);
        placements.push_back({m_notes, QRectF(padX, notesTop, inner, notesDesignHeight(restingHeight))});
        return placements;
    });
    // A growing notes field covers the sections under it.
    m_notes->raise();
    // Comes last because it uses every control and colour button made above.
    showCue();
}

// With lines of 18.8, a chrome of 6 and 46 at rest, one line counts as two and gives 43.6, so the
// field stays at 46; four lines give 81.2, and seven are held to five, giving 100.
double CueInformationPanel::notesFieldHeight(bool isEditing, int lineCount, double lineSpacing, double chrome,
                                             double restingHeight)
{
    if (!isEditing)
        return restingHeight;
    const int lines = std::clamp(lineCount, notesMinimumEditingLines, notesMaximumEditingLines);
    return std::max(restingHeight, lines * lineSpacing + chrome);
}

double CueInformationPanel::notesDesignHeight(double restingHeight) const
{
    // The field's own font is scaled with the panel; its design font is the panel's body font.
    const double lineSpacing = QFontMetricsF(SystemFont::resized(font(), 13, QFont::Normal)).lineSpacing();
    // The margin and the frame each count twice, above and below the text.
    const double chrome = 2 * (notesTextMargin + m_notes->frameWidth());
    // The plain text layout measures the document in lines, wrapped lines included.
    const int lineCount = int(std::ceil(m_notes->document()->documentLayout()->documentSize().height()));
    return notesFieldHeight(m_notes->hasFocus(), lineCount, lineSpacing, chrome, restingHeight);
}

bool CueInformationPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Focus decides between the resting and the editing height in notesDesignHeight, so both
    // directions need a new layout. The panel only watches the event and hands it on to the base
    // class.
    if (watched == m_notes && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        relayout();
        // Back at one line, the field shows the start of the notes.
        if (event->type() == QEvent::FocusOut)
            m_notes->verticalScrollBar()->setValue(0);
    }
    return DesignScaledContainer::eventFilter(watched, event);
}

// Brings every control in line with the model. It also runs after edits made in this panel, so
// text that already matches is left alone and the gain entry is treated apart while it has the
// focus.
void CueInformationPanel::showCue()
{
    const std::optional<Cue> cue = m_model.selectedCue();
    const bool selected = cue.has_value();
    const std::optional<QUuid> id = cue ? std::optional<QUuid>(cue->id) : std::nullopt;
    for (QWidget* control : std::initializer_list<QWidget*>{m_name, m_notes, m_trim, m_gainLock})
        control->setEnabled(selected);
    for (CueColorButton* button : std::as_const(m_colors)) {
        button->setEnabled(selected);
        // Case does not matter, so "#e53935" rings the button of "#E53935". A colour outside the
        // offered list rings none.
        button->setCurrent(cue && cue->colorHex.compare(button->option().hex, Qt::CaseInsensitive) == 0);
    }
    // Setting equal text again would move the caret to the end while the operator types in the
    // middle.
    if (m_name->text() != m_model.name()) {
        const QSignalBlocker blocker(m_name);
        m_name->setText(m_model.name());
    }
    // setPlainText resets the caret and the undo history, so it is kept for text that differs. The
    // blocker holds back the field's textChanged; documentSizeChanged comes from the layout object
    // and still arrives.
    if (m_notes->toPlainText() != m_model.notes()) {
        const QSignalBlocker blocker(m_notes);
        m_notes->setPlainText(m_model.notes());
    }
    m_duration->setText(m_model.durationText());

    const bool locked = m_model.volumeLocked();
    if (m_gainLock->isLocked() != locked) {
        // Showing the model's lock must not come back through isLockedChanged as an operator's
        // edit.
        const QSignalBlocker blocker(m_gainLock);
        m_gainLock->setLocked(locked);
    }
    m_gainSlider->setVisible(selected);
    m_gainSlider->setEnabled(selected && !locked);
    m_gainSlider->setValue(m_model.cueGainDBFS());
    m_gainField->setEnabled(selected && !locked);

    // At the first call without a selection both ids are empty, so the code goes on to the refresh
    // at the end.
    if (id != m_shownCueID) {
        // Another cue: its own gain replaces whatever was typed.
        m_shownCueID = id;
        m_shownVolumeLocked = locked;
        // The text is replaced before clearFocus, because losing the focus runs
        // commitEditedCueGain; the fresh text is unmodified and is not written to the new cue.
        refreshEditedCueGain();
        if (m_gainField->hasFocus())
            m_gainField->clearFocus();
        // The panel's own painting depends on whether a cue is selected.
        update();
        return;
    }
    // Compares with the lock state of the previous call, so this runs only on the step from open
    // to locked.
    if (locked && !m_shownVolumeLocked && m_gainField->hasFocus())
        m_gainField->clearFocus();
    m_shownVolumeLocked = locked;
    // A change to the same cue must not overwrite text that is still being typed.
    if (!m_gainField->hasFocus())
        refreshEditedCueGain();
}

void CueInformationPanel::refreshEditedCueGain()
{
    m_gainField->setText(m_model.gainText());
}

void CueInformationPanel::commitEditedCueGain()
{
    // Text the operator did not change is no edit: committing the rounded figure shown would
    // rewrite the cue's gain. Text typed for a cue that is no longer shown was dropped when the
    // other cue's gain replaced it (which also clears the modified mark).
    if (m_gainField->isModified())
        m_model.commitGainText(m_gainField->text());
    // Reads the gain back from the model, so the field shows the value in the model's format
    // rather than the text as typed.
    refreshEditedCueGain();
}

void CueInformationPanel::paintEvent(QPaintEvent*)
{
    const Appearance appearance = Appearance::of(*this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = scale().factor();
    // From here on coordinates are design points, the same units as in the placement function.
    painter.scale(s, s);
    const QSizeF size = scale().designSize();
    painter.setPen(QPen(appearance.separator(), 1));
    painter.setBrush(appearance.controlBackground());
    // The half-point inset keeps the one-point outline inside the panel.
    painter.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, designHeight - 1), 10, 10);
    if (!m_model.hasSelection()) {
        // No cue: an empty capsule where the slider would be.
        const double sliderTop = designHeight - padY - scaleHeight - sliderHeight;
        // sliderTop repeats the placement's sum, 422 − 8 − 12 − 22 = 380, and has to change with
        // it. The capsule, 4 high, is centred in the slider's 22 and runs from 389 to 393.
        painter.setPen(Qt::NoPen);
        painter.setBrush(appearance.separator());
        painter.drawRoundedRect(QRectF(padX, sliderTop + (sliderHeight - 4) / 2, size.width() - 2 * padX, 4), 2, 2);
    }
}

} // namespace quorvel::ui
