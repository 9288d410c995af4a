#include "ApplicationCommandLine.h"
#include "ApplicationPalette.h"
#include "AudioBackendSelection.h"
#include "DemoShowCommandLine.h"
#include "DeviceCommandLine.h"
#include "PackageCommandLine.h"
#include "PlayCommandLine.h"
#include "QuorvelPlayerApp.h"
#include "RenderCommandLine.h"
#include "SingleInstanceChannel.h"
#include "UserSettings.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QSettings>
#include <QStyleFactory>
#include <QTextStream>
#include <QTranslator>

#include <cstdio>
#include <future>
#include <variant>

namespace {

// Qt's own dialogs and buttons speak the application's language.
void installJapaneseTranslations(QApplication& app)
{
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
}

// The light palette, or the dark one when QUORVEL_APPEARANCE=dark (how a desktop's dark mode
// reaches the application here).
void applyAppearance()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const auto appearance = quorvel::ui::ApplicationPalette::appearanceNamed(qEnvironmentVariable("QUORVEL_APPEARANCE"));
    QApplication::setPalette(quorvel::ui::ApplicationPalette::palette(
        appearance.value_or(quorvel::ui::ApplicationPalette::Appearance::light)));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("Quorvel Player"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvel"));

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));

    QFile standardOutput;
    QFile standardError;
    (void)standardOutput.open(stdout, QIODevice::WriteOnly);
    (void)standardError.open(stderr, QIODevice::WriteOnly);
    QTextStream out(&standardOutput);
    QTextStream err(&standardError);

    if (quorvel::PackageCommandLine::isSubcommand(arguments) || quorvel::DeviceCommandLine::isSubcommand(arguments)
        || quorvel::RenderCommandLine::isSubcommand(arguments) || quorvel::PlayCommandLine::isSubcommand(arguments)
        || quorvel::DemoShowCommandLine::isSubcommand(arguments)) {
        QCoreApplication app(argc, argv);
        if (auto exitCode = quorvel::DemoShowCommandLine::run(arguments, out, err))
            return *exitCode;
        if (auto exitCode = quorvel::DeviceCommandLine::run(arguments, out, err))
            return *exitCode;
        if (auto exitCode = quorvel::RenderCommandLine::run(arguments, out, err))
            return *exitCode;
        if (auto exitCode = quorvel::PlayCommandLine::run(arguments, out, err))
            return *exitCode;
        return *quorvel::PackageCommandLine::run(arguments, out, err);
    }

    const auto parsed = quorvel::ApplicationCommandLine::parse(arguments, out, err);
    if (const int* exitCode = std::get_if<int>(&parsed))
        return *exitCode;
    const auto& startWindow = std::get<quorvel::ApplicationCommandLine::StartWindow>(parsed);
    std::optional<QString> package = startWindow.package;
    if (package)
        package = QDir::current().absoluteFilePath(*package);

    // One instance per user: a running one takes the package (or the project file flow) and comes
    // forward. Asked before the display is opened, so a second start ends at once.
    quorvel::SingleInstanceChannel instance(quorvel::SingleInstanceChannel::defaultSocketPath());
    const auto handedOver = startWindow.request ? instance.handOver(*startWindow.request) : instance.handOver(package);
    if (handedOver == quorvel::SingleInstanceChannel::HandOver::delivered)
        return 0;

    // The sound server is asked while the display is opened and the window is built; a server
    // that hangs delays only this probe, which falls back to the null output at its timeout.
    std::future<quorvel::audio::AudioBackendSelection> backend
        = std::async(std::launch::async, [] { return quorvel::audio::createSystemBackend(); });

    QApplication app(argc, argv);
    // Only the quit flow (or the menu self-check) ends the application, never a closed window.
    QApplication::setQuitOnLastWindowClosed(false);
    installJapaneseTranslations(app);
    applyAppearance();
    instance.listen();

    QSettings settings(QSettings::IniFormat, QSettings::UserScope, quorvel::UserSettings::organization,
                       quorvel::UserSettings::application);
    quorvel::QuorvelPlayerApp quorvel(settings, std::move(backend));
    QObject::connect(&instance, &quorvel::SingleInstanceChannel::packageRequested, &quorvel,
                     &quorvel::QuorvelPlayerApp::openPackageFromSystem);
    QObject::connect(&instance, &quorvel::SingleInstanceChannel::activationRequested, &quorvel,
                     &quorvel::QuorvelPlayerApp::bringProjectWindowForward);
    // Queued: each flow's panel runs its own event loop, which must not start inside the
    // channel's handling of the request.
    QObject::connect(
        &instance, &quorvel::SingleInstanceChannel::newProjectRequested, &quorvel,
        [&quorvel] { quorvel.performProjectRequest(quorvel::ProjectRequest::newProject); }, Qt::QueuedConnection);
    QObject::connect(
        &instance, &quorvel::SingleInstanceChannel::openProjectRequested, &quorvel,
        [&quorvel] { quorvel.performProjectRequest(quorvel::ProjectRequest::openProject); }, Qt::QueuedConnection);
    quorvel.start(package, startWindow.request);
    return app.exec();
}
