/*
 * Runs the simulated printer's web server on libmicrohttpd, with one thread per connection. The
 * daemon calls OnRequest several times per request, and Impl::Handle keeps a RequestState in the
 * per-connection context from the first call until OnCompleted deletes it. On the upload path,
 * body pieces pass through a post processor to CollectPart and Impl::Part, which split them into
 * form parts and stream file parts into sinks made by the onUploadFile factory. When the body has
 * ended, Handle picks the scripted answer, records the request and any upload, and queues the
 * response. Tables and call-backs shared with the test thread sit behind Impl::lock, and
 * call-backs are copied out under it and called without it.
 */
#include "sim/web/WebServer.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>

namespace tessel::sim {

// For example, Redirect(302, "/index.html") answers 302 with that Location and a short HTML body.
WebAnswer WebAnswer::Redirect(int status, const std::string& location)
{
    WebAnswer answer;
    answer.status = status;
    answer.headers.emplace_back("Location", location);
    answer.body = "<html><body>Moved</body></html>";
    return answer;
}

namespace {

// State of one request while it is being received.
struct RequestState {
    // Lets CollectPart, which receives only this state, reach Impl::Part.
    WebServer::Impl* server = nullptr;
    WebRequestRecord record;
    // True only for authorized POSTs to uploadPath; Finish resets it, so an upload is finished and
    // recorded once.
    bool isUpload = false;
    bool authorized = true;
    MHD_PostProcessor* post = nullptr;
    WebUpload upload;
    std::unique_ptr<WebUploadSink> sink;  // of the current file part
    uint64_t partBytes = 0;               // of the current part
    // Runs from OnCompleted whenever a request ends without Finish having cleaned up, for example
    // when the client disconnects mid-body; an open sink then gets End(false).
    ~RequestState()
    {
        if (post)
            MHD_destroy_post_processor(post);
        if (sink)
            sink->End(false);
    }
};

// A null key or value becomes an empty string, and headers keep the order in which the daemon
// lists them.
enum MHD_Result CollectHeader(void* cls, enum MHD_ValueKind, const char* key, const char* value)
{
    static_cast<HttpHeaders*>(cls)->emplace_back(key ? key : "", value ? value : "");
    return MHD_YES;
}

// Arguments a=1, then flag with no value, then b=2 build "a=1&flag&b=2".
enum MHD_Result CollectArgument(void* cls, enum MHD_ValueKind, const char* key, const char* value)
{
    std::string& query = *static_cast<std::string*>(cls);
    if (!query.empty())
        query += '&';
    query += key ? key : "";
    if (value) {
        query += '=';
        query += value;
    }
    return MHD_YES;
}

// Only declared here, because its body calls Impl::Part and so needs Impl's full definition.
enum MHD_Result CollectPart(void* cls, enum MHD_ValueKind, const char* key, const char* filename,
                            const char* contentType, const char*, const char* data, uint64_t offset, size_t size);

}  // namespace

struct WebServer::Impl {
    WebServerOptions options;
    MHD_Daemon* daemon = nullptr;
    uint16_t port = 0;

    // mutable so that the const getters can lock it.
    mutable std::mutex lock;
    std::map<std::string, WebAnswer> answers;
    WebAnswer uploadAnswer;
    std::vector<WebRequestRecord> requests;
    std::vector<WebUpload> uploads;
    std::function<void(const WebUpload&)> onUpload;
    std::function<std::unique_ptr<WebUploadSink>(const std::string&)> onUploadFile;
    std::function<bool()> available;

    bool Available()
    {
        // The check is copied under the lock and called outside it, so a slow check, or one that
        // calls SetAvailability, does not run while the lock is held; an empty function means the
        // server is available.
        std::function<bool()> check;
        {
            std::lock_guard<std::mutex> guard(lock);
            check = available;
        }
        return !check || check();
    }

