/*
 * Sends HTTP POST requests over a socket and parses the replies piece by piece as bytes arrive. A
 * request goes through startrequest(), putheader(), sendheaders() and send(), or through
 * request(), which does all four. Each request queues an HttpResponse in m_Outstanding, and
 * HttpConnection::pump() feeds received bytes to the oldest one, so replies are matched to
 * requests by order alone. The response reports through the connection's callbacks and is deleted
 * once complete, so a callback must not keep its pointer. Failures are thrown as Error.
 */
#include "http/httpc.h"

#include "platform/net/mm_socket.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace httpc {

static const int PORT = 80;
static const int RECEIVE_SIZE = 2048;

// Text longer than m_Message is cut to fit, with its terminator.
Error::Error(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(m_Message, sizeof(m_Message), format, args);
    va_end(args);
}

// Changes only A to Z, whatever the locale; header names are stored and looked up in this form.
static std::string lower_case(const char* text)
{
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return lower;
}

static bool equal_ignoring_case(const char* a, const char* b)
{
    return lower_case(a) == lower_case(b);
}

static bool is_space_or_tab(char c)
{
    return c == ' ' || c == '\t';
}

// A body length must be a plain decimal that fits an int: a sign, a fraction
// or garbage would hand the data callback a bogus count.
static int parse_content_length(const char* text)
{
    const char* p = text;
    long long value = 0;
    // Refuses an empty value and a sign before any digit is read.
    if (*p < '0' || *p > '9')
        throw Error("Bad Content-Length (%s)", text);
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Checked after each digit, so value is at most INT_MAX before it is multiplied and cannot
        // overflow a long long. 2147483648 is refused at its last digit.
        if (value > INT_MAX)
            throw Error("Bad Content-Length (%s)", text);
    }
    // Blanks may follow the number, but nothing else: "120 " gives 120, and "120 x" throws.
    while (is_space_or_tab(*p))
        ++p;
    if (*p)
        throw Error("Bad Content-Length (%s)", text);
    return int(value);
}

// ---------------------------------------------------------------------------
// HttpResponse

HttpResponse::HttpResponse(const char* method, HttpConnection& connection)
    : m_State(STATUSLINE),
      m_Connection(connection),
      m_Method(method),
      m_Status(0),
      m_BytesRead(0),
      m_Chunked(false),
      m_ChunkLeft(0),
      m_Length(-1)
{
}

// Null when the header is absent, an empty string when it came without a value. The pointer leads
// into m_Headers, so it lasts no longer than the response.
const char* HttpResponse::find_header(const char* name) const
{
    auto found = m_Headers.find(lower_case(name));
    return found == m_Headers.end() ? nullptr : found->second.c_str();
}

// Returns how many bytes were used. It stops at DONE, so what remains belongs to the next
// response. Lines collect in m_LineBuf across calls, so a line may be split anywhere between two
// receives.
int HttpResponse::pump(const unsigned char* data, int datasize)
{
    int count = 0;
    while (count < datasize && m_State != DONE) {
        // Body bytes skip the line handling because they may contain line ends of their own. This
        // state lasts only while body data is still due, so each pass uses at least one byte and
        // the loop advances.
        if (m_State == BODYDATA) {
            if (m_Chunked)
                count += ProcessDataChunked(data + count, datasize - count);
            else
                count += process_data_plain(data + count, datasize - count);
            continue;
        }
        char c = char(data[count++]);
        // A line ends at the line feed alone; carriage returns are dropped.
        if (c == '\n')
            handle_line();
        else if (c != '\r')
            m_LineBuf.push_back(c);
    }
    return count;
}

