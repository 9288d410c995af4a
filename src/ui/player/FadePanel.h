#pragma once

#include "DesignScaledContainer.h"
#include "FadeKind.h"

#include <array>

namespace quorvel {
class PlaybackSession;
} // namespace quorvel

namespace quorvel::ui {

class FadeTimeEditor;
class ImmediateOutlinedControlButton;

// The fade panel: three columns, fade play, crossfade and fade stop, each a large button above the
// editor of its fade time, on a rounded background. The buttons' actions are the owner's.
class FadePanel : public DesignScaledContainer {
    Q_OBJECT

public:
    // The editors edit the session's fade times.
    explicit FadePanel(PlaybackSession& session, QWidget* parent = nullptr);

    // Left to right: fade play, crossfade, fade stop.
    ImmediateOutlinedControlButton& button(FadeKind kind) const;
    FadeTimeEditor& editor(FadeKind kind) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<ImmediateOutlinedControlButton*, 3> m_buttons{};
    std::array<FadeTimeEditor*, 3> m_editors{};
};

} // namespace quorvel::ui
