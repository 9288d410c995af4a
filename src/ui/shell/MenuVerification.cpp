/*
 * Runs a one-time menu check when the environment asks for it. The edit menu is first made to fill
 * itself through its own signals, then the menus are cleaned, and only then is the report taken,
 * written out and followed by terminate.
 */
#include "MenuVerification.h"

#include "ApplicationMenuController.h"

#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcessEnvironment>
#include <QSaveFile>
#include <QTextStream>

namespace quorvel::ui {

namespace {

bool performed = false;

void writeReportFile(const QString& path, const QString& report)
{
    // Nothing replaces the target until commit(), so a failed open leaves an existing report as it
    // was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(report.toUtf8());
    file.commit();
}

} // namespace

bool performMenuVerificationIfRequested(QMenuBar& menuBar, const QProcessEnvironment& environment,
                                        QTextStream& standardOutput, const std::function<void()>& terminate)
{
    if (environment.value(menuVerificationVariable) != QStringLiteral("1") || performed)
        return false;
    // Set before the work, so a nested call made by a menu handler returns false.
    performed = true;

    // A handler may delete the menu while it is being signalled; QPointer then turns null.
    if (QPointer<QMenu> menu = ApplicationMenuController::editMenu(menuBar)) {
        // A menu fills and enables its items when it is about to show; it is closed again at
        // once so that whoever counts open menus stays balanced.
        emit menu->aboutToShow();
        if (menu)
            emit menu->aboutToHide();
        if (menu)
            ApplicationMenuController::cleanupEditMenu(*menu);
    }
    ApplicationMenuController::cleanupTopLevelMenus(menuBar);
    if (QMenu* menu = ApplicationMenuController::editMenu(menuBar))
        ApplicationMenuController::cleanupEditMenu(*menu);

    const QString report = ApplicationMenuController::verificationReport(menuBar);
    if (environment.contains(menuVerificationOutputVariable))
        writeReportFile(environment.value(menuVerificationOutputVariable), report);
    standardOutput << report << '\n';
    // Flushed first because terminate may end the process.
    standardOutput.flush();
    if (terminate)
        terminate();
    return true;
}

bool menuVerificationPerformed()
{
    return performed;
}

void resetMenuVerificationPerformedForTesting()
{
    performed = false;
}

} // namespace quorvel::ui
