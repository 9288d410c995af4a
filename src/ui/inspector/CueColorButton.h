#pragma once

#include "CueColorOption.h"

#include <QAbstractButton>

namespace quorvel::ui {

// One colour of the inspector's colour grid: a filled circle as large as the button's shorter
// side, centred. Its hover help is the colour's name, its accessible name "表示色 " and the name;
// the cue's current colour is ringed.
class CueColorButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit CueColorButton(const CueColorOption& option, QWidget* parent = nullptr);

    const CueColorOption& option() const { return m_option; }
    void setCurrent(bool current);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CueColorOption m_option;
    bool m_current = false;
};

} // namespace quorvel::ui
