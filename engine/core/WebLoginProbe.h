// The web-login probes: one POST of the printer's upload page
// "/FileDownload.cgi", without or with Basic credentials, to learn whether
// the page asks for a login and whether credentials are taken.
#pragma once

#include "win/cstring.h"

// The redirects a probe follows before it gives up without an answer.
constexpr int kMaxWebLoginRedirects = 5;

// The HTTP status the page answers at host (port 443 over TLS when secure,
// else port 80), following 302 answers to the same host (TLS when the
// Location's scheme is https); 0 when no answer could be had: the
// connection, the send (after one retry that ignores certificate problems),
// the status or a redirect's Location failed, or more than
// kMaxWebLoginRedirects redirects came. With user and password the request
// carries their Basic authorization.
int ProbeUploadPage(const CString& host, const CString* user, const CString* password, bool secure);