void HttpResponse::handle_line()
{
    switch (m_State) {
    case STATUSLINE:
        parse_status_line();
        break;
    case HEADERLINES:
        parse_header_line();
        break;
    case CHUNKSIZE:
        parse_chunk_size_line();
        break;
    // The line end that follows a chunk's data; the next line is a size again.
    case CHUNKTAIL:
        m_State = CHUNKSIZE;
        break;
    // Lines after the last chunk are read and dropped until an empty one ends the reply.
    case TRAILERLINES:
        if (m_LineBuf.empty())
            complete();
        break;
    default:
        break;
    }
    // Cleared only after the handlers, which read the line in place.
    m_LineBuf.clear();
}

// "HTTP/1.1 404 Not Found" splits into version "HTTP/1.1", status 404 and reason "Not Found". The
// reason may hold spaces or be empty.
void HttpResponse::parse_status_line()
{
    const char* line = m_LineBuf.c_str();
    const char* p = line;
    while (*p == ' ')
        ++p;
    const char* version = p;
    while (*p && *p != ' ')
        ++p;
    m_Version.assign(version, p);
    while (*p == ' ')
        ++p;
    const char* status = p;
    while (*p && *p != ' ')
        ++p;
    std::string status_text(status, p);
    while (*p == ' ')
        ++p;
    m_Reason = p;

    long code = strtol(status_text.c_str(), nullptr, 10);
    // Text without a leading number converts to 0 and is refused here too.
    if (code < 100 || code > 999)
        throw Error("BadStatusLine (%s)", line);
    m_Status = int(code);
    if (strncmp(m_Version.c_str(), "HTTP/1.", 7) != 0)
        throw Error("UnknownProtocol (%s)", m_Version.c_str());
    m_State = HEADERLINES;
    m_HeaderAccum.clear();
}

// Works one line behind: a header waits in m_HeaderAccum until the next line shows that it is not
// continued. "X-A: one" followed by "  two" is stored as "one two".
void HttpResponse::parse_header_line()
{
    if (m_LineBuf.empty()) {
        // The last header is still waiting when the empty line arrives, and begin_body() needs it
        // stored.
        store_header();
        // 100 Continue: the final status line follows.
        if (m_Status == 100)
            m_State = STATUSLINE;
        else
            begin_body();
        return;
    }
    if (is_space_or_tab(m_LineBuf[0])) {
        size_t start = m_LineBuf.find_first_not_of(" \t");
        m_HeaderAccum.push_back(' ');
        // A line of blanks alone adds just the single space.
        if (start != std::string::npos)
            m_HeaderAccum.append(m_LineBuf, start, std::string::npos);
        return;
    }
    store_header();
    m_HeaderAccum = m_LineBuf;
}

void HttpResponse::store_header()
{
    // Nothing is waiting at the first header line, or when a reply has no headers.
    if (m_HeaderAccum.empty())
        return;
    size_t colon = m_HeaderAccum.find(':');
    // Without a colon the whole line becomes the name and the value stays empty.
    std::string name = lower_case(m_HeaderAccum.substr(0, colon).c_str());
    std::string value;
    if (colon != std::string::npos) {
        size_t start = m_HeaderAccum.find_first_not_of(" \t", colon + 1);
        if (start != std::string::npos)
            value = m_HeaderAccum.substr(start);
    }
    // A repeated header replaces the earlier value.
    m_Headers[name] = value;
    m_HeaderAccum.clear();
}

void HttpResponse::begin_body()
{
    m_Chunked = false;
    // -1 means the length is unknown and the body runs until the connection closes.
    m_Length = -1;
    const char* coding = find_header("transfer-encoding");
    // Chunked coding takes precedence: Content-Length is then not even parsed.
    if (coding && equal_ignoring_case(coding, "chunked")) {
        m_Chunked = true;
        m_ChunkLeft = -1;
    }
    if (!m_Chunked) {
        const char* length = find_header("content-length");
        if (length)
            m_Length = parse_content_length(length);
    }
    // Replies with these statuses have no body, whatever their headers say, so they complete at
    // once below.
    if ((m_Status >= 100 && m_Status <= 199) || m_Status == 204 || m_Status == 304)
        m_Length = 0;

    // Called once headers, status and length are settled, and ahead of any data or complete
    // callback.
    if (m_Connection.m_OnBegin)
        m_Connection.m_OnBegin(this, m_Connection.m_UserData);
    m_State = m_Chunked ? CHUNKSIZE : BODYDATA;
    // An empty body is over with its headers; waiting for a byte that never
    // comes would fail a correct reply at the close.
    if (m_Length == 0)
        complete();
}

