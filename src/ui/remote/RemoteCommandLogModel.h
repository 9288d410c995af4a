#pragma once

#include "PlaybackCommandOutcome.h"

#include <QAbstractTableModel>

namespace quorvel {
class RemoteCommandLog;
}

namespace quorvel::ui {

// The remote command log as a table, newest first: time, source, sender, command and outcome.
class RemoteCommandLogModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { timeColumn, sourceColumn, senderColumn, commandColumn, outcomeColumn, columnTotal };

    // `log` must outlive the model.
    explicit RemoteCommandLogModel(const RemoteCommandLog& log, QObject* parent = nullptr);

    // "実行", "GOガードで無視", "実行できず".
    static QString outcomeTitle(PlaybackCommandOutcome outcome);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const RemoteCommandLog& m_log;
};

} // namespace quorvel::ui
