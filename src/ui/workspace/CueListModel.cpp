#include "CueListModel.h"

#include "Uuid.h"

#include <QHash>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QSet>

#include <algorithm>
#include <numeric>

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
    // While rows are removed, moved and inserted, each row names where its cue is (the list shown
    // so far or the new one), so neither list is copied; the new list is taken whole at the end.
    m_incoming = cues;
    m_rowSource.resize(m_keys.size());
    std::iota(m_rowSource.begin(), m_rowSource.end(), 0);
    m_isRemappingRows = true;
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
        moveRowsInto(wanted);
        if (m_keys.size() < keys.size())
            insertRowsFrom(keys);
    }
    const QList<Cue> previous = std::exchange(m_cues, cues);
    const QList<int> sources = std::exchange(m_rowSource, {});
    m_incoming = {};
    m_isRemappingRows = false;
    announceChangedRows(previous, sources);
}

const Cue& CueListModel::cueAt(int row) const
{
    if (!m_isRemappingRows)
        return m_cues.at(row);
    const int source = m_rowSource.at(row);
    return source >= 0 ? m_cues.at(source) : m_incoming.at(-1 - source);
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
        m_rowSource.remove(row, last - row + 1);
        endRemoveRows();
    }
}

void CueListModel::moveRowsInto(const QHash<RowKey, int>& wanted)
{
    // Every remaining row is wanted; its place in the new list orders it among the others.
    QList<int> positions;
    positions.reserve(m_keys.size());
    for (const RowKey& key : std::as_const(m_keys))
        positions.append(wanted.value(key));
    const QList<bool> staysInPlace = longestAscendingRun(positions);
    const auto moves = std::count(staysInPlace.cbegin(), staysInPlace.cend(), false);
    if (moves == 0)
        return;
    // The remaining rows in the order they end in, and which of them stay where they are.
    QList<int> rowsByPosition(m_keys.size());
    std::iota(rowsByPosition.begin(), rowsByPosition.end(), 0);
    std::sort(rowsByPosition.begin(), rowsByPosition.end(),
              [&](int a, int b) { return positions.at(a) < positions.at(b); });
    if (moves > maximumSingleMoves) {
        relayoutRows(rowsByPosition);
        return;
    }
    QList<RowKey> order;
    order.reserve(m_keys.size());
    QList<bool> keyStays;
    keyStays.reserve(m_keys.size());
    for (const int row : std::as_const(rowsByPosition)) {
        order.append(m_keys.at(row));
        keyStays.append(staysInPlace.at(row));
    }
    moveRowsOneByOne(order, keyStays);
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
        m_rowSource.move(from, to);
        endMoveRows();
    }
}

void CueListModel::relayoutRows(const QList<int>& oldRowsInNewOrder)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QList<RowKey> keys;
    keys.reserve(oldRowsInNewOrder.size());
    QList<int> sources;
    sources.reserve(oldRowsInNewOrder.size());
    QList<int> newRowOfOld(m_keys.size(), 0);
    for (int row = 0; row < oldRowsInNewOrder.size(); ++row) {
        const int old = oldRowsInNewOrder.at(row);
        newRowOfOld[old] = row;
        keys.append(m_keys.at(old));
        sources.append(m_rowSource.at(old));
    }
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before)
        after.append(index.isValid() ? this->index(newRowOfOld.at(index.row())) : QModelIndex());
    m_keys = keys;
    m_rowSource = sources;
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void CueListModel::insertRowsFrom(const QList<RowKey>& keys)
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
        const int count = last - row + 1;
        beginInsertRows({}, row, last);
        m_keys.insert(row, count, RowKey{});
        m_rowSource.insert(row, count, 0);
        for (int i = row; i <= last; ++i) {
            m_keys[i] = keys.at(i);
            m_rowSource[i] = -1 - i;
        }
        endInsertRows();
        row = last;
    }
}

void CueListModel::announceChangedRows(const QList<Cue>& previous, const QList<int>& sources)
{
    // Rows that were already shown and whose cue differs now; inserted rows were announced whole.
    const auto changed = [&](int row) {
        const int source = sources.at(row);
        return source >= 0 && !(previous.at(source) == m_cues.at(row));
    };
    for (int row = 0; row < m_cues.size(); ++row) {
        if (!changed(row))
            continue;
        int last = row;
        while (last + 1 < m_cues.size() && changed(last + 1))
            ++last;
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
        for (int row = 0; row < m_keys.size(); ++row)
            if (m_keys.at(row).id == *changed)
                emit dataChanged(index(row), index(row), {isPlayingRole});
    }
}

int CueListModel::rowOf(const QUuid& cueID) const
{
    for (int row = 0; row < m_keys.size(); ++row)
        if (m_keys.at(row).id == cueID)
            return row;
    return -1;
}

int CueListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_keys.size());
}

QVariant CueListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_keys.size())
        return {};
    const Cue& cue = cueAt(index.row());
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
    data->setText(uuidText(m_keys.at(indexes.constFirst().row()).id));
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
