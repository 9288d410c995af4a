#pragma once

#include "TrimRuler.h"

#include <QList>
#include <QWidget>

namespace quorvel::ui {

// The ruler of the file's time line under the trim waveform. For assistive technology it is one
// element, "元音源の時間目盛り"; its ticks and labels are drawn, not elements of their own.
// Presses pass through to the waveform beneath.
class TrimRulerView : public QWidget {
    Q_OBJECT

public:
    explicit TrimRulerView(QWidget* parent = nullptr);

    // The ruler of a file `duration` seconds long over `width` points.
    void setRuler(double duration, double width);
    const QList<TrimRuler::Tick>& ticks() const { return m_ticks; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_duration = 0;
    double m_width = 0;
    QList<TrimRuler::Tick> m_ticks;
};

} // namespace quorvel::ui