// The size is hexadecimal, and conversion stops at the first other character, so "1A;x=1" gives
// 26.
void HttpResponse::parse_chunk_size_line()
{
    const char* line = m_LineBuf.c_str();
    // strtol sets errno only on failure, so an old value must be cleared first. Where long has 32
    // bits, ERANGE is the only sign of a size too large.
    errno = 0;
    long size = strtol(line, nullptr, 16);
    if (errno == ERANGE || size < 0 || size > INT_MAX)
        throw Error("Bad chunk size (%s)", line);
    m_ChunkLeft = int(size);
    if (m_ChunkLeft) {
        m_State = BODYDATA;
    } else {
        // A size of 0 marks the last chunk.
        m_State = TRAILERLINES;
        m_HeaderAccum.clear();
    }
}

void HttpResponse::complete()
{
    // Set before the callback runs; it also ends the loop in pump().
    m_State = DONE;
    if (m_Connection.m_OnComplete)
        m_Connection.m_OnComplete(this, m_Connection.m_UserData);
}

int HttpResponse::ProcessDataChunked(const unsigned char* data, int count)
{
    // A chunk may arrive in parts: with 10 bytes left and 4 received, 4 are passed on and 6 stay
    // due. The data lies in the caller's receive buffer, so the callback must copy what it wants
    // to keep.
    int n = count < m_ChunkLeft ? count : m_ChunkLeft;
    if (m_Connection.m_OnData)
        m_Connection.m_OnData(this, m_Connection.m_UserData, data, n);
    m_BytesRead += n;
    m_ChunkLeft -= n;
    if (m_ChunkLeft == 0)
        m_State = CHUNKTAIL;
    return n;
}

int HttpResponse::process_data_plain(const unsigned char* data, int count)
{
    int n = count;
    // With length 100, 90 bytes read and 30 received, only 10 are taken; the other 20 start the
    // next reply.
    if (m_Length >= 0 && m_Length - m_BytesRead < n)
        n = m_Length - m_BytesRead;
    if (m_Connection.m_OnData)
        m_Connection.m_OnData(this, m_Connection.m_UserData, data, n);
    m_BytesRead += n;
    if (m_Length >= 0 && m_BytesRead == m_Length)
        complete();
    return n;
}

void HttpResponse::on_connection_closed()
{
    if (m_State == DONE)
        return;
    // Closing is the proper end only for a body without length or chunks. In every other
    // unfinished state the reply was cut short.
    if (m_State == BODYDATA && !m_Chunked && m_Length < 0) {
        complete();
        return;
    }
    throw Error("Connection closed unexpectedly");
}

// ---------------------------------------------------------------------------
// HttpConnection

HttpConnection::HttpConnection(const char* host, int port)
    : m_OnBegin(nullptr),
      m_OnData(nullptr),
      m_OnComplete(nullptr),
      m_UserData(nullptr),
      m_State(IDLE),
      m_Host(host),
      m_Port(PORT),
      m_Sock(-1)
{
}

HttpConnection::~HttpConnection()
{
    close();
}

// Any callback may be null. They are looked up at each event, so a change also affects replies
// already awaited.
void HttpConnection::setcallbacks(ResponseBeginCallback begin, ResponseDataCallback data,
                                  ResponseCompleteCallback complete, void* userdata)
{
    m_OnBegin = begin;
    m_OnData = data;
    m_OnComplete = complete;
    m_UserData = userdata;
}

