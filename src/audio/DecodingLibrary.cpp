#include "DecodingLibrary.h"

#include "DecodingModuleFunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

#include <mutex>
#include <thread>

namespace quorvel::audio {

namespace {

struct LoadedModule {
    std::once_flag once;
    const DecodingModuleFunctions* functions = nullptr;
    QString error;
};

LoadedModule& loadedModule()
{
    // Never destroyed: a decoder thread may still ask for the module while the process exits.
    static LoadedModule* const module = new LoadedModule;
    return *module;
}

// The background load's thread, joined at exit so that nothing of the warm-up runs on into the
// destruction of the process's statics.
struct BackgroundLoad {
    std::once_flag started;
    std::thread thread;
    ~BackgroundLoad()
    {
        if (thread.joinable())
            thread.join();
    }
};

BackgroundLoad& backgroundLoad()
{
    static BackgroundLoad load;
    return load;
}

void load(LoadedModule& module)
{
    const QByteArray path = QFile::encodeName(DecodingLibrary::modulePath());
    // Bound now rather than lazily, so that the first cue does not pay for the symbol lookups. Never
    // unloaded: decoder threads and FFmpeg's own statics may outlive any owner.
    void* handle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        module.error = QString::fromLocal8Bit(dlerror());
        return;
    }
    using EntryPoint = const DecodingModuleFunctions* (*)();
    auto entry = reinterpret_cast<EntryPoint>(dlsym(handle, decodingModuleEntryPoint));
    const DecodingModuleFunctions* functions = entry ? entry() : nullptr;
    if (!functions || functions->version != DecodingModuleFunctions::currentVersion) {
        module.error = QStringLiteral("%1 is not this program's decoding module").arg(QFile::decodeName(path));
        return;
    }
    module.functions = functions;
}

} // namespace

void DecodingLibrary::loadInBackground(std::function<void()> afterLoad)
{
    BackgroundLoad& background = backgroundLoad();
    std::call_once(background.started, [&background, afterLoad = std::move(afterLoad)]() mutable {
        background.thread = std::thread([afterLoad = std::move(afterLoad)] {
            if (ensureLoaded() && afterLoad)
                afterLoad();
        });
    });
}

void DecodingLibrary::waitForBackgroundLoad()
{
    BackgroundLoad& background = backgroundLoad();
    if (background.thread.joinable())
        background.thread.join();
}

const DecodingModuleFunctions* DecodingLibrary::ensureLoaded()
{
    LoadedModule& module = loadedModule();
    // A second caller blocks here until the first one's load has finished.
    std::call_once(module.once, [&module] { load(module); });
    return module.functions;
}

QString DecodingLibrary::errorString()
{
    LoadedModule& module = loadedModule();
    if (!ensureLoaded())
        return QStringLiteral("the decoding module cannot be loaded: ") + module.error;
    return {};
}

QString DecodingLibrary::modulePath()
{
    const QString program = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    if (!program.isEmpty()) {
        const QString installed = QDir::cleanPath(QFileInfo(program).absolutePath() + QLatin1Char('/')
                                                  + QStringLiteral(QUORVEL_DECODING_MODULE_FROM_PROGRAM));
        if (QFileInfo::exists(installed))
            return installed;
    }
    return QStringLiteral(QUORVEL_DECODING_MODULE_BUILT);
}

} // namespace quorvel::audio
