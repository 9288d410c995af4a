#pragma once

#include <QObject>
#include <QString>

class QSettings;

namespace quorvel::ui {

// The clock's text colour as the user settings keep it: a raw string, which may name no colour
// (see FullscreenClockColors). Every clock view of the application reads this one object, so a
// choice made in one view shows in all of them at once. Main thread only.
class FullscreenClockColorSetting : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString selectedColor READ selectedColor WRITE setSelectedColor NOTIFY selectedColorChanged)

public:
    // Reads the stored value ("white" when there is none). `settings` must outlive this object.
    explicit FullscreenClockColorSetting(QSettings& settings, QObject* parent = nullptr);

    const QString& selectedColor() const { return m_selectedColor; }
    // Stores the value at once.
    void setSelectedColor(const QString& rawValue);

signals:
    void selectedColorChanged();

private:
    QSettings& m_settings;
    QString m_selectedColor;
};

} // namespace quorvel::ui