    // The post processor hands a part over in pieces, sometimes beginning with
    // an empty piece at offset 0; a piece continues the last part when it
    // starts where that part ends.
    void Part(RequestState& state, const std::string& name, const std::string& file, const char* contentType,
              const char* data, uint64_t offset, size_t size)
    {
        auto& parts = state.upload.parts;
        // For example, pieces (offset 0, size 0), (0, 100) and (100, 50) with the same name and
        // file make one 150-byte part, while a piece of another name or file, or one whose offset
        // is not partBytes, starts a new part.
        bool continues = !parts.empty() && parts.back().name == name && parts.back().fileName == file &&
                         offset == state.partBytes && (offset > 0 || size == 0 || state.partBytes == 0);
        if (!continues) {
            if (state.sink) {
                // The previous file part has ended normally, so its sink gets End(true) before the
                // next part starts.
                state.sink->End(true);
                state.sink.reset();
            }
            WebFormPart part;
            part.name = name;
            part.fileName = file;
            part.contentType = contentType ? contentType : "";
            parts.push_back(std::move(part));
            state.partBytes = 0;
            std::function<std::unique_ptr<WebUploadSink>(const std::string&)> factory;
            {
                std::lock_guard<std::mutex> guard(lock);
                factory = onUploadFile;
            }
            // Only file parts, those with a non-empty file name, are offered to the factory, and a
            // null result streams nothing.
            if (!file.empty() && factory)
                state.sink = factory(file);
        }
        // partBytes grows even when keepUploads is off, because continuation is detected from it,
        // not from the stored data.
        state.partBytes += size;
        if (options.keepUploads)
            parts.back().data.append(data, size);
        // Empty pieces are not passed on to the sink.
        if (state.sink && size)
            state.sink->Data(data, size);
    }

    bool Authorized(MHD_Connection* connection) const
    {
        // An empty userName turns authorization off for every path.
        if (options.userName.empty())
            return true;
        char* password = nullptr;
        char* user = MHD_basic_auth_get_username_password(connection, &password);
        bool ok = user && password && options.userName == user && options.password == password;
        MHD_free(user);
        MHD_free(password);
        return ok;
    }

    static enum MHD_Result Queue(MHD_Connection* connection, const WebAnswer& answer)
    {
        MHD_Response* response = MHD_create_response_from_buffer(
            answer.body.size(), const_cast<char*>(answer.body.data()), MHD_RESPMEM_MUST_COPY);
        if (!response)
            return MHD_NO;
        for (const auto& [name, value] : answer.headers)
            MHD_add_response_header(response, name.c_str(), value.c_str());
        enum MHD_Result result = MHD_queue_response(connection, static_cast<unsigned>(answer.status), response);
        // This drops only this function's reference; the queued response stays with the connection
        // until it is sent.
        MHD_destroy_response(response);
        return result;
    }

    enum MHD_Result Handle(MHD_Connection* connection, const char* url, const char* method, const char* data,
                           size_t* size, void** context)
    {
        auto* state = static_cast<RequestState*>(*context);
        // A null context marks the first call of a request: headers are parsed, but no body has
        // been handed over yet.
        if (!state) {
            if (!Available())
                return MHD_NO;  // the printer is down: the connection closes
            state = new RequestState;
            state->server = this;
            *context = state;
            state->record.method = method;
            state->record.path = url;
            MHD_get_connection_values(connection, MHD_HEADER_KIND, CollectHeader, &state->record.headers);
            MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, CollectArgument, &state->record.query);
            state->authorized = Authorized(connection);
            // An unauthorized POST to the upload path is not treated as an upload, so its body is
            // kept like any other body and it is answered with 401.
            state->isUpload = state->authorized && strcmp(method, "POST") == 0 && options.uploadPath == url;
            if (state->isUpload) {
                const char* type = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Content-Type");
                state->upload.contentType = type ? type : "";
                // The post processor is null for a body that is not a form encoding it supports;
                // then no parts are collected and only the raw body is kept.
                state->post = MHD_create_post_processor(connection, 64 * 1024, CollectPart, state);
            }
            return MHD_YES;
        }
        // A non-zero *size is body data; setting it to 0 below tells the daemon the data was
        // consumed, and the call after the last piece arrives with *size 0.
        if (*size) {
            state->record.bodyBytes += *size;
            const bool keep = options.keepUploads || !state->isUpload;
            // The stored body stops at 1 MB: with 1,048,000 bytes stored, a 4096-byte piece adds
            // only 576 more, while bodyBytes still counts all 4096.
            if (keep && state->record.body.size() < (1u << 20))
                state->record.body.append(data, std::min<size_t>(*size, (1u << 20) - state->record.body.size()));
            if (state->isUpload) {
                if (options.keepUploads)
                    state->upload.body.append(data, *size);
                if (state->post)
                    MHD_post_process(state->post, data, *size);
                // With dropUploadAfter 1000 and 600-byte pieces, the second piece brings bodyBytes
                // to 1200, so the upload is recorded as incomplete and the connection is closed.
                if (options.dropUploadAfter && state->record.bodyBytes >= options.dropUploadAfter) {
                    Finish(*state, false);
                    return MHD_NO;  // closes the connection mid-body
                }
            }
            *size = 0;
            return MHD_YES;
        }
        if (!state->authorized) {
            // The body has already been consumed by the calls above, so the 401 with realm
            // "Printer" goes out only after the whole request has arrived.
            Record(*state);
            WebAnswer denied;
            denied.status = 401;
            denied.body = "<html><body>401 Unauthorized</body></html>";
            MHD_Response* response =
                MHD_create_response_from_buffer(denied.body.size(), denied.body.data(), MHD_RESPMEM_MUST_COPY);
            enum MHD_Result result = MHD_queue_basic_auth_fail_response(connection, "Printer", response);
            MHD_destroy_response(response);
            return result;
        }
        WebAnswer answer;
        {
            std::lock_guard<std::mutex> guard(lock);
            auto it = answers.find(state->record.path);
            // A scripted answer for the upload path wins over uploadAnswer, and any other path
            // without an answer gets 404.
            if (state->isUpload)
                answer = it != answers.end() ? it->second : uploadAnswer;
            else if (it != answers.end())
                answer = it->second;
            else
                answer = WebAnswer{404, {{"Content-Type", "text/html"}}, "<html><body>404 Not Found</body></html>"};
        }
        // Finish records both the request and the upload, so each request enters requests exactly
        // once on either branch.
        if (state->isUpload)
            Finish(*state, true);
        else
            Record(*state);
        return Queue(connection, answer);
    }

