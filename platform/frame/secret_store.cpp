/*
 * Keeps passwords in the desktop's secret service through libsecret, and wipes secrets from
 * memory. Each operation first checks for a session bus and gives up quietly without one, then
 * makes a blocking libsecret call and turns an error into a plain "no" or "nothing". Get answers
 * an installed store if there is one, otherwise a single desktop store built on first use.
 */
#include "platform/frame/secret_store.h"

#include "platform/core/string.h"

#include <libsecret/secret.h>
#include <sodium.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const SecretSchema* Schema()
{
    // The schema name and the "user" attribute are what a secret is found by, so storing, looking
    // up and clearing must agree on them; changing either would leave passwords already kept out
    // of reach. The null name ends the attribute list.
    static const SecretSchema theSchema = {
        "org.orvane.Password", SECRET_SCHEMA_NONE, {{"user", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &theSchema;
}

// A session bus to reach the secret service on. Without one, libsecret would try to start a bus
// of its own and wait for it; a desktop without a bus has no secret service anyway.
bool HasSessionBus()
{
    if (const char* theAddress = std::getenv("DBUS_SESSION_BUS_ADDRESS"); theAddress && *theAddress)
        return true;
    const char* theRuntime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code theError;
    // The overload with an error code reports a failed check as false instead of throwing.
    return theRuntime && *theRuntime && std::filesystem::exists(std::filesystem::path(theRuntime) / "bus", theError);
}

class cDesktopSecretStore : public cSecretStore {
public:
    bool Store(std::string_view theAccount, std::string_view theSecret) override
    {
        if (!HasSessionBus())
            return false;
        const std::string theName(theAccount);
        // libsecret needs zero-terminated text, which a string view does not promise, hence this
        // copy; it holds the password and is wiped right after the call.
        std::string theText(theSecret);
        GError* theError = nullptr;
        // Storing again for the same user replaces the earlier secret. The call blocks until the
        // service replies, which can include the user unlocking the keyring.
        const gboolean isStored = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, "Orvane password",
                                                             theText.c_str(), nullptr, &theError, "user",
                                                             theName.c_str(), nullptr);
        WipeSecret(theText);
        if (theError)
            g_error_free(theError);
        return isStored != 0;
    }

    std::optional<std::string> Lookup(std::string_view theAccount) override
    {
        if (!HasSessionBus())
            return std::nullopt;
        const std::string theName(theAccount);
        GError* theError = nullptr;
        gchar* theText = secret_password_lookup_sync(Schema(), nullptr, &theError, "user", theName.c_str(), nullptr);
        if (theError)
            g_error_free(theError);
        // Null covers both a failed call and a user without a secret; the caller cannot tell them
        // apart here.
        if (!theText)
            return std::nullopt;
        std::string theSecret(theText);
        // Memory from a password lookup goes back through libsecret's own free function, which
        // also clears it. The returned string is an ordinary copy, left for the caller to wipe.
        secret_password_free(theText);
        return theSecret;
    }

    bool IsAvailable() override
    {
        if (!HasSessionBus())
            return false;
        // A search that finds nothing is no error; one that cannot reach a secret service is.
        GError* theError = nullptr;
        gchar* theText = secret_password_lookup_sync(Schema(), nullptr, &theError, "user", "", nullptr);
        if (theText)
            secret_password_free(theText);
        // Must be read before the error is freed; whether a secret was found does not matter.
        const bool isReached = theError == nullptr;
        if (theError)
            g_error_free(theError);
        return isReached;
    }

    void Clear(std::string_view theAccount) override
    {
        if (!HasSessionBus())
            return;
        const std::string theName(theAccount);
        GError* theError = nullptr;
        secret_password_clear_sync(Schema(), nullptr, &theError, "user", theName.c_str(), nullptr);
        if (theError)
            g_error_free(theError);
    }
};

// Answers a reference to the pointer, so that Install can assign through it.
cSecretStore*& Installed()
{
    static cSecretStore* theStore = nullptr;
    return theStore;
}

}   // namespace

cSecretStore& cSecretStore::Get()
{
    static cDesktopSecretStore theDesktop;
    return Installed() ? *Installed() : theDesktop;
}

cSecretStore* cSecretStore::Install(cSecretStore* theStore)
{
    cSecretStore* theBefore = Installed();
    Installed() = theStore;
    return theBefore;
}

void WipeSecret(std::string& theSecret)
{
    // The overwrite has to come before the clear, which sets the size to zero and would leave
    // nothing to wipe.
    if (!theSecret.empty())
        sodium_memzero(theSecret.data(), theSecret.size());
    theSecret.clear();
}

void WipeSecret(cString& theSecret)
{
    if (theSecret.GetLength() != 0)
        sodium_memzero(theSecret.GetBuffer(), theSecret.GetLength());
    theSecret.Clear();
}
