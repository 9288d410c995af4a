#pragma once

#include "StaticTextCache.h"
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
    // Painting is const for Qt; the laid-out texts it keeps are not part of what the rows show.
    mutable StaticTextCache m_names;
    mutable StaticTextCache m_fileNames;
    TabularDigitText m_digits;
};

} // namespace quorvel::ui
