// The internet client of the maker's ZEL web service: a GET of a text, the
// multipart upload of a printer's diagnosis and a POST of an XML text. The
// reads of one reply are bounded as a whole (BodyReadLimit), so a service
// that trickles its reply cannot hold a request for ever.
#pragma once

#include "win/cstring.h"
#include "win/types.h"
#include "win/wininet.h"

class ServiceClient {
public:
    // The reply of a GET of host:80/path as text; true when the request was sent.
    bool GetText(const CString& host, const CString& path, CString* text);
    // POSTs the ZEL document and the host information as a multipart form
    // (UTF-8), after writing the request's dump to dumpFile; the reply
    // replaces replyFile. True when the reply was written.
    bool UploadDiagnosis(const CString& host, const CString& path, INTERNET_PORT port, const CString& zelText,
                         const CString& hostInfoText, const CString& replyFile, const CString& dumpFile);
    // POSTs the narrow XML text as text/xml; the reply goes to the reply file
    // of SetReplyFileName(name). True when the reply was written.
    bool PostXml(const CString& host, const CString& path, INTERNET_PORT port, const CString& name, const char* xml);
    // The reply file: the temporary folder, the name and "_Diagnosis.XML".
    void SetReplyFileName(const CString& name);
    const CString& ReplyFileName() const { return m_replyFile; }

    // The upload's body as it is sent (before its UTF-8 conversion).
    static CString DiagnosisBody(const CString& zelText, const CString& hostInfoText);

private:
    CString m_replyFile;
};
