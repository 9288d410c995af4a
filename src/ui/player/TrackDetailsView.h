#pragma once

#include "DesignScaledWidget.h"
#include "DisplayedCueState.h"

#include <QString>

namespace quorvel::ui {

// The title side of the player header: "選択中の音源", the cue's name at its stable width with the
// playback state icon beside it, and the notes (or the file name) below.
class TrackDetailsView : public DesignScaledWidget {
    Q_OBJECT

public:
    static constexpr double titleRowHeight = 58;
    static constexpr double iconSize = 58;
    static constexpr double iconSpacing = 12;

    explicit TrackDetailsView(QWidget* parent = nullptr);

    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    DisplayedCueState state() const { return m_state; }
    double titleWidth() const { return m_titleWidth; }

    void setTexts(const QString& title, const QString& subtitle);
    void setState(DisplayedCueState state);
    void setTitleWidth(double width);

protected:
    void paintDesign(QPainter& painter) override;
    bool event(QEvent* event) override;

private:
    QRectF headingRect() const;
    QRectF titleRect() const;
    QRectF iconRect() const;
    QRectF subtitleRect() const;

    QString m_title;
    QString m_subtitle;
    DisplayedCueState m_state{DisplayedCueState::Kind::notLoaded};
    double m_titleWidth = 40;
};

} // namespace quorvel::ui
