#pragma once
// A file spec: a path in the system's text with a flag word. The text is Windows-1252
// bytes kept as written, '\' included (stored and sent as they are); '/' and '\' both separate.
// It reaches the file system through ToPath, which takes either separator as '/', finds every part
// of the path without regard to case and writes the parts that do not exist yet in lower case. A subclass can answer the property queries (date and time, pod
// part, value, text) from fields of its own; a plain spec asks the file system.

#include "platform/core/dyn_string.h"

#include <cstdint>
#include <filesystem>
#include <string_view>

class cFileSpec : public cObject {
    OV_CLASS(cFileSpec, cObject)

    // The flag word: the class library's attribute bits, and two marks of attached-files lists.
    enum Flag : uint32_t {
        ReadOnly = 0x0001,
        Hidden = 0x0002,
        System = 0x0004,
        DirectoryMark = 0x0008,   // the entry stands for a whole directory
        Directory = 0x0010,
        Archive = 0x0020,
        MemberMark = 0x0040,      // a file of the directory entry before it in the list
        VolumeLabel = 0x4000,
    };

    cFileSpec() = default;
    explicit cFileSpec(std::string_view thePath, uint32_t theFlags = 0);
    cFileSpec(const cFileSpec&) = default;
    cFileSpec& operator=(const cFileSpec&) = default;
    ~cFileSpec() override = default;

    // A spec of a file-system path (UTF-8, as std::filesystem gives it).
    static cFileSpec FromPath(const std::filesystem::path& thePath, uint32_t theFlags = 0);
    // theDirectory and theName joined with one separator.
    static cFileSpec Combine(std::string_view theDirectory, std::string_view theName);

    // Sets the path and clears the flag word.
    void SetFromString(std::string_view thePath);
    // Sets the path and the flag word. Never calls SetFlags, so a subclass's SetFlags may use it.
    void SetFromStringWithFlags(std::string_view thePath, uint32_t theFlags);
    uint32_t GetFlags() const { return myFlags; }
    virtual void SetFlags(uint32_t theFlags) { myFlags = theFlags; }

    // The pieces of the path. There are no drives: GetDrive answers an empty text.
    const cDynString& GetFullPath() const { return myPath; }
    cDynString GetDrive() const { return {}; }
    cDynString GetDirectory() const;     // up to and with the last separator: "/home/u/data/"
    cDynString GetNameString() const;    // after the last separator: "U13b4.POD"
    cDynString GetExtension() const;     // from the name's last dot on: ".POD"; empty without
    bool IsEmpty() const { return myPath.IsEmpty(); }
    void SetName(std::string_view theName);             // keeps the directory
    void SetDirectory(std::string_view theDirectory);   // keeps the name

    // The path the file system uses: a relative text is taken from the program's current
    // directory (cFileSystem::GetCurrentDirectory), and the parts are found without regard to case.
    std::filesystem::path ToPath() const;
    // Marks the spec as naming one of the program's own files (a pod file, a part-written
    // download), which it writes in lower case: a name missing as spelled is then taken in lower
    // case without a search of its directory for other spellings. Setting the path clears it.
    void MarkOwnFile() { myIsOwnFile = true; }
    bool IsOwnFile() const { return myIsOwnFile; }
    bool Exists() const;
    virtual bool IsDirectory() const;

    // Property queries. A plain spec answers the file's write date and time (DOS packed,
    // date in the high 16 bits; 0 when there is no such file), pod part 0, value 0 and an empty
    // text, and keeps none of them: its setters change nothing.
    virtual uint32_t GetDateTime() const;
    virtual void SetDateTime(uint32_t) {}
    virtual uint16_t GetDate() const { return static_cast<uint16_t>(GetDateTime() >> 16); }
    virtual void SetDate(uint16_t theDate) { SetDateTime((uint32_t(theDate) << 16) | GetTime()); }
    virtual uint16_t GetTime() const { return static_cast<uint16_t>(GetDateTime() & 0xFFFF); }
    virtual void SetTime(uint16_t theTime) { SetDateTime((GetDateTime() & 0xFFFF0000u) | theTime); }
    virtual uint16_t GetPodPart() const { return 0; }
    virtual void SetPodPart(uint16_t) {}
    virtual uint32_t GetValue() const { return 0; }
    virtual void SetValue(uint32_t) {}
    virtual cDynString GetText() const { return {}; }
    virtual void SetText(std::string_view) {}

    // Two specs are equal when their paths are, without regard to case or to which separator.
    bool IsEqual(const cObject& theOther) const override;
    int Compare(const cObject& theOther) const override;
    uint32_t Hash() const override;

private:
    int32_t NameStart() const;   // index after the last separator

    cDynString myPath;
    uint32_t myFlags = 0;
    bool myIsOwnFile = false;
};
