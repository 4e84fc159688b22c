// Self-signed certificates for the simulator's HTTPS face and for tests.
#include <arpa/inet.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

#include "sim/web/WebServer.h"

namespace tessel::sim {

namespace {

// BIO_get_mem_data points data at the memory BIO's contents without copying them; a length of zero
// or less gives an empty string.
std::string ReadBio(BIO* bio)
{
    char* data = nullptr;
    long length = BIO_get_mem_data(bio, &data);
    return std::string(data, length > 0 ? static_cast<size_t>(length) : 0);
}

}  // namespace

bool MakeSelfSignedCertificate(const std::string& host, std::string* certificatePem, std::string* privateKeyPem,
                               int daysValid, std::string* error)
{
    // Stores the reason only when error is non-null, so each failing step can simply return
    // fail(...).
    auto fail = [&](const char* what) {
        if (error)
            *error = what;
        return false;
    };
    // The deleters free the key and the certificate on every return path, including each fail()
    // return.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
    if (!key || !cert)
        return fail("no key or certificate object");
    // Version value 2 marks an X.509 v3 certificate, which is the version that carries extensions
    // such as subjectAltName.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    long day = 24L * 60 * 60;
    // With daysValid -3, notBefore is 6 days ago and notAfter 3 days ago, so the certificate has
    // already expired; otherwise it is valid from one day ago until daysValid days from now.
    if (daysValid < 0) {
        X509_gmtime_adj(X509_getm_notBefore(cert.get()), 2 * daysValid * day);
        X509_gmtime_adj(X509_getm_notAfter(cert.get()), daysValid * day);
    } else {
        X509_gmtime_adj(X509_getm_notBefore(cert.get()), -day);
        X509_gmtime_adj(X509_getm_notAfter(cert.get()), daysValid * day);
    }
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(host.c_str()), -1, -1,
                               0);
    // Issuer equal to subject, together with signing by the certificate's own key, makes it
    // self-signed.
    X509_set_issuer_name(cert.get(), name);
    unsigned char probe[16];
    bool isAddress = inet_pton(AF_INET, host.c_str(), probe) == 1 || inet_pton(AF_INET6, host.c_str(), probe) == 1;
    std::string san = (isAddress ? "IP:" : "DNS:") + host;
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, cert.get(), cert.get(), nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, san.c_str());
    if (!extension)
        return fail("no subjectAltName extension");
    X509_add_ext(cert.get(), extension, -1);
    // X509_add_ext stores its own copy, so the local extension is freed here.
    X509_EXTENSION_free(extension);
    if (!X509_sign(cert.get(), key.get(), EVP_sha256()))
        return fail("signing failed");
    std::unique_ptr<BIO, decltype(&BIO_free)> certBio(BIO_new(BIO_s_mem()), BIO_free);
    std::unique_ptr<BIO, decltype(&BIO_free)> keyBio(BIO_new(BIO_s_mem()), BIO_free);
    if (!certBio || !keyBio || !PEM_write_bio_X509(certBio.get(), cert.get()) ||
        !PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr))
        return fail("PEM output failed");
    *certificatePem = ReadBio(certBio.get());
    *privateKeyPem = ReadBio(keyBio.get());
    return true;
}

}  // namespace tessel::sim
