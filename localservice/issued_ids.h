#pragma once
// The ids the service handed out for objects made on a client (answers to 2050), with the member
// each went to and the class it was asked for: an upload under such an id is taken only from that
// member. They live in issued.txt in the root, one a line: catalog, object number, class id, then
// the member (whose name may hold blanks) to the line's end. Each is appended and synced before
// its answer goes, so a restarted service still knows every id a client holds.

#include "items/oid.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

class lsIssuedIds {
public:
    // The file is read whole; past this it is taken as damaged rather than read without end.
    static constexpr size_t kMaxFileBytes = 64 << 20;

    // Reads theRoot/issued.txt (absent: none issued yet). Throws std::runtime_error naming the
    // file and line when it is damaged; only a last line cut short by a crash is dropped, since
    // its id was never answered.
    static lsIssuedIds Load(const std::filesystem::path& theRoot);

    // Records theID as issued to theMember for theClassID, durably; false when it could not be
    // written (the id must then not go out).
    bool Record(const zOID& theID, const std::string& theMember, uint16_t theClassID);
    bool IsIssuedTo(const zOID& theID, const std::string& theMember) const;
    std::optional<uint16_t> GetClass(const zOID& theID) const;
    size_t GetCount() const { return myIssued.size(); }

private:
    struct Issued {
        std::string myMember;
        uint16_t myClassID = 0;
    };
    static uint64_t KeyOf(const zOID& theID) { return (uint64_t(theID.GetSecondHalf()) << 32) | theID.GetFirstHalf(); }

    std::filesystem::path myFile;
    std::map<uint64_t, Issued> myIssued;
};
