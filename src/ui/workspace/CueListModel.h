#pragma once

#include "Cue.h"

#include <QAbstractListModel>
#include <QList>
#include <QUuid>

#include <optional>

namespace quorvel::ui {

// The rows of the cue list: one per cue of the active playlist, keyed by the cue's id (and, should
// a damaged project repeat an id, by which occurrence it is). A new list of cues is turned into
// the row removals, moves, insertions and data changes that lead to it, never into a reset, so a
// view keeps its selection, scroll position, focus and a drag in progress through edits, undo,
// playlist changes and playback. Whether a row's cue is playing changes only that row.
class CueListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { cueIDRole = Qt::UserRole + 1, isPlayingRole };
    // More moves than this in one change are made as one layout change (persistent rows kept).
    static constexpr int maximumSingleMoves = 32;
    static inline const QString cueIDMimeType = QStringLiteral("text/plain");

    explicit CueListModel(QObject* parent = nullptr);

    // Brings the rows to `cues`; a list that shares its data with the current one is the same list.
    void synchronize(const QList<Cue>& cues);
    void setPlayingCueID(const std::optional<QUuid>& cueID);

    const QList<Cue>& cues() const { return m_cues; }
    // True while synchronize() changes the rows: a view moving its selection because rows go away
    // is not the operator choosing a cue.
    bool isChangingRows() const { return m_isChangingRows; }
    const Cue& cueAt(int row) const;
    bool isPlaying(int row) const { return m_playingCueID && m_keys.at(row).id == *m_playingCueID; }
    // The first row showing this cue, or -1.
    int rowOf(const QUuid& cueID) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    // A dragged cue travels as its id's text.
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;

private:
    struct RowKey {
        QUuid id;
        int occurrence = 0;
        friend bool operator==(const RowKey&, const RowKey&) = default;
        friend size_t qHash(const RowKey& key, size_t seed = 0) { return qHash(key.id, seed) ^ size_t(key.occurrence); }
    };

    static QList<RowKey> keysOf(const QList<Cue>& cues);
    void removeRowsMissingFrom(const QHash<RowKey, int>& wanted);
    void moveRowsInto(const QHash<RowKey, int>& wanted);
    void moveRowsOneByOne(const QList<RowKey>& order, const QList<bool>& staysInPlace);
    void relayoutRows(const QList<int>& oldRowsInNewOrder);
    void insertRowsFrom(const QList<RowKey>& keys);
    void announceChangedRows(const QList<Cue>& previous, const QList<int>& sources);

    // The cues shown, row by row; shared with the store's list, never changed in place.
    QList<Cue> m_cues;
    QList<RowKey> m_keys;
    // While rows change: the list being brought in, and for each row where its cue is: an index
    // into m_cues (>= 0) or -1 - an index into m_incoming.
    QList<Cue> m_incoming;
    QList<int> m_rowSource;
    bool m_isRemappingRows = false;
    std::optional<QUuid> m_playingCueID;
    bool m_isChangingRows = false;
};

} // namespace quorvel::ui
