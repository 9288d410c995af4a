#include "BrandLogoView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QtMath>

namespace quorvel::ui {

namespace {

const QImage& brandLogo()
{
    static const QImage logo(QStringLiteral(":/BrandLogo.png"));
    return logo;
}

// Keeps screen readers away from the decoration: the toolkit has no "hidden" flag for a widget's
// accessible object, so the logo's object reports itself invisible.
class HiddenAccessibleWidget : public QAccessibleWidget {
public:
    explicit HiddenAccessibleWidget(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Graphic)
    {
    }

    QAccessible::State state() const override
    {
        QAccessible::State hidden = QAccessibleWidget::state();
        hidden.invisible = true;
        return hidden;
    }

    QString text(QAccessible::Text) const override { return {}; }
};

QAccessibleInterface* accessibleForBrandLogo(const QString& className, QObject* object)
{
    if (className == QLatin1String("quorvel::ui::BrandLogoView") && object->isWidgetType())
        return new HiddenAccessibleWidget(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

BrandLogoView::BrandLogoView(qreal size, QWidget* parent)
    : QWidget(parent)
    , m_size(size)
{
    static const bool accessibleFactoryInstalled = [] {
        QAccessible::installFactory(accessibleForBrandLogo);
        return true;
    }();
    Q_UNUSED(accessibleFactoryInstalled);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

qreal BrandLogoView::size() const
{
    return m_size;
}

void BrandLogoView::setSize(qreal size)
{
    if (qFuzzyCompare(size, m_size))
        return;
    m_size = size;
    updateGeometry();
    update();
}

QSize BrandLogoView::sizeHint() const
{
    const int side = qCeil(m_size);
    return {side, side};
}

void BrandLogoView::paintEvent(QPaintEvent*)
{
    const QImage& logo = brandLogo();
    if (logo.isNull() || m_size <= 0)
        return;

    // Fit the picture into a size x size square centred in the widget.
    const QSizeF fitted = QSizeF(logo.size()).scaled(QSizeF(m_size, m_size), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);

    // A smooth scale from the full picture averages every source pixel; drawing the full picture
    // with a transform would only sample a few of them and shimmer at small sizes.
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (fitted * ratio).toSize();
    if (pixels.isEmpty())
        return;
    if (m_scaled.size() != pixels || !qFuzzyCompare(m_scaled.devicePixelRatio(), ratio)) {
        m_scaled = logo.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_scaled.setDevicePixelRatio(ratio);
    }

    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_scaled);
}

} // namespace quorvel::ui
