#pragma once

#include "DemoShowRecipe.h"
#include "Expected.h"

#include <QString>

namespace quorvel {

// Writes a demo show: synthesizes the recipe's sounds with ffmpeg and espeak-ng in a temporary
// folder (removed afterwards, also on failure) and builds the package through the project
// store's own operations, so the result is a package like any the application saves.
class DemoShowBuilder {
public:
    struct Failure {
        QString message;
    };

    explicit DemoShowBuilder(DemoShowRecipe recipe);

    // Writes "<folder>/<project name>.qvp" (creating the folder when needed) and returns its
    // absolute path. Fails when the package already exists (it is left untouched), when ffmpeg or
    // espeak-ng is missing or fails, or when the store cannot write the package; a failed build
    // leaves no package behind.
    Expected<QString, Failure> build(const QString& folder) const;

private:
    // Synthesizes the sounds and writes the package into its existing folder.
    Expected<QString, Failure> makeInFolder(const QString& package) const;
    Expected<QString, Failure> writePackage(const QString& package, const QString& soundFolder,
                                            const QString& supportFolder) const;

    DemoShowRecipe m_recipe;
};

} // namespace quorvel
