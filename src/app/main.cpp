#include "DeviceCommandLine.h"
#include "PackageCommandLine.h"
#include "PlayCommandLine.h"
#include "RenderCommandLine.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QMainWindow>
#include <QTextStream>

#include <cstdio>

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    if (quorvel::PackageCommandLine::isSubcommand(arguments) || quorvel::DeviceCommandLine::isSubcommand(arguments)
        || quorvel::RenderCommandLine::isSubcommand(arguments) || quorvel::PlayCommandLine::isSubcommand(arguments)) {
        QCoreApplication app(argc, argv);
        QFile standardOutput;
        QFile standardError;
        (void)standardOutput.open(stdout, QIODevice::WriteOnly);
        (void)standardError.open(stderr, QIODevice::WriteOnly);
        QTextStream out(&standardOutput);
        QTextStream err(&standardError);
        if (auto exitCode = quorvel::DeviceCommandLine::run(arguments, out, err))
            return *exitCode;
        if (auto exitCode = quorvel::RenderCommandLine::run(arguments, out, err))
            return *exitCode;
        if (auto exitCode = quorvel::PlayCommandLine::run(arguments, out, err))
            return *exitCode;
        return *quorvel::PackageCommandLine::run(arguments, out, err);
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel Player"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quorvel Player"));
    window.resize(1100, 720);
    window.show();
    return app.exec();
}
