/*
 * Shows one time in three line edits and turns what is typed into a new time. Submitted text is
 * parsed, merged into the held time and limited to the range, and then the fields are rewritten
 * from the result, so they show what is stored. Values set by the program take a separate path
 * that emits no signal, so an owner can hand back an edited value without starting a loop.
 */
#include "TrimTimeField.h"

#include "Appearance.h"
#include "TrimTimeComponentBinding.h"
#include "TrimTimeComponentFormatStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace quorvel::ui {

namespace {

// Seconds alone carry a fraction; formatting and parsing both come through here and so agree on
// it.
TrimTimeComponentFormatStyle styleFor(TrimTimeComponent component)
{
    return TrimTimeComponentFormatStyle(component == TrimTimeComponent::seconds);
}

QFont digitFont()
{
    // Digits of equal width, so that a time keeps its place as it changes.
    QFont font(QStringLiteral("Noto Sans Mono"));
    font.setPixelSize(18);
    font.setBold(true);
    return font;
}

} // namespace

TrimTimeField::TrimTimeField(const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_title(new QLabel(title))
{
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(10);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    QPalette titlePalette = m_title->palette();
    titlePalette.setColor(QPalette::WindowText, Appearance::of(*this).secondaryText());
    m_title->setPalette(titlePalette);

    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->setContentsMargins(0, 0, 0, 0);
    // The order of the entries is the order on screen; a colon goes before each part but the
    // first.
    const struct {
        TrimTimeComponent component;
        const char* placeholder;
        int width;
        const char* name;
    } parts[] = {{TrimTimeComponent::hours, "00", 50, "時"},
                 {TrimTimeComponent::minutes, "00", 50, "分"},
                 {TrimTimeComponent::seconds, "00.00", 82, "秒"}};
    for (const auto& part : parts) {
        auto* field = new QLineEdit;
        field->setFont(digitFont());
        field->setPlaceholderText(QString::fromLatin1(part.placeholder));
        field->setFixedWidth(part.width);
        field->setAlignment(Qt::AlignCenter);
        field->setAccessibleName(title + QLatin1Char(' ') + QString::fromUtf8(part.name));
        // The enum's values 0 to 2 serve as indexes into the three-element array, so a new
        // component needs a larger array.
        m_fields[std::size_t(part.component)] = field;
        // A copy for the lambda to capture, as the loop's reference is gone by the time the signal
        // arrives.
        const TrimTimeComponent component = part.component;
        connect(field, &QLineEdit::editingFinished, this, [this, component] { commit(component); });
        if (component != TrimTimeComponent::hours) {
            auto* colon = new QLabel(QStringLiteral(":"));
            colon->setFont(digitFont());
            row->addWidget(colon);
        }
        row->addWidget(field);
    }
    row->addStretch();

    // Installing the column on this widget makes it the parent of the title, fields and colons,
    // which were created without one.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(m_title);
    column->addLayout(row);
    showValue();
}

QLineEdit* TrimTimeField::componentField(TrimTimeComponent component) const
{
    return m_fields[std::size_t(component)];
}

void TrimTimeField::setValue(double value)
{
    // Unchanged values leave the fields alone: a part being typed is not overwritten.
    if (value == m_value)
        return;
    m_value = value;
    showValue();
}

// Just stores the bounds: the time shown is not limited until a part is next committed.
void TrimTimeField::setRange(double lowerBound, double upperBound)
{
    m_lowerBound = lowerBound;
    m_upperBound = upperBound;
}

void TrimTimeField::showValue()
{
    for (TrimTimeComponent component :
         {TrimTimeComponent::hours, TrimTimeComponent::minutes, TrimTimeComponent::seconds}) {
        const QString text = styleFor(component).format(TrimTimeComponentBinding::component(m_value, component));
        QLineEdit* field = componentField(component);
        // setText moves the cursor and clears the undo history, so fields that already read
        // correctly are skipped.
        if (field->text() != text)
            field->setText(text);
    }
}

// Runs on Return and on loss of focus, so it can run twice for one entry; the comparison with the
// held value decides whether the signal goes out.
void TrimTimeField::commit(TrimTimeComponent component)
{
    QLineEdit* field = componentField(component);
    const std::optional<double> typed = styleFor(component).parse(field->text());
    if (!typed) {
        showValue();
        return;
    }
    // With 65.25 held, a range of 0 to 120 and \"2\" typed as minutes, the sum 125.25 is limited
    // to 120 and the fields read 00, 02 and 00.00.
    const double next = TrimTimeComponentBinding(m_value, m_lowerBound, m_upperBound, component).write(*typed);
    // The text is rewritten either way: "75" reads back as the limited value.
    const bool changed = next != m_value;
    // Stored before the signal, so a receiver that reads value() gets the new time and one that
    // calls setValue() with it changes nothing.
    m_value = next;
    showValue();
    if (changed)
        emit valueEdited(next);
}

} // namespace quorvel::ui