// headers alternates names and values and ends with a null name; it may be null itself. The
// caller's own Content-Length is looked for first so that the header is not sent twice.
void HttpConnection::request(const char* url, const char* const* headers, const unsigned char* body, int bodysize)
{
    bool has_length = false;
    for (const char* const* h = headers; h && h[0]; h += 2) {
        if (equal_ignoring_case(h[0], "content-length"))
            has_length = true;
    }
    startrequest(url);
    if (body && !has_length)
        putheader("Content-Length", bodysize);
    for (const char* const* h = headers; h && h[0]; h += 2)
        putheader(h[0], h[1]);
    sendheaders();
    if (body)
        send(body, bodysize);
}

void HttpConnection::startrequest(const char* url)
{
    // A new request may start once the previous headers are sent, even before its reply arrives.
    if (m_State != IDLE)
        throw Error("Request already issued");
    m_State = REQ_STARTED;
    m_Lines.push_back(std::string("POST ") + url + " HTTP/1.1");
    putheader("Host", m_Host.c_str());
    // Asks for an uncompressed body, as the data callback gets the bytes undecoded.
    putheader("Accept-Encoding", "identity");
    m_Outstanding.push_back(new HttpResponse("POST", *this));
}

void HttpConnection::putheader(const char* header, const char* value)
{
    if (m_State != REQ_STARTED)
        throw Error("putheader() failed");
    m_Lines.push_back(std::string(header) + ": " + value);
}

void HttpConnection::putheader(const char* header, int numericvalue)
{
    // Room for the longest int, the 11 characters of -2147483648, and the terminator.
    char text[16];
    snprintf(text, sizeof(text), "%d", numericvalue);
    putheader(header, text);
}

void HttpConnection::sendheaders()
{
    if (m_State != REQ_STARTED)
        throw Error("Cannot send header");
    // The empty line that ends the headers.
    m_Lines.push_back(std::string());
    m_State = IDLE;
    std::string block;
    for (const std::string& line : m_Lines) {
        block += line;
        block += "\r\n";
    }
    m_Lines.clear();
    // The socket is opened on first use, and again after close().
    if (m_Sock < 0)
        connect();
    send(reinterpret_cast<const unsigned char*>(block.data()), int(block.size()));
}

void HttpConnection::send(const unsigned char* buf, int numbytes)
{
    if (m_Sock < 0)
        connect();
    // One call may take only part of the data: if 600 of 1000 bytes go out, the next pass sends
    // the other 400.
    while (numbytes > 0) {
        int sent = mm_socket_send(m_Sock, buf, size_t(numbytes));
        if (sent < 0)
            raise_network_error("send()");
        buf += sent;
        numbytes -= sent;
    }
}

void HttpConnection::connect()
{
    uint32_t address = 0;
    // The host is tried as a numeric address first and looked up by name only if that fails.
    if (!mm_socket_parse_ipv4(m_Host.c_str(), &address) && !mm_socket_lookup_ipv4(m_Host.c_str(), &address))
        throw Error("Invalid network address");
    int sock = mm_socket_open();
    if (sock < 0)
        raise_network_error("socket()");
    if (!mm_socket_connect(sock, address, uint16_t(m_Port))) {
        // The socket is of no further use; its error code stays recorded.
        mm_socket_close(sock);
        raise_network_error("connect()");
    }
    // Stored only once connected, so after a failure the next send tries again.
    m_Sock = sock;
}

