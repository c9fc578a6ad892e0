#pragma once
// The built-in designs come with the installation as a core store, the store a new store is
// restored from, so that a first open works off line. The core lies beside the program (installed:
// <prefix>/share/orvane/core for <prefix>/bin/orvane; in the build tree: bookdesigns/core) and is
// copied into the home's core directory, where the store looks for it, when the home has none.

#include <filesystem>

class zCoreStoreInstall {
public:
    // The installation's core store for the program file theProgram; empty when none holds files.
    static std::filesystem::path FindInstalledCore(const std::filesystem::path& theProgram);
    // Copies theSource's store files into <theHome>/core unless that already holds a store, and
    // into <theHome>/data when the home has no store yet. Each copy goes to a staging directory
    // first and takes its place whole, so a failed copy leaves nothing behind. Answers whether
    // the home has a core store afterwards.
    static bool InstallInto(const std::filesystem::path& theHome, const std::filesystem::path& theSource);
    // Both, for the running program and its home.
    static bool InstallForProgram(const std::filesystem::path& theHome);
    // Whether theDirectory holds any store file.
    static bool HoldsStore(const std::filesystem::path& theDirectory);
};
