#pragma once

#include <QString>
#include <QWidget>

namespace quorvel::ui {

// What an empty area shows: a large icon, a title and, optionally, a line of advice, centred.
// It lets the pointer through, so drops still reach the list beneath it.
class EmptyStateView : public QWidget {
    Q_OBJECT

public:
    EmptyStateView(QString iconName, QString title, QString description = {}, QWidget* parent = nullptr);

    const QString& title() const { return m_title; }
    const QString& description() const { return m_description; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_iconName;
    QString m_title;
    QString m_description;
};

} // namespace quorvel::ui
