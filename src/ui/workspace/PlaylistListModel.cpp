/*
 * Keeps its own copy of the sidebar's rows and serves it to views by role. synchronize takes the
 * full new list and picks the smallest signal that covers the difference: per-row updates when the
 * ids match in order, a full reset otherwise.
 */
#include "PlaylistListModel.h"

#include <algorithm>

namespace quorvel::ui {

PlaylistListModel::PlaylistListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void PlaylistListModel::synchronize(const QList<Row>& rows)
{
    // The sizes are compared first because std::equal would read past the end of a shorter m_rows.
    // Order counts: the same ids in another order cause a reset.
    const bool sameRows = rows.size() == m_rows.size()
        && std::equal(rows.cbegin(), rows.cend(), m_rows.cbegin(), [](const Row& a, const Row& b) { return a.id == b.id; });
    if (!sameRows) {
        // A handful of rows, changed by the operator's own add or delete: nothing to keep.
        beginResetModel();
        m_rows = rows;
        endResetModel();
        return;
    }
    for (int row = 0; row < rows.size(); ++row) {
        // Only rows that differ are signalled: moving the active mark from row 0 to row 2 updates
        // just those two.
        if (m_rows.at(row) == rows.at(row))
            continue;
        m_rows[row] = rows.at(row);
        emit dataChanged(index(row), index(row));
    }
}

int PlaylistListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PlaylistListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.name;
    case Qt::AccessibleTextRole:
        // Puts the playing mark into words for screen readers, as the name alone does not carry
        // it.
        return row.isPlayingFrom ? row.name + QStringLiteral(" 再生中") : row.name;
    case playlistIDRole:
        return row.id;
    case isActiveRole:
        return row.isActive;
    case isPlayingFromRole:
        return row.isPlayingFrom;
    default:
        return {};
    }
}

Qt::ItemFlags PlaylistListModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsDropEnabled : Qt::NoItemFlags;
}

} // namespace quorvel::ui
