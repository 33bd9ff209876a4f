#include "updater/http_transfer.h"

#include "updater/curl_library.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <memory>
#include <vector>

namespace phonarix::updater {

namespace {

// Only called once openCurl() has given a handle, so the library is loaded.
const CurlLibrary& libcurl() {
    return *curlLibrary();
}

struct CurlCleanup {
    void operator()(CURL* curl) const { libcurl().easyCleanup(curl); }
};
using Curl = std::unique_ptr<CURL, CurlCleanup>;

Curl openCurl() {
    const CurlLibrary* library = curlLibrary();
    return Curl(library != nullptr ? library->easyInit() : nullptr);
}

bool isSuccess(long status) {
    return status >= 200 && status <= 299;
}

long responseStatus(CURL* curl) {
    long status = 0;
    libcurl().easyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

int onTransferInfo(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(cancel)->load() ? 1 : 0;
}

// What both requests share. The proxy comes from the environment, as libcurl does by default.
void setCommonOptions(CURL* curl, const std::string& url, std::string_view agent, const std::atomic<bool>& cancel,
                      const TransferSettings& settings) {
    // libcurl copies string options.
    libcurl().easySetopt(curl, CURLOPT_URL, url.c_str());
    libcurl().easySetopt(curl, CURLOPT_USERAGENT, std::string(agent).c_str());
    libcurl().easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    libcurl().easySetopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    libcurl().easySetopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    libcurl().easySetopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    libcurl().easySetopt(curl, CURLOPT_MAXREDIRS, 5L);
    libcurl().easySetopt(curl, CURLOPT_FRESH_CONNECT, 1L);
    libcurl().easySetopt(curl, CURLOPT_FORBID_REUSE, 1L);
    libcurl().easySetopt(curl, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    libcurl().easySetopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings.connectTimeout.count()));
    libcurl().easySetopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    libcurl().easySetopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(settings.stallTime.count()));
    libcurl().easySetopt(curl, CURLOPT_NOPROGRESS, 0L);
    libcurl().easySetopt(curl, CURLOPT_XFERINFOFUNCTION, &onTransferInfo);
    libcurl().easySetopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(&cancel));
}

// Regroups the body into pieces of kPieceSize, checking status and size before the first byte reaches the sink.
class BodyReader {
public:
    BodyReader(CURL* curl, TransferSink& sink, const std::atomic<bool>& cancel, const TransferSettings& settings)
        : m_curl(curl), m_sink(sink), m_cancel(cancel), m_settings(settings) {
        m_piece.reserve(kPieceSize);
    }

    static std::size_t onWrite(char* data, std::size_t, std::size_t size, void* self) {
        return static_cast<BodyReader*>(self)->write(reinterpret_cast<const std::uint8_t*>(data), size);
    }

    // The end of a complete body: the short last piece, then the closing progress.
    bool finish() {
        if (!m_piece.empty() && !deliver())
            return false;
        m_sink.progress(m_received);
        return true;
    }

    std::optional<TransferOutcome> aborted() const { return m_aborted; }
    std::uint64_t received() const { return m_received; }

private:
    std::size_t write(const std::uint8_t* data, std::size_t size) {
        if (m_cancel.load())
            return abort(TransferOutcome::Cancelled);
        if (!m_checked) {
            m_checked = true;
            if (!isSuccess(responseStatus(m_curl)))
                return abort(TransferOutcome::BadStatus);
            curl_off_t announced = -1;
            libcurl().easyGetinfo(m_curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
            if (announced > 0 && static_cast<std::uint64_t>(announced) > m_settings.maxBody)
                return abort(TransferOutcome::TooLarge);
        }
        std::size_t left = size;
        while (left > 0) {
            const std::size_t take = std::min(left, kPieceSize - m_piece.size());
            m_piece.insert(m_piece.end(), data, data + take);
            data += take;
            left -= take;
            if (m_piece.size() == kPieceSize && !deliver())
                return 0;
        }
        return size;
    }

    bool deliver() {
        if (m_received + m_piece.size() > m_settings.maxBody) {
            abort(TransferOutcome::TooLarge);
            return false;
        }
        if (!m_sink.write(m_piece)) {
            abort(TransferOutcome::TargetFailed);
            return false;
        }
        m_received += m_piece.size();
        m_piece.clear();
        m_sink.progress(m_received);
        return true;
    }

    std::size_t abort(TransferOutcome outcome) {
        m_aborted = outcome;
        return 0;
    }

    CURL* m_curl;
    TransferSink& m_sink;
    const std::atomic<bool>& m_cancel;
    const TransferSettings& m_settings;
    std::vector<std::uint8_t> m_piece;
    std::uint64_t m_received = 0;
    bool m_checked = false;
    std::optional<TransferOutcome> m_aborted;
};

TransferOutcome outcomeOf(CURLcode code, long status) {
    const bool answered = status != 0;
    switch (code) {
    case CURLE_ABORTED_BY_CALLBACK:
        return TransferOutcome::Cancelled;
    case CURLE_OPERATION_TIMEDOUT:
        return answered ? TransferOutcome::Stalled : TransferOutcome::CantOpenUrl;
    case CURLE_TOO_MANY_REDIRECTS:
        return TransferOutcome::BadStatus;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return answered ? TransferOutcome::BadStatus : TransferOutcome::CantOpenUrl;
    case CURLE_WRITE_ERROR:
        return TransferOutcome::TargetFailed;
    case CURLE_OUT_OF_MEMORY:
    case CURLE_FAILED_INIT:
        return TransferOutcome::NoInternet;
    default:
        return answered ? TransferOutcome::BrokenBody : TransferOutcome::CantOpenUrl;
    }
}

} // namespace

