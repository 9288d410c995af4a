#include "CueListModel.h"

#include "Uuid.h"

#include <QHash>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QSet>

#include <algorithm>

namespace quorvel::ui {

namespace {

// Marks the longest run of positions that is already in ascending order: those rows can stay
// where they are, and only the others need to move.
QList<bool> longestAscendingRun(const QList<int>& positions)
{
    QList<int> tailIndex;  // tailIndex[k]: index in `positions` ending the best run of length k + 1
    QList<int> previous(positions.size(), -1);
    for (int i = 0; i < positions.size(); ++i) {
        const auto place = std::lower_bound(tailIndex.cbegin(), tailIndex.cend(), positions.at(i),
                                            [&](int index, int value) { return positions.at(index) < value; });
        const qsizetype k = place - tailIndex.cbegin();
        if (k > 0)
            previous[i] = tailIndex.at(k - 1);
        if (k == tailIndex.size())
            tailIndex.append(i);
        else
            tailIndex[k] = i;
    }
    QList<bool> inRun(positions.size(), false);
    for (int i = tailIndex.isEmpty() ? -1 : tailIndex.constLast(); i >= 0; i = previous.at(i))
        inRun[i] = true;
    return inRun;
}

} // namespace

CueListModel::CueListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

QList<CueListModel::RowKey> CueListModel::keysOf(const QList<Cue>& cues)
{
    QList<RowKey> keys;
    keys.reserve(cues.size());
    QHash<QUuid, int> seen;
    seen.reserve(cues.size());
    for (const Cue& cue : cues)
        keys.append(RowKey{cue.id, seen[cue.id]++});
    return keys;
}

void CueListModel::synchronize(const QList<Cue>& cues)
{
    if (cues.isSharedWith(m_cues))
        return;
    const QScopedValueRollback<bool> changing(m_isChangingRows, true);
    // The common change (an edit, a selection saved into the project) keeps every row in place.
    const bool sameRows = cues.size() == m_cues.size()
        && std::equal(cues.cbegin(), cues.cend(), m_cues.cbegin(),
                      [](const Cue& a, const Cue& b) { return a.id == b.id; });
    if (!sameRows) {
        const QList<RowKey> keys = keysOf(cues);
        QHash<RowKey, int> wanted;
        wanted.reserve(keys.size());
        for (int i = 0; i < keys.size(); ++i)
            wanted.insert(keys.at(i), i);
        removeRowsMissingFrom(wanted);
        QSet<RowKey> present(m_keys.cbegin(), m_keys.cend());
        QList<RowKey> order;
        order.reserve(m_keys.size());
        for (const RowKey& key : keys)
            if (present.contains(key))
                order.append(key);
        moveRowsInto(order);
        insertRowsFrom(cues, keys);
    }
    announceChangedRows(cues);
    m_cues = cues;
}

void CueListModel::removeRowsMissingFrom(const QHash<RowKey, int>& wanted)
{
    for (int row = int(m_keys.size()) - 1; row >= 0; --row) {
        if (wanted.contains(m_keys.at(row)))
            continue;
        const int last = row;
        while (row > 0 && !wanted.contains(m_keys.at(row - 1)))
            --row;
        beginRemoveRows({}, row, last);
        m_keys.remove(row, last - row + 1);
        m_cues.remove(row, last - row + 1);
        endRemoveRows();
    }
}

void CueListModel::moveRowsInto(const QList<RowKey>& order)
{
    QHash<RowKey, int> target;
    target.reserve(order.size());
    for (int i = 0; i < order.size(); ++i)
        target.insert(order.at(i), i);
    QList<int> positions;
    positions.reserve(m_keys.size());
    for (const RowKey& key : std::as_const(m_keys))
        positions.append(target.value(key));
    const QList<bool> staysInPlace = longestAscendingRun(positions);
    const auto moves = std::count(staysInPlace.cbegin(), staysInPlace.cend(), false);
    if (moves == 0)
        return;
    if (moves <= maximumSingleMoves) {
        // Which rows stay, by key, for the order they end in.
        QList<bool> keyStays(order.size(), false);
        for (int row = 0; row < m_keys.size(); ++row)
            keyStays[positions.at(row)] = staysInPlace.at(row);
        moveRowsOneByOne(order, keyStays);
    } else {
        relayoutRows(order);
    }
}

void CueListModel::moveRowsOneByOne(const QList<RowKey>& order, const QList<bool>& staysInPlace)
{
    // Each row that moves goes right after the row that precedes it in the final order; taken in
    // that order, every predecessor is already in its final place relative to the others.
    for (int i = 0; i < order.size(); ++i) {
        if (staysInPlace.at(i))
            continue;
        const int from = int(m_keys.indexOf(order.at(i)));
        const int destination = i == 0 ? 0 : int(m_keys.indexOf(order.at(i - 1))) + 1;
        if (destination == from || destination == from + 1)
            continue;
        beginMoveRows({}, from, from, {}, destination);
        const int to = destination > from ? destination - 1 : destination;
        m_keys.move(from, to);
        m_cues.move(from, to);
        endMoveRows();
    }
}

void CueListModel::relayoutRows(const QList<RowKey>& order)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QHash<RowKey, int> oldRow;
    oldRow.reserve(m_keys.size());
    for (int row = 0; row < m_keys.size(); ++row)
        oldRow.insert(m_keys.at(row), row);
    QList<Cue> cues;
    cues.reserve(order.size());
    QList<int> newRowOfOld(m_keys.size(), 0);
    for (int row = 0; row < order.size(); ++row) {
        const int old = oldRow.value(order.at(row));
        newRowOfOld[old] = row;
        cues.append(m_cues.at(old));
    }
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before)
        after.append(index.isValid() ? this->index(newRowOfOld.at(index.row())) : QModelIndex());
    m_keys = order;
    m_cues = cues;
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void CueListModel::insertRowsFrom(const QList<Cue>& cues, const QList<RowKey>& keys)
{
    QSet<RowKey> present(m_keys.cbegin(), m_keys.cend());
    // Rows before the first missing one are already in their final places; so, in ascending
    // order, is every row before each insertion.
    for (int row = 0; row < keys.size(); ++row) {
        if (present.contains(keys.at(row)))
            continue;
        int last = row;
        while (last + 1 < keys.size() && !present.contains(keys.at(last + 1)))
            ++last;
        beginInsertRows({}, row, last);
        for (int i = row; i <= last; ++i) {
            m_keys.insert(i, keys.at(i));
            m_cues.insert(i, cues.at(i));
        }
        endInsertRows();
        row = last;
    }
}

