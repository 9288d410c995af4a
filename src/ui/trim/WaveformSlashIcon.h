#pragma once

#include <QWidget>

namespace quorvel::ui {

// A waveform struck through: the sign that a cue has no audio to show.
class WaveformSlashIcon : public QWidget {
    Q_OBJECT

public:
    explicit WaveformSlashIcon(QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(64, 64); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quorvel::ui
