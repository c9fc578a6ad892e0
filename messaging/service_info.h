#pragma once
// zServiceInfo: the table of mail services, the network's own and the gateways to outside mail,
// read from the program's string lists (names, address prefixes, the service of each prefix, the
// separators) as each is first needed. Made on the stack for one task and dropped after it.

#include "platform/core/dyn_string.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

class zServiceInfo {
public:
    static constexpr int16_t kNetwork = 1;
    static constexpr int16_t kInternet = 2;
    static constexpr int16_t kNoService = 0;
    static constexpr int16_t kRemoved = -1;
    static constexpr int16_t kUnresolved = -2;

    // theLoadAll reads every list at once; otherwise each list loads when first needed.
    explicit zServiceInfo(bool theLoadAll = false);
    virtual ~zServiceInfo() = default;

    using Texts = std::vector<cDynString>;
    using Codes = std::vector<int16_t>;

    virtual void GetServiceNames(Texts& theNames);
    virtual void GetServiceNamesAndCodes(Codes& theCodes, Texts& theNames);
    virtual void GetCodeTexts(Texts& theTexts);
    virtual void GetCodeTextsAndCodes(Codes& theCodes, Texts& theTexts);
    virtual void GetCodeTextsAndNames(Texts& theTexts, Texts& theNames);
    // One prefix and one name per outside service: the first prefix of each.
    virtual void GetGatewayChoices(Texts& theTexts, Texts& theNames);
    virtual cDynString GetPrefixSeparator();
    virtual bool HasInternetSeparator(std::string_view theText);
    // 0 when no name or prefix matches; letter case is ignored.
    virtual int16_t LookupServiceByName(std::string_view theName);
    virtual int16_t LookupServiceByCodeText(std::string_view theText);
    // theOutput untouched for a code without a name or prefix.
    virtual void GetServiceName(int16_t theCode, cDynString& theOutput);
    virtual void GetCodeText(int16_t theCode, cDynString& theOutput);

    static int16_t GetNetworkService() { return kNetwork; }
    static int16_t GetInternetService() { return kInternet; }
    static int16_t GetUnresolvedService() { return kUnresolved; }
    static int16_t GetNoService() { return kNoService; }
    static int16_t GetRemovedService() { return kRemoved; }
    static bool IsNetworkService(int16_t theCode) { return theCode == kNetwork; }
    static bool IsUnresolvedService(int16_t theCode) { return theCode == kUnresolved; }
    static bool IsNoService(int16_t theCode) { return theCode == kNoService; }
    static bool IsRemovedService(int16_t theCode) { return theCode == kRemoved; }
    static bool IsKnownService(int16_t theCode);

private:
    enum List : uint8_t { kNames, kCodeTexts, kCodeTextNames, kSeparators, kListCount };
    const Texts& Get(List theList);

    std::array<std::optional<Texts>, kListCount> myLists;
};
