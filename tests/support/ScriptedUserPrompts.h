#pragma once

// The operator's answers to the application's panels and alerts, given in advance as a script:
//   "alert N"          choose button N of the next warning alert
//   "save PATH"        confirm the next save panel with PATH ("save cancel" cancels)
//   "open PATH"        confirm the next open panel with PATH ("open cancel" cancels)
//   "import A|B"       choose these files in the next import panel (empty: cancel)
// Every question asked is written to the transcript ("alert <message>", "save <title>", ...), and
// error messages shown to the operator to `messages` ("<title>: <message>"). A question the
// script did not expect, or of another kind, is recorded in `mismatches`.

#include "UserPrompts.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class ScriptedUserPrompts final : public quorvel::ui::UserPrompts {
public:
    QStringList script;
    QStringList transcript;
    QStringList messages;
    QStringList mismatches;
    // The initial name of each save panel shown.
    QStringList savePanelNames;
    // Runs while a message is on screen, as if something happened while the operator read it.
    std::function<void()> whileShowingMessage;

    int runAlert(const Alert& alert) override
    {
        transcript.append(QStringLiteral("alert ") + alert.messageText);
        const std::optional<QString> answer = next(QStringLiteral("alert"));
        return answer ? answer->toInt() : alert.cancelButton;
    }

    void showMessage(const QString& title, const QString& message) override
    {
        messages.append(title + QStringLiteral(": ") + message);
        if (whileShowingMessage)
            std::exchange(whileShowingMessage, nullptr)();
    }

    std::optional<QString> runPackageSavePanel(const PackageSavePanel& panel) override
    {
        transcript.append(QStringLiteral("save ") + panel.title);
        savePanelNames.append(panel.initialName);
        return path(next(QStringLiteral("save")));
    }

    std::optional<QString> runPackageOpenPanel(const QString& title) override
    {
        transcript.append(QStringLiteral("open ") + title);
        return path(next(QStringLiteral("open")));
    }

    QStringList runImportPanel(const ImportPanel& panel) override
    {
        transcript.append(QStringLiteral("import ") + panel.title);
        const std::optional<QString> answer = next(QStringLiteral("import"));
        return answer && !answer->isEmpty() ? answer->split(QLatin1Char('|')) : QStringList();
    }

private:
    std::optional<QString> next(const QString& kind)
    {
        if (script.isEmpty()) {
            mismatches.append(QStringLiteral("unexpected ") + kind);
            return std::nullopt;
        }
        const QString line = script.takeFirst();
        if (!line.startsWith(kind + QLatin1Char(' ')) && line != kind) {
            mismatches.append(QStringLiteral("expected ") + line + QStringLiteral(", asked ") + kind);
            return std::nullopt;
        }
        return line.mid(kind.size() + 1);
    }

    static std::optional<QString> path(const std::optional<QString>& answer)
    {
        if (!answer || *answer == QStringLiteral("cancel"))
            return std::nullopt;
        return answer;
    }
};
