/*
 * Presents the command log as a read-only table by looking entries up in the log at each call,
 * with no copy of its own. A new entry resets the model, after which views ask rowCount() and
 * data() again. Rows run opposite to the log's deque, so data() turns the index round.
 */
#include "RemoteCommandLogModel.h"

#include "Appearance.h"
#include "RemoteCommandLog.h"

#include <QApplication>

namespace quorvel::ui {

RemoteCommandLogModel::RemoteCommandLogModel(const RemoteCommandLog& log, QObject* parent)
    : QAbstractTableModel(parent)
    , m_log(log)
{
    // At most a hundred short rows: read again whole.
    connect(&m_log, &RemoteCommandLog::entryAdded, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

QString RemoteCommandLogModel::outcomeTitle(PlaybackCommandOutcome outcome)
{
    switch (outcome) {
    case PlaybackCommandOutcome::performed:
        return QStringLiteral("実行");
    case PlaybackCommandOutcome::ignoredByGoGuard:
        return QStringLiteral("GOガードで無視");
    case PlaybackCommandOutcome::refused:
        return QStringLiteral("実行できず");
    }
    return {};
}

int RemoteCommandLogModel::rowCount(const QModelIndex& parent) const
{
    // A table has no rows below its cells, so a valid parent gets 0 here and in columnCount();
    // otherwise a tree view could treat entries as expandable.
    return parent.isValid() ? 0 : int(m_log.entries().size());
}

int RemoteCommandLogModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columnTotal;
}

QVariant RemoteCommandLogModel::data(const QModelIndex& index, int role) const
{
    // Rules out rows beyond the log, for which the unsigned subtraction below would wrap round.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const std::deque<RemoteCommandLog::Entry>& entries = m_log.entries();
    // With three entries row 0 reads index 3 - 1 - 0 = 2, the back of the deque, and row 2 reads
    // index 0.
    const RemoteCommandLog::Entry& entry = entries.at(entries.size() - 1 - std::size_t(index.row()));
    // Has to come before the display-role test, which returns nothing for other roles. The red is
    // looked up per call, so it follows the application palette.
    if (role == Qt::ForegroundRole && index.column() == outcomeColumn && entry.outcome != PlaybackCommandOutcome::performed)
        return Appearance::fromPalette(QApplication::palette()).red();
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case timeColumn:
        return entry.time.toString(QStringLiteral("HH:mm:ss.zzz"));
    case sourceColumn:
        return PlaybackCommands::sourceName(entry.source);
    case senderColumn:
        return entry.sender;
    case commandColumn:
        return entry.command;
    case outcomeColumn:
        return outcomeTitle(entry.outcome);
    default:
        return {};
    }
}

QVariant RemoteCommandLogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case timeColumn:
        return QStringLiteral("時刻");
    case sourceColumn:
        return QStringLiteral("操作元");
    case senderColumn:
        return QStringLiteral("送信元");
    case commandColumn:
        return QStringLiteral("コマンド");
    case outcomeColumn:
        return QStringLiteral("結果");
    default:
        return {};
    }
}

} // namespace quorvel::ui
