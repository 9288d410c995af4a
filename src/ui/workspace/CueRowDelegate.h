#pragma once

#include "TabularDigitText.h"

#include <QFont>
#include <QStyledItemDelegate>

namespace quorvel::ui {

class CueListModel;

// Paints the rows of the cue list from CueRowLayout: number, colour bar, name (and the playing
// icon), file name and length. Rows have one fixed height so the list lays out 10 000 rows at once.
class CueRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    CueRowDelegate(const CueListModel& model, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const CueListModel& m_model;
    QFont m_nameFont;
    QFont m_fileFont;
    TabularDigitText m_digits;
};

} // namespace quorvel::ui
