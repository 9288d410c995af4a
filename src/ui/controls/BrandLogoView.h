#pragma once

#include <QImage>
#include <QWidget>

namespace quorvel::ui {

// The application's logo (the resource ":/BrandLogo.png") scaled to fit a square of `size`
// points. Decorative: it carries no accessible name and reports itself invisible to assistive
// technology. Shows nothing when the resource is missing or does not decode.
class BrandLogoView : public QWidget {
    Q_OBJECT

public:
    explicit BrandLogoView(qreal size, QWidget* parent = nullptr);

    qreal size() const;
    void setSize(qreal size);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_size;
    // Scaled from the full picture for the current size and screen density, never enlarged
    // from an earlier smaller copy.
    QImage m_scaled;
};

} // namespace quorvel::ui