std::optional<std::string_view> messageFor(TransferOutcome outcome) {
    switch (outcome) {
    case TransferOutcome::NoInternet:
        return kNoInternetText;
    case TransferOutcome::CantOpenUrl:
        return kCantOpenUrlText;
    default:
        return std::nullopt;
    }
}

std::string_view describe(TransferOutcome outcome) {
    switch (outcome) {
    case TransferOutcome::Finished:
        return "finished";
    case TransferOutcome::NoInternet:
        return "the HTTP client could not start";
    case TransferOutcome::CantOpenUrl:
        return "cannot open the URL";
    case TransferOutcome::BadStatus:
        return "the server answered with a non-success status";
    case TransferOutcome::BrokenBody:
        return "the body broke off";
    case TransferOutcome::Stalled:
        return "the transfer stalled";
    case TransferOutcome::TooLarge:
        return "the file is too large";
    case TransferOutcome::TargetFailed:
        return "cannot write the file";
    case TransferOutcome::Cancelled:
        return "cancelled";
    }
    return "unknown";
}

TransferResult transfer(const std::string& url, TransferSink& sink, const std::atomic<bool>& cancel,
                        const TransferSettings& settings) {
    const Curl curl = openCurl();
    if (!curl)
        return {TransferOutcome::NoInternet, 0, 0};
    setCommonOptions(curl.get(), url, kTransferAgent, cancel, settings);
    BodyReader body(curl.get(), sink, cancel, settings);
    libcurl().easySetopt(curl.get(), CURLOPT_WRITEFUNCTION, &BodyReader::onWrite);
    libcurl().easySetopt(curl.get(), CURLOPT_WRITEDATA, &body);

    const CURLcode code = libcurl().easyPerform(curl.get());
    TransferResult result;
    result.status = responseStatus(curl.get());
    if (body.aborted()) {
        result.outcome = *body.aborted();
    } else if (code != CURLE_OK) {
        result.outcome = outcomeOf(code, result.status);
    } else if (!isSuccess(result.status)) {
        result.outcome = TransferOutcome::BadStatus;
    } else if (!body.finish()) {
        result.outcome = *body.aborted();
    } else {
        result.outcome = TransferOutcome::Finished;
    }
    if (result.outcome == TransferOutcome::Finished) {
        curl_off_t announced = -1;
        libcurl().easyGetinfo(curl.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        if (announced >= 0 && static_cast<std::uint64_t>(announced) != body.received())
            result.outcome = TransferOutcome::BrokenBody;
    }
    result.received = body.received();
    return result;
}

namespace {

// Keeps the Content-Length of the last response (a redirect's own headers are forgotten at the next status line).
std::size_t onSizeHeader(char* data, std::size_t, std::size_t size, void* user) {
    auto& value = *static_cast<std::optional<std::string>*>(user);
    std::string_view line(data, size);
    if (line.starts_with("HTTP/")) {
        value.reset();
        return size;
    }
    constexpr std::string_view kName = "content-length:";
    if (line.size() < kName.size())
        return size;
    for (std::size_t i = 0; i < kName.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(line[i])) != kName[i])
            return size;
    line.remove_prefix(kName.size());
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
        line.remove_prefix(1);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    value = std::string(line);
    return size;
}

// The size query reads no body: the first byte ends the request.
std::size_t refuseBody(char*, std::size_t, std::size_t size, void*) {
    return size == 0 ? 0 : CURL_WRITEFUNC_ERROR;
}

} // namespace

std::uint64_t querySize(const std::string& url, const std::atomic<bool>& cancel, const TransferSettings& settings) {
    const Curl curl = openCurl();
    if (!curl)
        return 0;
    std::optional<std::string> contentLength;
    setCommonOptions(curl.get(), url, kSizeQueryAgent, cancel, settings);
    libcurl().easySetopt(curl.get(), CURLOPT_HEADERFUNCTION, &onSizeHeader);
    libcurl().easySetopt(curl.get(), CURLOPT_HEADERDATA, &contentLength);
    libcurl().easySetopt(curl.get(), CURLOPT_WRITEFUNCTION, &refuseBody);
    const CURLcode code = libcurl().easyPerform(curl.get());
    if ((code != CURLE_OK && code != CURLE_WRITE_ERROR) || !contentLength)
        return 0;
    return parseContentLength(*contentLength);
}

std::uint64_t parseContentLength(std::string_view text) {
    constexpr std::size_t kRoom = 20;
    if (text.size() > kRoom)
        return 0;
    std::size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    constexpr auto kLimit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    std::uint64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        const auto digit = static_cast<std::uint64_t>(text[at] - '0');
        if (value > (kLimit - digit) / 10)
            return 0;
        value = value * 10 + digit;
    }
    return negative ? 0 : value;
}

} // namespace phonarix::updater
