// The TLS library (OpenSSL), which the internet layer reaches through libcurl
// and net-snmp directly, is started when the layer is loaded, before either
// of them starts it, and without its exit handler. A thread may still call
// into it while the process ends (one that a static object's end stops, after
// that handler would have run), and a thread whose own end comes after that
// handler would leave its state in the library behind: the handler deletes
// the key under which the library frees each thread's state as the thread
// ends. So the library stays as it is until the process has gone; what it
// keeps for a thread is freed when that thread ends.
#include <openssl/crypto.h>

namespace tessel::platform::internet {

namespace {

[[maybe_unused]] const bool g_tlsLibraryStarted = OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;

}  // namespace

}  // namespace tessel::platform::internet
