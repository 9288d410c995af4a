#include "FadeTimeEditor.h"

#include "AdjustableValue.h"
#include "FadeTimeText.h"
#include "SafetyLockButton.h"
#include "SingleLineSlider.h"
#include "SystemFont.h"
#include "TransportPanelLayout.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>

namespace quorvel::ui {

namespace {

const QString title = QStringLiteral("フェードタイム");
const QString unit = QStringLiteral("秒");

QFont fieldFont()
{
    // Every digit as wide as the others, so the value does not shift as it changes.
    QFont font(QStringLiteral("Noto Sans Mono CJK JP"));
    font.setPixelSize(14);
    font.setWeight(QFont::Bold);
    return font;
}

} // namespace

FadeTimeEditor::FadeTimeEditor(AdjustableValue& fadeTime, QWidget* parent)
    : DesignScaledContainer(TransportPanelLayout::editorHeight, parent)
    , m_fadeTime(fadeTime)
    , m_title(new QLabel(title, this))
    , m_lock(new SafetyLockButton(title, this))
    , m_slider(new SingleLineSlider(fadeTime.minimum(), fadeTime.maximum(), 0.1, title, unit, 18, this))
    , m_field(new QLineEdit(this))
    , m_unit(new QLabel(unit, this))
{
    m_title->setFont(SystemFont::font(13, QFont::DemiBold));
    m_unit->setFont(SystemFont::font(11, QFont::Bold));
    m_field->setFont(fieldFont());
    m_field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_field->setPlaceholderText(QStringLiteral("0.0"));
    m_field->setAccessibleName(title);
    // Taken only by a click: a field that took the window's first focus would keep the playback
    // keys from reaching their commands.
    m_field->setFocusPolicy(Qt::ClickFocus);

    connect(m_slider, &SingleLineSlider::valueEdited, this, [this](double value) {
        m_fadeTime.set(value);
        showStoredValue();
    });
    connect(m_field, &QLineEdit::editingFinished, this, &FadeTimeEditor::commitField);
    connect(m_lock, &SafetyLockButton::isLockedChanged, this, [this](bool locked) {
        applyLock();
        emit isLockedChanged(locked);
    });
    connect(&m_fadeTime, &AdjustableValue::valueChanged, this, &FadeTimeEditor::showStoredValue);

    showStoredValue();
    setPlacement([this](const QSizeF& designSize) { return place(designSize); });
}

bool FadeTimeEditor::isLocked() const
{
    return m_lock->isLocked();
}

void FadeTimeEditor::setLocked(bool locked)
{
    m_lock->setLocked(locked);
}

void FadeTimeEditor::applyLock()
{
    const bool enabled = !m_lock->isLocked();
    m_slider->setEnabled(enabled);
    m_field->setEnabled(enabled);
    if (!enabled)
        showStoredValue();
}

void FadeTimeEditor::showStoredValue()
{
    const double value = m_fadeTime.value();
    m_slider->setValue(value);
    // Text being typed stays until it is committed.
    const QString text = FadeTimeText::format(value);
    if (!(m_field->hasFocus() && m_field->isModified()) && m_field->text() != text)
        m_field->setText(text);
}

void FadeTimeEditor::commitField()
{
    if (!m_field->isEnabled())
        return;
    // Only typed text is an edit: the rounded figure shown, committed, would move the value.
    if (m_field->isModified())
        if (const std::optional<double> typed = FadeTimeText::parse(m_field->text()))
            m_fadeTime.set(*typed);
    // Shows what was stored: the clamped value, or the old one for text that is not a number.
    m_field->setModified(false);
    m_field->setText(FadeTimeText::format(m_fadeTime.value()));
    m_slider->setValue(m_fadeTime.value());
}

std::vector<DesignScaledContainer::Placement> FadeTimeEditor::place(const QSizeF& designSize) const
{
    namespace Layout = TransportPanelLayout;
    const double width = designSize.width();
    const double unitWidth = QFontMetricsF(SystemFont::font(11, QFont::Bold)).horizontalAdvance(unit) + 1;
    return {
        {m_title, Layout::editorTitle(width)},
        {m_lock, Layout::editorLock(width)},
        {m_slider, Layout::editorSlider(width, unitWidth)},
        {m_field, Layout::editorField(width, unitWidth)},
        {m_unit, Layout::editorUnit(width, unitWidth)},
    };
}

} // namespace quorvel::ui
