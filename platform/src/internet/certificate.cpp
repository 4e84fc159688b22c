// The certificate check of the internet layer: OpenSSL's verdict on the
// peer's chain, with the errors the request's security flags ignore waved
// through, and the internet error of what remains.
#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include "internet/internet_internal.h"

namespace tessel::platform::internet {

namespace {

int OnVerify(int ok, X509_STORE_CTX* store)
{
    Request* r = DrivenRequest();
    if (ok || !r)
        return ok;
    int error = X509_STORE_CTX_get_error(store);
    DWORD flags = r->securityFlags;
    bool ignore = false;
    switch (error) {
    case X509_V_ERR_CERT_NOT_YET_VALID:
    case X509_V_ERR_CERT_HAS_EXPIRED:
        ignore = flags & SECURITY_FLAG_IGNORE_CERT_DATE_INVALID;
        break;
    case X509_V_ERR_HOSTNAME_MISMATCH:
        ignore = flags & SECURITY_FLAG_IGNORE_CERT_CN_INVALID;
        break;
    case X509_V_ERR_INVALID_PURPOSE:
        ignore = flags & SECURITY_FLAG_IGNORE_WRONG_USAGE;
        break;
    case X509_V_ERR_UNABLE_TO_GET_CRL:
    case X509_V_ERR_CRL_HAS_EXPIRED:
    case X509_V_ERR_CRL_NOT_YET_VALID:
        ignore = flags & SECURITY_FLAG_IGNORE_REVOCATION;
        break;
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        ignore = flags & SECURITY_FLAG_IGNORE_UNKNOWN_CA;
        break;
    default:
        break;
    }
    if (ignore) {
        X509_STORE_CTX_set_error(store, X509_V_OK);
        return 1;
    }
    if (!r->verifyError)
        r->verifyError = error;
    return 0;
}

}  // namespace

CURLcode OnSslContext(CURL*, void* context, void*)
{
    SSL_CTX_set_verify(static_cast<SSL_CTX*>(context), SSL_VERIFY_PEER, OnVerify);
    return CURLE_OK;
}

DWORD CertificateError(const Request& r)
{
    switch (r.verifyError) {
    case 0:
        return ERROR_INTERNET_SEC_CERT_CN_INVALID;  // only the host name check fails without a chain error
    case X509_V_ERR_CERT_NOT_YET_VALID:
    case X509_V_ERR_CERT_HAS_EXPIRED:
        return ERROR_INTERNET_SEC_CERT_DATE_INVALID;
    case X509_V_ERR_HOSTNAME_MISMATCH:
        return ERROR_INTERNET_SEC_CERT_CN_INVALID;
    case X509_V_ERR_CERT_REVOKED:
        return ERROR_INTERNET_SEC_CERT_REV_FAILED;
    case X509_V_ERR_UNABLE_TO_GET_CRL:
        return ERROR_INTERNET_SEC_CERT_NO_REV;
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        return ERROR_INTERNET_INVALID_CA;
    default:
        return ERROR_INTERNET_SEC_CERT_ERRORS;
    }
}

}  // namespace tessel::platform::internet
