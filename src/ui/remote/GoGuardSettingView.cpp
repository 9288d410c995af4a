/*
 * Builds a labelled choice of minimum intervals with an explanation under it. The list starts from
 * the fixed lengths plus whatever the guard holds now, and the entries carry their seconds as item
 * data. A choice by the user reads that number back, gives it to the guard and then stores it in
 * the settings.
 */
#include "GoGuardSettingView.h"

#include "Appearance.h"
#include "GoGuard.h"
#include "SystemFont.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSettings>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel::ui {

QList<double> GoGuardSettingView::offeredIntervals()
{
    return {0.0, 0.5, 1.0, 1.5, 2.0, 3.0, 5.0};
}

QString GoGuardSettingView::title(double seconds)
{
    if (seconds <= 0)
        return QStringLiteral("オフ");
    // The default number format drops trailing zeros, so 1.0 reads 1秒 and 0.5 reads 0.5秒.
    return QString::number(seconds) + QStringLiteral("秒");
}

GoGuardSettingView::GoGuardSettingView(GoGuard& guard, QSettings& settings, QWidget* parent)
    : QWidget(parent)
    , m_guard(guard)
    , m_settings(settings)
    , m_choice(new QComboBox(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* label = new QLabel(QStringLiteral("GOコマンドの最小間隔"), this);
    row->addWidget(label);
    row->addStretch(1);
    m_choice->setObjectName(QStringLiteral("remote.goGuardInterval"));
    m_choice->setAccessibleName(label->text());
    row->addWidget(m_choice);
    column->addLayout(row);
    auto* explanation = new QLabel(
        QStringLiteral("この間隔の間に届いた2回目の再生・一時停止の切り替え・次へのコマンドは、キー、メニュー、"
                       "ボタン、リモート操作のどれから来ても無視され、ボタンが赤く光ります。"),
        this);
    explanation->setWordWrap(true);
    explanation->setFont(SystemFont::resized(font(), 11, QFont::Normal));
    QPalette secondary = explanation->palette();
    secondary.setColor(QPalette::WindowText, Appearance::of(*this).secondaryText());
    explanation->setPalette(secondary);
    column->addWidget(explanation);

    // The machine's setting is what the guard holds; a length set by other means is offered too.
    QList<double> intervals = offeredIntervals();
    const double current = m_guard.minimumInterval();
    // The comparison is exact. A guard at 0.75 adds an entry that the sort puts between 0.5 and 1.
    if (!intervals.contains(current)) {
        intervals.append(current);
        std::sort(intervals.begin(), intervals.end());
    }
    for (double seconds : intervals)
        m_choice->addItem(title(seconds), seconds);
    // The block above has put the value in the list if it was not there. activated fires only on a
    // user's choice, so this selection writes nothing back.
    m_choice->setCurrentIndex(int(intervals.indexOf(current)));
    connect(m_choice, &QComboBox::activated, this, &GoGuardSettingView::choose);
}

void GoGuardSettingView::choose(int index)
{
    const double seconds = m_choice->itemData(index).toDouble();
    m_guard.setMinimumInterval(seconds);
    GoGuard::storeInterval(m_settings, seconds);
}

} // namespace quorvel::ui
