#pragma once

#include <QString>
#include <QWidget>

namespace quorvel {
class AudioOutputState;
}

namespace quorvel::ui {

// The output panel's line about the sound output: a red (nothing is heard) or orange (heard, with
// a blemish) strip with the state's short text, shown only while something is wrong and hidden
// again as soon as it is over. It lies over free room in the panel without moving any control,
// takes no focus, lets every click through and repaints only when its text or colour changes.
class AudioStateLine : public QWidget {
    Q_OBJECT

public:
    // The state must outlive the line.
    explicit AudioStateLine(const AudioOutputState& state, QWidget* parent = nullptr);

    // What it shows now (empty while hidden), and in which colour.
    QString shownText() const { return m_text; }
    bool showsSerious() const { return m_serious; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    const AudioOutputState& m_state;
    QString m_text;
    bool m_serious = false;
};

} // namespace quorvel::ui
