/*
 * Builds the screen with the logo, the texts and two buttons, and forwards the button clicks as
 * signals without acting on them. The layout is made once in the constructor, while everything
 * that depends on colours sits in applyPalette(), which runs at the end of construction and again
 * on each palette change. That method needs both buttons to exist and the prompt to be a child of
 * this view already.
 */
#include "ProjectStartView.h"

#include "SystemFont.h"

#include "BrandLogoView.h"
#include "IconCatalogue.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel::ui {

namespace {

constexpr int logoSize = 76;
constexpr int buttonMinimumWidth = 170;
constexpr int buttonMinimumHeight = 38;


} // namespace

// The labels, buttons and logo are created without a parent; adding them to the layouts installed
// on this view makes it their owner.
ProjectStartView::ProjectStartView(QWidget* parent)
    : QWidget(parent)
{
    // Makes the view fill its own background from the palette.
    setAutoFillBackground(true);

    auto* name = new QLabel(QStringLiteral("Quorvel Player"));
    name->setObjectName(QStringLiteral("startTitle"));
    name->setFont(SystemFont::font(28, QFont::Bold));
    name->setAlignment(Qt::AlignCenter);
    auto* prompt = new QLabel(QStringLiteral("プロジェクトを選択してください"));
    // applyPalette() finds the label by this name. Changing it in one place only would leave the
    // prompt undimmed, without any error.
    prompt->setObjectName(QStringLiteral("startPrompt"));
    prompt->setFont(SystemFont::font(13, QFont::DemiBold));
    prompt->setAlignment(Qt::AlignCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(name);
    texts->addWidget(prompt);

    m_createButton = new QPushButton(QStringLiteral("新規プロジェクト"));
    m_createButton->setObjectName(QStringLiteral("createProjectButton"));
    m_createButton->setDefault(true);
    m_openButton = new QPushButton(QStringLiteral("プロジェクトを開く"));
    m_openButton->setObjectName(QStringLiteral("openProjectButton"));
    // Both buttons share one minimum size and font, so they look like a pair although their texts
    // differ in length.
    for (QPushButton* button : {m_createButton, m_openButton}) {
        button->setMinimumSize(buttonMinimumWidth, buttonMinimumHeight);
        button->setFont(SystemFont::font(13, QFont::Normal));
        button->setIconSize(QSize(18, 18));
    }
    connect(m_createButton, &QPushButton::clicked, this, &ProjectStartView::createProjectRequested);
    connect(m_openButton, &QPushButton::clicked, this, &ProjectStartView::openProjectRequested);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(14);
    buttons->addWidget(m_createButton);
    buttons->addWidget(m_openButton);

    auto* logo = new BrandLogoView(logoSize);
    auto* stack = new QVBoxLayout(this);
    stack->setSpacing(22);
    // This stretch and the equal one at the end share the spare height, which keeps the group
    // vertically centred.
    stack->addStretch(1);
    stack->addWidget(logo, 0, Qt::AlignHCenter);
    stack->addLayout(texts);
    stack->addLayout(buttons);
    // setAlignment() searches the stack for the given layout, so it has to follow addLayout().
    // Centring keeps the row at its own width instead of letting the buttons spread across the
    // window.
    stack->setAlignment(buttons, Qt::AlignHCenter);
    stack->addStretch(1);
    // Comes last, since findChild() reaches the prompt only once the layouts have made it a child.
    applyPalette();
}

void ProjectStartView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // applyPalette() changes the palette of the prompt and the style of the button, not those of
    // this view, so it does not trigger itself here.
    if (event->type() == QEvent::PaletteChange)
        applyPalette();
}

void ProjectStartView::applyPalette()
{
    // The prominent button is filled with the accent colour; the other is plainly bordered.
    const QPalette& palette = this->palette();
    const QColor accent = palette.color(QPalette::Highlight);
    const QColor accentText = palette.color(QPalette::HighlightedText);
    // The colours are written into the style sheet as text and would not follow a new palette, so
    // the sheet is rebuilt each time. darker(115) divides the brightness by 1.15: a value of 230
    // becomes 200 while the button is pressed.
    m_createButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none;"
                                                 " border-radius: 6px; padding: 0 14px; }"
                                                 "QPushButton:pressed { background: %3; }")
                                      .arg(accent.name(), accentText.name(), accent.darker(115).name()));
    // The icon is requested in the same colour as the button's text, so it has to be fetched again
    // whenever that colour changes.
    m_createButton->setIcon(IconCatalogue::icon(QStringLiteral("plus.square"), accentText));
    m_openButton->setIcon(IconCatalogue::icon(QStringLiteral("folder"), palette.color(QPalette::ButtonText)));
    if (auto* prompt = findChild<QLabel*>(QStringLiteral("startPrompt"))) {
        QPalette secondary = prompt->palette();
        // Taken from this view and not from the prompt, whose own colour was fixed by the previous
        // call and would keep the old theme. The alpha of 0.55 then makes the prompt fainter than
        // the title.
        QColor text = palette.color(QPalette::WindowText);
        text.setAlphaF(0.55);
        secondary.setColor(QPalette::WindowText, text);
        prompt->setPalette(secondary);
    }
}

} // namespace quorvel::ui
