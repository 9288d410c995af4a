#pragma once

#include <QWidget>

class QPushButton;

namespace quorvel::ui {

// What the project window shows while no project is open: the logo, the name, "プロジェクトを
// 選択してください" and the two buttons that create or open a project.
class ProjectStartView : public QWidget {
    Q_OBJECT

public:
    explicit ProjectStartView(QWidget* parent = nullptr);

    QPushButton* createButton() const { return m_createButton; }
    QPushButton* openButton() const { return m_openButton; }

signals:
    void createProjectRequested();
    void openProjectRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyPalette();

    QPushButton* m_createButton;
    QPushButton* m_openButton;
};

} // namespace quorvel::ui
