#pragma once
// Where a password the user asked to keep is kept: the desktop's secret service (libsecret),
// under the program's own schema, one secret per member name. Without a secret service nothing
// is kept, and the caller asks for the password instead; nothing falls back to a file.
//
// Tests install a store of their own; the program uses the desktop's.

#include <optional>
#include <string>
#include <string_view>

class cSecretStore {
public:
    virtual ~cSecretStore() = default;

    // False when there is no secret service or it refused; then nothing is kept.
    virtual bool Store(std::string_view theAccount, std::string_view theSecret) = 0;
    // Nothing when no secret is kept for theAccount or there is no secret service.
    virtual std::optional<std::string> Lookup(std::string_view theAccount) = 0;
    virtual void Clear(std::string_view theAccount) = 0;
    // Whether there is a secret service to keep a password in.
    virtual bool IsAvailable() = 0;

    // The installed store, else the desktop's secret service.
    static cSecretStore& Get();
    // Installs theStore (not owned; null goes back to the desktop's) and answers the one before.
    static cSecretStore* Install(cSecretStore* theStore);
};

class cString;

// Overwrites a secret's bytes in a way the compiler keeps, then empties it.
void WipeSecret(std::string& theSecret);
void WipeSecret(cString& theSecret);
