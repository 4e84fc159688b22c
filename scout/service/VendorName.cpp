/*
 * Holds one process-wide vendor name behind a mutex, and each read returns a copy taken under that
 * lock.
 */
#include "scout/service/VendorName.h"

#include <mutex>

namespace {

std::mutex g_lock;
CString g_vendor;

}  // namespace

CString GetVendorName()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_vendor;
}

void SetVendorName(const CString& vendor)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_vendor = vendor;
}
