// httpc: the HTTP/1.1 client that carries the usage events.
//
// An HttpConnection posts one request at a time to its host on port 80 over
// a plain TCP socket and parses the answers incrementally: pump() looks for
// waiting bytes without blocking and feeds them to the oldest outstanding
// HttpResponse, which reports through the connection's callbacks (headers
// complete, each piece of body, response complete). The connection owns its
// socket, the lines of the request being built and every outstanding
// response; closing deletes the responses.
//
// Every failure throws httpc::Error; the connection is left as it was when
// the error arose. Connecting, looking up the host and sending block; pump
// never waits. One thread at a time.
#pragma once

#include <exception>
#include <list>
#include <map>
#include <string>
#include <vector>

namespace httpc {

// The client's one exception: a printf-style message of at most 255
// characters (longer texts are cut).
class Error : public std::exception {
public:
    explicit Error(const char* format, ...) __attribute__((format(printf, 2, 3)));
    const char* what() const noexcept override { return m_Message; }

private:
    char m_Message[256];
};

class HttpConnection;

class HttpResponse {
public:
    enum State { STATUSLINE, HEADERLINES, BODYDATA, CHUNKSIZE, CHUNKTAIL, TRAILERLINES, DONE };

    HttpResponse(const char* method, HttpConnection& connection);

    // Parses data; returns the count of bytes consumed. Bytes after the end
    // of the response are left for the next one.
    int pump(const unsigned char* data, int datasize);
    // The end of the byte stream: completes a body that runs to the close;
    // throws when the response is not complete otherwise.
    void on_connection_closed();
    // The value of a header (name in any case), or null.
    const char* find_header(const char* name) const;

    bool completed() const { return m_State == DONE; }
    int getstatus() const { return m_Status; }
    const char* getreason() const { return m_Reason.c_str(); }
    const char* getversion() const { return m_Version.c_str(); }
    int bytesread() const { return m_BytesRead; }
    // The declared body length, or -1.
    int getlength() const { return m_Length; }

private:
    void handle_line();
    void parse_status_line();
    void parse_header_line();
    void parse_chunk_size_line();
    void store_header();
    void begin_body();
    void complete();
    int ProcessDataChunked(const unsigned char* data, int count);
    int process_data_plain(const unsigned char* data, int count);

    int m_State;
    HttpConnection& m_Connection;
    std::string m_Method;
    std::string m_Version;
    int m_Status;
    std::string m_Reason;
    std::map<std::string, std::string> m_Headers;
    int m_BytesRead;
    bool m_Chunked;
    int m_ChunkLeft;
    int m_Length;
    std::string m_LineBuf;
    std::string m_HeaderAccum;
};

using ResponseBeginCallback = void (*)(const HttpResponse* r, void* userdata);
using ResponseDataCallback = void (*)(const HttpResponse* r, void* userdata, const unsigned char* data, int numbytes);
using ResponseCompleteCallback = void (*)(const HttpResponse* r, void* userdata);

class HttpConnection {
public:
    // The port is always 80: the argument is not used.
    HttpConnection(const char* host, int port);
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    // Null callbacks are not called.
    void setcallbacks(ResponseBeginCallback begin, ResponseDataCallback data, ResponseCompleteCallback complete, void* userdata);

    // A complete POST: headers are name, value pairs ended by a null name;
    // a body gets a Content-Length unless the headers carry one.
    void request(const char* url, const char* const* headers = nullptr, const unsigned char* body = nullptr,
                 int bodysize = 0);
    // The steps of request.
    void startrequest(const char* url);
    void putheader(const char* header, const char* value);
    void putheader(const char* header, int numericvalue);
    void sendheaders();
    void send(const unsigned char* buf, int numbytes);

    void connect();
    void pump();
    void close();

    // true while a response has not completed.
    bool outstanding() const { return !m_Outstanding.empty(); }

private:
    friend class HttpResponse;

    ResponseBeginCallback m_OnBegin;
    ResponseDataCallback m_OnData;
    ResponseCompleteCallback m_OnComplete;
    void* m_UserData;

    enum { IDLE, REQ_STARTED };
    int m_State;
    std::string m_Host;
    int m_Port;
    int m_Sock;
    std::vector<std::string> m_Lines;
    std::list<HttpResponse*> m_Outstanding;
};

// Throws "call: text of the last socket error".
[[noreturn]] void raise_network_error(const char* call);
// The text of a socket error code of the table; "unknown" for other codes.
const char* get_winsock_error_text(int code);
// true when bytes wait on sock; throws "select: ..." on error.
bool is_data_waiting(int sock);

} // namespace httpc