    void Record(RequestState& state)
    {
        std::lock_guard<std::mutex> guard(lock);
        requests.push_back(state.record);
    }

    void Finish(RequestState& state, bool complete)
    {
        // The post processor is destroyed before the sink ends, so the flushed last bytes still
        // reach the sink.
        if (state.post) {
            MHD_destroy_post_processor(state.post);  // flushes the last part
            state.post = nullptr;
        }
        if (state.sink) {
            state.sink->End(complete);
            state.sink.reset();
        }
        state.upload.complete = complete;
        std::function<void(const WebUpload&)> handler;
        {
            std::lock_guard<std::mutex> guard(lock);
            requests.push_back(state.record);
            uploads.push_back(state.upload);
            handler = onUpload;
        }
        // Only complete uploads reach the handler, and it runs outside the lock on the daemon's
        // thread.
        if (handler && complete)
            handler(state.upload);
        state.isUpload = false;
    }
};

namespace {

enum MHD_Result CollectPart(void* cls, enum MHD_ValueKind, const char* key, const char* filename,
                            const char* contentType, const char*, const char* data, uint64_t offset, size_t size)
{
    auto* state = static_cast<RequestState*>(cls);
    state->server->Part(*state, key ? key : "", filename ? filename : "", contentType, data, offset, size);
    return MHD_YES;
}

enum MHD_Result OnRequest(void* cls, MHD_Connection* connection, const char* url, const char* method, const char*,
                          const char* data, size_t* size, void** context)
{
    // cls is the Impl that Start passed to MHD_start_daemon.
    return static_cast<WebServer::Impl*>(cls)->Handle(connection, url, method, data, size, context);
}

void OnCompleted(void*, MHD_Connection*, void** context, enum MHD_RequestTerminationCode)
{
    // Runs once per request however it ended; deleting the state lets its destructor release
    // anything Finish did not.
    delete static_cast<RequestState*>(*context);
    *context = nullptr;
}

}  // namespace

WebServer::WebServer(WebServerOptions options) : impl_(std::make_unique<Impl>())
{
    impl_->options = std::move(options);
    impl_->uploadAnswer = WebAnswer{200, {{"Content-Type", "text/html"}}, "<html><body>Upload OK</body></html>"};
}

WebServer::~WebServer()
{
    Stop();
}