// Call repeatedly: each call does one receive of at most RECEIVE_SIZE bytes, and returns at once
// when no reply is awaited or nothing has arrived.
void HttpConnection::pump()
{
    if (m_Outstanding.empty() || !is_data_waiting(m_Sock))
        return;
    unsigned char buffer[RECEIVE_SIZE];
    int count = mm_socket_receive(m_Sock, buffer, sizeof(buffer));
    if (count < 0)
        raise_network_error("recv()");
    // Zero bytes mean that the peer has closed the connection.
    if (count == 0) {
        HttpResponse* oldest = m_Outstanding.front();
        oldest->on_connection_closed();
        // Taken off the queue before close(), which deletes whatever is still in it.
        m_Outstanding.pop_front();
        delete oldest;
        close();
        return;
    }
    int used = 0;
    // One receive may hold the end of one reply and the start of the next, so the rest goes to the
    // new front of the queue.
    while (used < count && !m_Outstanding.empty()) {
        HttpResponse* oldest = m_Outstanding.front();
        used += oldest->pump(buffer + used, count - used);
        if (oldest->completed()) {
            m_Outstanding.pop_front();
            delete oldest;
        }
    }
}

// Replies still awaited are deleted without a complete callback.
void HttpConnection::close()
{
    mm_socket_close(m_Sock);
    m_Sock = -1;
    for (HttpResponse* response : m_Outstanding)
        delete response;
    m_Outstanding.clear();
}

// ---------------------------------------------------------------------------
// Helpers

void raise_network_error(const char* call)
{
    throw Error("%s: %s", call, mm_socket_error_text(mm_socket_last_error()));
}

struct winsock_error_text {
    int code;
    const char* text;
};

static const winsock_error_text g_winsock_error_texts[] = {
    {0, "No error"},
    {10004, "Interrupted system call"},
    {10009, "Bad file number"},
    {10013, "Permission denied"},
    {10014, "Bad address"},
    {10022, "Invalid argument"},
    {10024, "Too many open sockets"},
    {10035, "Operation would block"},
    {10036, "Operation now in progress"},
    {10037, "Operation already in progress"},
    {10038, "Socket operation on non-socket"},
    {10039, "Destination address required"},
    {10040, "Message too long"},
    {10041, "Protocol wrong type for socket"},
    {10042, "Bad protocol option"},
    {10043, "Protocol not supported"},
    {10044, "Socket type not supported"},
    {10045, "Operation not supported on socket"},
    {10046, "Protocol family not supported"},
    {10047, "Address family not supported"},
    {10048, "Address already in use"},
    {10049, "Can't assign requested address"},
    {10050, "Network is down"},
    {10051, "Network is unreachable"},
    {10052, "Net connection reset"},
    {10053, "Software caused connection abort"},
    {10054, "Connection reset by peer"},
    {10055, "No buffer space available"},
    {10056, "Socket is already connected"},
    {10057, "Socket is not connected"},
    {10058, "Can't send after socket shutdown"},
    {10059, "Too many references, can't splice"},
    {10060, "Connection timed out"},
    {10061, "Connection refused"},
    {10062, "Too many levels of symbolic links"},
    {10063, "File name too long"},
    {10064, "Host is down"},
    {10065, "No route to host"},
    {10066, "Directory not empty"},
    {10067, "Too many processes"},
    {10068, "Too many users"},
    {10069, "Disc quota exceeded"},
    {10070, "Stale NFS file handle"},
    {10071, "Too many levels of remote in path"},
    {10091, "Network system is unavailable"},
    {10092, "Winsock version out of range"},
    {10093, "WSAStartup not yet called"},
    {10101, "Graceful shutdown in progress"},
    {11001, "Host not found"},
    {11004, "No host data of that type was found"},
};

// Scans the table for the code, so 10061 gives "Connection refused". The texts are constants and
// must not be freed.
const char* get_winsock_error_text(int code)
{
    for (const winsock_error_text& entry : g_winsock_error_texts) {
        if (entry.code == code)
            return entry.text;
    }
    return "unknown";
}

bool is_data_waiting(int sock)
{
    // A connection that never opened has nothing to wait for.
    if (sock < 0)
        return false;
    // Negative is a failure and throws, zero means nothing has arrived yet.
    int ready = mm_socket_wait_readable(sock);
    if (ready < 0)
        raise_network_error("select");
    return ready > 0;
}

} // namespace httpc
