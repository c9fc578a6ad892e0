/*
 * Makes a certificate authority in memory and issues server certificates signed with it, written
 * as PEM files. The constructor creates and signs the CA; Issue builds a certificate on a new key,
 * adds its extensions, signs it with the CA key and returns the two paths. Extensions have to be
 * added before signing, because the signature covers them. The CA and its key belong to the
 * object, and mySerial counts on through all certificates.
 */
#include "tests/support/test_pki.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <cstdio>
#include <stdexcept>
#include <sys/stat.h>

namespace {

EVP_PKEY* NewKey()
{
    EVP_PKEY* key = EVP_EC_gen("P-256");
    if (!key)
        throw std::runtime_error("cannot make a test key");
    return key;
}

void AddExtension(X509* theCertificate, X509* theIssuer, int theNid, const std::string& theValue)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Issuer and subject are given so that "hash" and "keyid:always" can be worked out from them.
    // The public key has to be in the certificate by then.
    X509V3_set_ctx(&context, theIssuer, theCertificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, theNid, theValue.c_str());
    if (!extension || X509_add_ext(theCertificate, extension, -1) != 1)
        throw std::runtime_error("cannot add a certificate extension: " + theValue);
    // X509_add_ext stores a copy, so this one is still ours to free.
    X509_EXTENSION_free(extension);
}

// theIssuer null: self-signed.
X509* NewCertificate(EVP_PKEY* theKey, const std::string& theName, long theSerial, X509* theIssuer)
{
    X509* certificate = X509_new();
    // Versions count from zero: 2 means X.509 v3, the version that has extensions.
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), theSerial);
    // An hour in the past, so that a slightly different clock does not find the certificate not
    // yet valid. It ends after 7 days, 604800 seconds.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 7 * 24 * 3600);
    X509_set_pubkey(certificate, theKey);
    X509_NAME* subject = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(theName.c_str()), -1, -1, 0);
    X509_set_issuer_name(certificate, theIssuer ? X509_get_subject_name(theIssuer) : subject);
    return certificate;
}

void Sign(X509* theCertificate, EVP_PKEY* theKey)
{
    // X509_sign returns the size of the signature, 0 on failure.
    if (X509_sign(theCertificate, theKey, EVP_sha256()) <= 0)
        throw std::runtime_error("cannot sign a test certificate");
}

void WritePem(const std::filesystem::path& thePath, X509* theCertificate, EVP_PKEY* theKey)
{
    FILE* file = std::fopen(thePath.c_str(), "w");
    if (!file)
        throw std::runtime_error("cannot write " + thePath.string());
    // The mode is narrowed while the file is still empty, before the key is written.
    if (theKey)
        ::fchmod(fileno(file), 0600);
    const bool isWritten = theKey ? PEM_write_PrivateKey(file, theKey, nullptr, nullptr, 0, nullptr, nullptr) == 1
                                  : PEM_write_X509(file, theCertificate) == 1;
    std::fclose(file);
    if (!isWritten)
        throw std::runtime_error("cannot write " + thePath.string());
}

bool IsAddress(const std::string& theName)
{
    unsigned char address[16];
    // 16 bytes hold an IPv6 address, the larger of the two; only the verdict is used.
    return inet_pton(AF_INET, theName.c_str(), address) == 1 || inet_pton(AF_INET6, theName.c_str(), address) == 1;
}

}   // namespace

cTestPki::cTestPki(const std::filesystem::path& theDirectory, const std::string& theName) : myDirectory(theDirectory)
{
    std::filesystem::create_directories(myDirectory);
    myCaKey = NewKey();
    myCa = NewCertificate(myCaKey, theName, mySerial++, nullptr);
    AddExtension(myCa, myCa, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(myCa, myCa, NID_key_usage, "critical,keyCertSign,cRLSign");
    // The authority key identifier of each issued certificate is taken from this one, so the CA
    // needs it before Issue runs.
    AddExtension(myCa, myCa, NID_subject_key_identifier, "hash");
    Sign(myCa, myCaKey);
    myCaFile = myDirectory / (theName + "-ca.pem");
    // Only the certificate is written; the CA key stays in memory.
    WritePem(myCaFile, myCa, nullptr);
}

cTestPki::~cTestPki()
{
    X509_free(myCa);
    EVP_PKEY_free(myCaKey);
}

cTestPki::Issued cTestPki::Issue(const std::string& theStem, const std::vector<std::string>& theNames)
{
    EVP_PKEY* key = NewKey();
    X509* certificate = NewCertificate(key, theNames.empty() ? theStem : theNames.front(), mySerial++, myCa);
    AddExtension(certificate, myCa, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(certificate, myCa, NID_key_usage, "critical,digitalSignature");
    AddExtension(certificate, myCa, NID_ext_key_usage, "serverAuth");
    AddExtension(certificate, myCa, NID_authority_key_identifier, "keyid:always");
    std::string names;
    for (const std::string& name : theNames)
        names += (names.empty() ? "" : ",") + std::string(IsAddress(name) ? "IP:" : "DNS:") + name;
    if (!names.empty())
        AddExtension(certificate, myCa, NID_subject_alt_name, names);
    // Signed with the CA's key, not with the certificate's own.
    Sign(certificate, myCaKey);
    Issued issued{myDirectory / (theStem + ".pem"), myDirectory / (theStem + ".key")};
    WritePem(issued.myCertificate, certificate, nullptr);
    WritePem(issued.myKey, nullptr, key);
    X509_free(certificate);
    EVP_PKEY_free(key);
    return issued;
}
