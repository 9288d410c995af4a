#pragma once

#include <QString>

#include <functional>

class QMenuBar;
class QProcessEnvironment;
class QTextStream;

namespace quorvel::ui {

// The environment variables that ask for the self-check and name its optional output file.
inline const QString menuVerificationVariable = QStringLiteral("QUORVEL_VERIFY_MENUS");
inline const QString menuVerificationOutputVariable = QStringLiteral("QUORVEL_VERIFY_MENUS_OUTPUT");

// The menu self-check: with QUORVEL_VERIFY_MENUS set to exactly "1", cleans the menu bar, prints
// ApplicationMenuController::verificationReport and a newline to `standardOutput` (flushed), also
// writes the report (UTF-8, replaced atomically, no trailing newline) to the path in
// QUORVEL_VERIFY_MENUS_OUTPUT when that is set, and calls `terminate`. A file that cannot be
// written is ignored: standard output still carries the report. Runs at most once per process;
// returns whether it ran. Main thread only.
bool performMenuVerificationIfRequested(QMenuBar& menuBar, const QProcessEnvironment& environment,
                                        QTextStream& standardOutput, const std::function<void()>& terminate);

// Whether the self-check has run in this process.
bool menuVerificationPerformed();
// Lets each test start from a process in which the self-check has not run.
void resetMenuVerificationPerformedForTesting();

} // namespace quorvel::ui