bool WebServer::Start(std::string* error)
{
    // Calling Start while the daemon runs does nothing and reports success.
    if (impl_->daemon)
        return true;
    const WebServerOptions& o = impl_->options;
    sockaddr_in v4{};
    sockaddr_in6 v6{};
    const sockaddr* address;
    // Each connection gets its own daemon thread, so Handle can run on several threads at once,
    // which is why shared state goes through lock.
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_THREAD_PER_CONNECTION;
    if (o.ipv6) {
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(o.port);
        // anyAddress binds every address of the family, otherwise only loopback.
        v6.sin6_addr = o.anyAddress ? in6addr_any : in6addr_loopback;
        address = reinterpret_cast<const sockaddr*>(&v6);
        flags |= MHD_USE_IPv6;
    } else {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(o.port);
        v4.sin_addr.s_addr = htonl(o.anyAddress ? INADDR_ANY : INADDR_LOOPBACK);
        address = reinterpret_cast<const sockaddr*>(&v4);
    }
    bool tls = !o.certificatePem.empty() && !o.privateKeyPem.empty();
    if (tls)
        flags |= MHD_USE_TLS;
    if (tls) {
        // The key and certificate PEM are read from the strings in options, which impl_ owns for
        // as long as the daemon runs.
        impl_->daemon =
            MHD_start_daemon(flags, o.port, nullptr, nullptr, OnRequest, impl_.get(), MHD_OPTION_SOCK_ADDR, address,
                             MHD_OPTION_NOTIFY_COMPLETED, OnCompleted, nullptr, MHD_OPTION_CONNECTION_TIMEOUT, 30u,
                             MHD_OPTION_HTTPS_MEM_KEY, o.privateKeyPem.c_str(), MHD_OPTION_HTTPS_MEM_CERT,
                             o.certificatePem.c_str(), MHD_OPTION_END);
    } else {
        impl_->daemon = MHD_start_daemon(flags, o.port, nullptr, nullptr, OnRequest, impl_.get(), MHD_OPTION_SOCK_ADDR,
                                         address, MHD_OPTION_NOTIFY_COMPLETED, OnCompleted, nullptr,
                                         MHD_OPTION_CONNECTION_TIMEOUT, 30u, MHD_OPTION_END);
    }
    if (!impl_->daemon) {
        if (error)
            *error = "the web server could not start (port in use or bad certificate)";
        return false;
    }
    // With port 0 the system picks the port, and BIND_PORT reads the real one; if that query gives
    // nothing, the configured port is kept.
    const MHD_DaemonInfo* info = MHD_get_daemon_info(impl_->daemon, MHD_DAEMON_INFO_BIND_PORT);
    impl_->port = info ? info->port : o.port;
    return true;
}

void WebServer::Stop()
{
    if (impl_->daemon) {
        // Once daemon is null, a second Stop, such as the one from the destructor, does nothing.
        MHD_stop_daemon(impl_->daemon);
        impl_->daemon = nullptr;
    }
}

uint16_t WebServer::Port() const
{
    return impl_->port;
}

bool WebServer::Secure() const
{
    // The same rule as in Start: HTTPS only when both PEM strings are set.
    return !impl_->options.certificatePem.empty() && !impl_->options.privateKeyPem.empty();
}

std::string WebServer::BaseUrl() const
{
    // Always a loopback host, even when the server was bound with anyAddress.
    std::string host = impl_->options.ipv6 ? "[::1]" : "127.0.0.1";
    return std::string(Secure() ? "https://" : "http://") + host + ":" + std::to_string(Port());
}

void WebServer::SetAnswer(const std::string& path, WebAnswer answer)
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    // A later answer for the same path replaces the earlier one.
    impl_->answers[path] = std::move(answer);
}

void WebServer::SetUploadAnswer(WebAnswer answer)
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->uploadAnswer = std::move(answer);
}

std::vector<WebRequestRecord> WebServer::Requests() const
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    return impl_->requests;
}

std::vector<WebUpload> WebServer::Uploads() const
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    return impl_->uploads;
}

void WebServer::ClearRecords()
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->requests.clear();
    // Clears both record lists under one lock, so no reader sees one list cleared and the other
    // not.
    impl_->uploads.clear();
}

void WebServer::OnUpload(std::function<void(const WebUpload&)> handler)
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->onUpload = std::move(handler);
}

void WebServer::OnUploadFile(std::function<std::unique_ptr<WebUploadSink>(const std::string&)> factory)
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    impl_->onUploadFile = std::move(factory);
}

void WebServer::SetAvailability(std::function<bool()> available)
{
    std::lock_guard<std::mutex> guard(impl_->lock);
    // Takes effect from the next request's first call; requests already past it continue.
    impl_->available = std::move(available);
}

}  // namespace tessel::sim
