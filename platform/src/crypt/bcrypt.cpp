/*
 * Fills a buffer from the kernel's random source. Only a null algorithm handle with the
 * system-preferred flag is accepted, and it loops until every byte is filled.
 */
#include "win/bcrypt.h"

#include <sys/random.h>

#include <cerrno>

NTSTATUS BCryptGenRandom(BCRYPT_ALG_HANDLE algorithm, PUCHAR buffer, ULONG count, ULONG flags)
{
    if (algorithm != nullptr)
        return STATUS_INVALID_HANDLE;
    if (flags != BCRYPT_USE_SYSTEM_PREFERRED_RNG || (buffer == nullptr && count != 0))
        return STATUS_INVALID_PARAMETER;
    while (count > 0) {
        // getrandom may return fewer bytes than asked for, so the loop advances and asks again for
        // the rest.
        ssize_t got = getrandom(buffer, count, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return STATUS_UNSUCCESSFUL;
        }
        buffer += got;
        count -= static_cast<ULONG>(got);
    }
    return STATUS_SUCCESS;
}
