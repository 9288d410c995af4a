#pragma once

#include "DesignScaledContainer.h"
#include "FadeTimeBinding.h"

#include <array>

namespace quorvel::ui {

class FadeTimeEditor;
class ImmediateOutlinedControlButton;

// The fade panel: three columns, fade play, crossfade and fade stop, each a large button above the
// editor of its fade time, on a rounded background. The buttons' actions are the owner's.
class FadePanel : public DesignScaledContainer {
    Q_OBJECT

public:
    explicit FadePanel(CueProjectStore& store, QWidget* parent = nullptr);

    // Left to right: fade play, crossfade, fade stop.
    ImmediateOutlinedControlButton& button(FadeTimeBinding::Kind kind) const;
    FadeTimeEditor& editor(FadeTimeBinding::Kind kind) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<ImmediateOutlinedControlButton*, 3> m_buttons{};
    std::array<FadeTimeEditor*, 3> m_editors{};
};

} // namespace quorvel::ui
