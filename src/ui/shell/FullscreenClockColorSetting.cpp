/*
 * Keeps one colour string in memory and in the settings: it is read once at construction, and each
 * later set is stored before listeners are told.
 */
#include "FullscreenClockColorSetting.h"

#include "FullscreenClockColor.h"

#include <QSettings>

namespace quorvel::ui {

FullscreenClockColorSetting::FullscreenClockColorSetting(QSettings& settings, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_selectedColor(
          settings.value(FullscreenClockColors::settingsKey, FullscreenClockColors::defaultRawValue).toString())
{
}

void FullscreenClockColorSetting::setSelectedColor(const QString& rawValue)
{
    m_settings.setValue(FullscreenClockColors::settingsKey, rawValue);
    // An equal value raises no signal, sparing listeners a needless repaint.
    if (rawValue == m_selectedColor)
        return;
    m_selectedColor = rawValue;
    emit selectedColorChanged();
}

} // namespace quorvel::ui
