#pragma once

#include "DesignScaledWidget.h"

namespace quorvel::ui {

// The numbers under the cue gain slider: −60 to 30 every 10, spread evenly, the first aligned
// left, the last right, the others centred.
class CueGainScaleView : public DesignScaledWidget {
    Q_OBJECT

public:
    explicit CueGainScaleView(QWidget* parent = nullptr);

protected:
    void paintDesign(QPainter& painter) override;
};

} // namespace quorvel::ui
