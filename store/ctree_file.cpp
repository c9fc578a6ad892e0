/*
 * Opens, creates and closes the store's index files and turns failures of the index library into
 * raised errors. Callers go through zCtreeFile::Get, which looks in the index-file table first and
 * otherwise makes the object, adds it to the table and then opens or creates the file. Get adds
 * new files only while the flag set by StartIndexLibrary stands; StopIndexLibrary clears it.
 */
#include "store/ctree_file.h"

#include "store/file_manager.h"
#include "store/store_errors.h"
#include "store/store_file_spec.h"

#include <string>

namespace {

bool theLibraryStarted = false;

std::filesystem::path PathOf(uint8_t theFileNumber)
{
    return zFileSpec(theFileNumber, zFileSpec::IndexFile).ToPath();
}

} // namespace

bool StartIndexLibrary()
{
    theLibraryStarted = true;
    return true;
}

void StopIndexLibrary()
{
    if (!theLibraryStarted)
        return;
    // Cleared before the files are closed, so that a Get during CloseAll raises for a file missing
    // from the table instead of opening it anew.
    theLibraryStarted = false;
    zFileManager::GetIndexFiles().CloseAll();
}

bool IsIndexLibraryStarted() { return theLibraryStarted; }

zCtreeFile& zCtreeFile::Get(uint8_t theFileNumber)
{
    zFileManager& table = zFileManager::GetIndexFiles();
    if (auto* file = static_cast<zCtreeFile*>(table.Find(theFileNumber)))
        return *file;
    if (!theLibraryStarted)
        RaiseIndexFileError("the index library is not started");
    auto made = std::make_unique<zCtreeFile>(theFileNumber);
    zCtreeFile& file = *made;
    file.myLibraryFileNumber = table.Add(std::move(made));
    try {
        if (!file.Open())
            file.Create();
    } catch (...) {
        // A file that could be neither opened nor created leaves the table again; otherwise the
        // next Get would find it there and answer a file that is not open.
        table.Remove(file.myLibraryFileNumber);
        throw;
    }
    return file;
}

zCtreeFile::zCtreeFile(uint8_t theFileNumber) : zKestrinFile(theFileNumber) {}

zCtreeFile::~zCtreeFile() = default;

void zCtreeFile::Check(cIndexFile::Status theStatus, const char* theWhat) const
{
    if (theStatus != cIndexFile::Success)
        RaiseIndexFileError(std::string("index file ") + PathOf(GetFileNumber()).string() + ": " + theWhat +
                            " failed with status " + std::to_string(theStatus));
}

bool zCtreeFile::Open()
{
    const cIndexFile::Status status = myIndex.Open(PathOf(GetFileNumber()));
    if (status == cIndexFile::CannotOpen)
        return false;
    Check(status, "open");
    return true;
}

bool zCtreeFile::Create()
{
    Check(myIndex.Create(PathOf(GetFileNumber())), "create");
    return true;
}

bool zCtreeFile::Close()
{
    Check(myIndex.Close(), "close");
    return true;
}