void CueListModel::announceChangedRows(const QList<Cue>& cues)
{
    for (int row = 0; row < cues.size(); ++row) {
        if (m_cues.at(row) == cues.at(row))
            continue;
        int last = row;
        while (last + 1 < cues.size() && !(m_cues.at(last + 1) == cues.at(last + 1)))
            ++last;
        for (int i = row; i <= last; ++i)
            m_cues[i] = cues.at(i);
        emit dataChanged(index(row), index(last));
        row = last;
    }
}

void CueListModel::setPlayingCueID(const std::optional<QUuid>& cueID)
{
    if (m_playingCueID == cueID)
        return;
    const std::optional<QUuid> previous = m_playingCueID;
    m_playingCueID = cueID;
    for (const std::optional<QUuid>& changed : {previous, cueID}) {
        if (!changed)
            continue;
        for (int row = 0; row < m_cues.size(); ++row)
            if (m_cues.at(row).id == *changed)
                emit dataChanged(index(row), index(row), {isPlayingRole});
    }
}

int CueListModel::rowOf(const QUuid& cueID) const
{
    for (int row = 0; row < m_cues.size(); ++row)
        if (m_cues.at(row).id == cueID)
            return row;
    return -1;
}

int CueListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_cues.size());
}

QVariant CueListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_cues.size())
        return {};
    const Cue& cue = m_cues.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return cue.name;
    case cueIDRole:
        return cue.id;
    case isPlayingRole:
        return isPlaying(index.row());
    default:
        return {};
    }
}

Qt::ItemFlags CueListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

QStringList CueListModel::mimeTypes() const
{
    return {cueIDMimeType, QStringLiteral("text/uri-list")};
}

QMimeData* CueListModel::mimeData(const QModelIndexList& indexes) const
{
    if (indexes.isEmpty() || !indexes.constFirst().isValid())
        return nullptr;
    auto* data = new QMimeData;
    data->setText(uuidText(m_cues.at(indexes.constFirst().row()).id));
    return data;
}

Qt::DropActions CueListModel::supportedDragActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

Qt::DropActions CueListModel::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

} // namespace quorvel::ui
