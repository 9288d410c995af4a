#pragma once

#include "PressableControl.h"

#include <QColor>
#include <QString>

#include <optional>

namespace quorvel::ui {

// A large transport button: a rounded outlined shape with an icon and a caption, and the key bound
// to its command in the bottom-right corner. It looks pressed the moment the pointer goes down,
// acts (triggered()) only when released over it, and draws pressed while the keyboard's flash
// lights it (setExternallyPressed). A disabled button keeps its look but does not react.
class ImmediateOutlinedControlButton : public PressableControl {
    Q_OBJECT

public:
    struct Options {
        QString title;
        QString systemImage;
        QColor color;
        double minHeight = 44;
        double fontSize = 18;
        // The display text of the bound key; none shows no badge.
        std::optional<QString> shortcut;
        bool emphasizesShortcut = false;
        // A grey 1-unit outline instead of the coloured 3-unit one.
        bool usesNeutralAppearance = false;
        // Icon above caption instead of one line of both.
        bool stacksLabelVertically = false;
    };

    explicit ImmediateOutlinedControlButton(Options options, QWidget* parent = nullptr);

    const Options& options() const { return m_options; }
    QString title() const { return m_options.title; }
    std::optional<QString> shortcut() const { return m_options.shortcut; }
    void setShortcut(const std::optional<QString>& shortcut);
    bool isExternallyPressed() const { return m_isExternallyPressed; }
    void setExternallyPressed(bool pressed);
    // Flashes the button as ignored (its command was held back) instead of pressed.
    bool showsIgnored() const { return m_showsIgnored; }
    void setShowsIgnored(bool ignored);
    // Drawn pressed now, by the pointer or the keyboard.
    bool looksPressed() const;

    double designHeightForWidth(double designWidth) const override;

protected:
    double targetScale() const override;
    QSizeF designSizeHint() const override;
    void paintContent(QPainter& painter) override;

private:
    void paintStackedLabel(QPainter& painter, const QRectF& bounds, const QColor& colour) const;
    void paintBadge(QPainter& painter, const QRectF& bounds, bool dark, const QColor& colour) const;

    Options m_options;
    bool m_isExternallyPressed = false;
    bool m_showsIgnored = false;
};

} // namespace quorvel::ui
