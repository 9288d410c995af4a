#pragma once

// Watches a widget's paint events (letting them all go on): how many arrived and how many
// pixels they covered, so that a benchmark can tell that a frame painted and how much of it.

#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QWidget>

class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QWidget* watched) { watched->installEventFilter(this); }

    int paints = 0;
    qint64 paintedPixels = 0;

    void reset()
    {
        paints = 0;
        paintedPixels = 0;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            for (const QRect& rect : static_cast<QPaintEvent*>(event)->region())
                paintedPixels += qint64(rect.width()) * rect.height();
        }
        return false;
    }
};
