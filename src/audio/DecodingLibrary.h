#pragma once

#include <QString>

#include <functional>

namespace quorvel::audio {

struct DecodingModuleFunctions;

// The decoding module (quorvel_decoding): the FFmpeg reader and converter with FFmpeg's hundred
// or so shared libraries, which the program does not link, so that its window and its --help
// come up without paying for them. Loaded once per process: on a background thread that the
// application starts once its window has been painted, or on the first thread that needs decoding
// before then. Only a caller that needs decoding while the load is under way waits for it.
class DecodingLibrary {
public:
    // Starts the load on a thread of its own and returns at once; `afterLoad` then runs on that
    // thread (the decoding warm-up). Only the first call starts anything. The thread is joined
    // when the process exits.
    static void loadInBackground(std::function<void()> afterLoad = {});
    // Waits for the background load and its `afterLoad` to finish. Called before the program takes
    // down what that work may still use (the application object, Qt's statics); a later call, or
    // one with no background load, returns at once.
    static void waitForBackgroundLoad();
    // The module's functions: loads the module on this thread if no load has started, or waits
    // for the one under way. Null when the module cannot be loaded; errorString() says why.
    static const DecodingModuleFunctions* ensureLoaded();
    static QString errorString();
    // The module file: where it is installed relative to the program when that file exists (an
    // installed program, wherever its prefix now is), otherwise the one in the build tree.
    static QString modulePath();
};

} // namespace quorvel::audio
