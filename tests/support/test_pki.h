#pragma once
// A throwaway certificate authority for the TLS tests, made at test time with OpenSSL: a CA and
// the service certificates it issues, written as PEM files into a directory of the test's own.
// No key lives in the tree.

#include <filesystem>
#include <string>
#include <vector>

class cTestPki {
public:
    struct Issued {
        std::filesystem::path myCertificate;
        std::filesystem::path myKey;
    };

    // A new CA named theName, its certificate and key in theDirectory.
    cTestPki(const std::filesystem::path& theDirectory, const std::string& theName);
    ~cTestPki();
    cTestPki(const cTestPki&) = delete;
    cTestPki& operator=(const cTestPki&) = delete;

    // The CA's certificate: what a client that trusts this CA is given.
    const std::filesystem::path& GetCaFile() const { return myCaFile; }
    // A service certificate for theNames ("localhost", "127.0.0.1": names and addresses both go
    // into the subject's alternative names), signed by this CA, as theStem.pem and theStem.key.
    Issued Issue(const std::string& theStem, const std::vector<std::string>& theNames);

private:
    std::filesystem::path myDirectory;
    std::filesystem::path myCaFile;
    struct x509_st* myCa = nullptr;
    struct evp_pkey_st* myCaKey = nullptr;
    long mySerial = 1;
};
