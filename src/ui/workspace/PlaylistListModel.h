#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace quorvel::ui {

// The rows of the playlist sidebar: each playlist's name, whether it is the active one and
// whether the player is playing from it. A change of names or marks updates the rows in place.
class PlaylistListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { playlistIDRole = Qt::UserRole + 1, isActiveRole, isPlayingFromRole };

    struct Row {
        QUuid id;
        QString name;
        bool isActive = false;
        bool isPlayingFrom = false;
        friend bool operator==(const Row&, const Row&) = default;
    };

    explicit PlaylistListModel(QObject* parent = nullptr);

    void synchronize(const QList<Row>& rows);
    const Row& rowAt(int row) const { return m_rows.at(row); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QList<Row> m_rows;
};

} // namespace quorvel::ui
