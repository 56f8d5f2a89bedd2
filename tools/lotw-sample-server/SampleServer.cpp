/*
 * Serves the sample accounts over HTTP on the local host. Accept registers each connection, Read
 * feeds its bytes to that connection's parser, and Serve handles one request at a time: it logs
 * the request, asks Refuse and then Answer, applies any misbehaviour and sends the answer,
 * possibly after a slow-page delay. While a delayed answer is pending, the Answering flag holds
 * back later pipelined requests, and Send schedules Serve again so they are then taken in order.
 * Login makes random session ids, and SessionUser maps the session cookie back to an account.
 */
#include "SampleServer.h"

#include "Misbehaviour.h"
#include "SamplePages.h"
#include "lotw/AwardIds.h"

#include <QHostAddress>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

namespace {

const QByteArray SessionCookie = "lotwsid";
// CreditList accepts only this exact query, with %1 the award id and %2 the DXCC account, e.g.
// awg_id=DXCC&ac_acct=1&ac_view=allc&aw_id=DXCC-M&ac_order=1.
const QByteArray CreditListQuery = "awg_id=DXCC&ac_acct=%2&ac_view=allc&aw_id=%1&ac_order=1";

// Name and value pairs of a query or a form body, decoded; names as sent.
QList<QPair<QByteArray, QByteArray>> FormFields(const QByteArray& text)
{
    QList<QPair<QByteArray, QByteArray>> fields;
    for (const QByteArray& part : text.split('&')) {
        if (part.isEmpty())
            continue;
        const qsizetype equals = part.indexOf('=');
        // '+' becomes a blank before percent decoding, so a literal plus must arrive as %2B.
        const auto decode = [](QByteArray value) {
            return QByteArray::fromPercentEncoding(value.replace('+', ' '));
        };
        // A part without '=' gives its whole text as the name and an empty value; e.g.
        // "a=1&b&&c=x%20y" gives (a,1), (b,) and (c,x y), and the empty part is skipped.
        fields.append({decode(part.left(equals < 0 ? part.size() : equals)),
                       equals < 0 ? QByteArray() : decode(part.mid(equals + 1))});
    }
    return fields;
}

// Returns the first field of that name; a missing name and an empty value both give an empty
// result.
QByteArray Field(const QList<QPair<QByteArray, QByteArray>>& fields, const QByteArray& name,
                 Qt::CaseSensitivity cs)
{
    for (const auto& field : fields)
        if (field.first.compare(name, cs) == 0)
            return field.second;
    return {};
}

bool Matches(const QByteArrayList& parts, const QByteArray& target)
{
    // Matching is by substring of the whole target, so a part matches in the path and in the query
    // alike.
    return std::any_of(parts.begin(), parts.end(),
                       [&](const QByteArray& part) { return target.contains(part); });
}

// Bytes other than printable ASCII, the blank and the backslash are written as \xHH, so a
// log line shows exactly what was sent.
QByteArray Escaped(const QByteArray& bytes)
{
    QByteArray out;
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        // The blank, 32, is escaped too, so "a b" logs as a\x20b, and tabs or line ends in a body
        // cannot break the tab-separated log line.
        if (u > 32 && u < 127 && c != '\\')
            out += c;
        else
            out += "\\x" + QByteArray::number(u, 16).rightJustified(2, '0');
    }
    return out;
}

} // namespace

SampleServer::SampleServer(CreditDataSet data, ServerOptions options, QObject* parent)
    : QObject(parent), data(std::move(data)), options(std::move(options)),
      server(new QTcpServer(this))
{
    connect(server, &QTcpServer::newConnection, this, &SampleServer::Accept);
    // There is one counter and one remembered target per refusal rule, indexed like
    // options.Refusals.
    refusalsGiven.fill(0, this->options.Refusals.size());
    refusalTargets.fill(QByteArray(), this->options.Refusals.size());
}

SampleServer::~SampleServer() = default;

void SampleServer::Listen(quint16 port)
{
    if (!options.RequestLogPath.isEmpty()) {
        requestLog.setFileName(options.RequestLogPath);
        if (!requestLog.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error("cannot write the request log " +
                                     options.RequestLogPath.toStdString());
    }
    if (!server->listen(QHostAddress::LocalHost, port))
        throw std::runtime_error("cannot listen on port " + std::to_string(port) + ": " +
                                 server->errorString().toStdString());
}

quint16 SampleServer::Port() const
{
    return server->serverPort();
}

void SampleServer::Accept()
{
    while (QTcpSocket* socket = server->nextPendingConnection()) {
        connections.insert(socket, std::make_shared<Connection>());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
        // Once the entry is removed, later Read and Serve calls for this socket return early;
        // deleteLater keeps the socket alive until the signal handlers have finished.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            connections.remove(socket);
            socket->deleteLater();
        });
    }
}

void SampleServer::Read(QTcpSocket* socket)
{
    const auto connection = connections.value(socket);
    if (!connection)
        return;
    connection->Parser.Feed(socket->readAll());
    Serve(socket);
}

void SampleServer::Serve(QTcpSocket* socket)
{
    const auto connection = connections.value(socket);
    // Answering means a delayed answer is still pending, so later requests wait in the parser
    // until Send schedules Serve again.
    if (!connection || connection->Answering)
        return;
    const std::optional<HttpRequest> request = connection->Parser.Next();
    if (!request) {
        // A parse failure is answered with 400 and Connection: close; the parser stays failed, so
        // no further request on this connection is served.
        if (connection->Parser.Failed()) {
            HttpRequest bad;
            bad.Headers.append(qMakePair(QByteArray("Connection"), QByteArray("close")));
            // Send lowers requestsInFlight, so the count is raised first to keep it balanced.
            ++requestsInFlight;
            Send(socket, bad,
                 HttpResponse::Error(400, "Bad Request",
                                     SamplePages::Message("Bad Request", "Malformed request.")));
        }
        return;
    }
    ++requestsReceived;
    // A count above one means an earlier answer is still pending, and the log marks this with
    // OVERLAP before the request's line.
    if (++requestsInFlight > 1 && requestLog.isOpen()) {
        requestLog.write("OVERLAP\t");
        requestLog.flush();
    }
    const QByteArray user = SessionUser(*request);
    LogRequest(*request, user);
    const std::optional<HttpResponse> refusal = Refuse(*request);
    HttpResponse response = refusal ? *refusal : Answer(*request, user);
    const QByteArray misbehaviour = MisbehaviourFor(request->Target);
    if (!misbehaviour.isEmpty()) {
        response =
            Misbehaviour::Changed(misbehaviour, response, options.OtherServer, request->Target);
        if (Misbehaviour::Send(misbehaviour, socket, response, options.OtherServer,
                               request->Target)) {
            // A wire kind bypasses Send, so the in-flight count is lowered here.
            --requestsInFlight;
            return;
        }
    }
    double delay = 0;
    // The longest delay among the slow-page parts found in the target applies; e.g. parts of 0.5
    // and 2 seconds that both match delay the answer by two seconds.
    for (const auto& slow : options.SlowPages)
        if (request->Target.contains(slow.first))
            delay = std::max(delay, slow.second);
    if (delay <= 0) {
        Send(socket, *request, response);
        return;
    }
    connection->Answering = true;
    QTimer::singleShot(int(delay * 1000), this,
                       [this, socket = QPointer<QTcpSocket>(socket), request = *request, response] {
                           // A socket that went away during the delay still has its request
                           // counted as finished.
                           if (!socket) {
                               --requestsInFlight;
                               return;
                           }
                           // Answering is cleared before Send so that the Serve call it schedules
                           // picks up any queued requests.
                           if (const auto c = connections.value(socket))
                               c->Answering = false;
                           Send(socket, request, response);
                       });
}

void SampleServer::Send(QTcpSocket* socket, const HttpRequest& request,
                        const HttpResponse& response)
{
    --requestsInFlight;
    if (response.Drop) {
        socket->abort();
        return;
    }
    const bool close = options.CloseEachConnection ||
                       request.Header("Connection").compare("close", Qt::CaseInsensitive) == 0 ||
                       response.Status == 400;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.Status) + ' ' + response.Reason +
                      "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                      QByteArray::number(response.Body.size()) + "\r\n";
    for (const auto& header : response.Headers)
        head += header.first + ": " + header.second + "\r\n";
    head += close ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
    socket->write(head + response.Body);
    if (close) {
        socket->disconnectFromHost();
        return;
    }
    // Another request may have arrived while this one was answered slowly.
    QTimer::singleShot(0, this, [this, socket = QPointer<QTcpSocket>(socket)] {
        if (socket)
            Serve(socket);
    });
}

QByteArray SampleServer::MisbehaviourFor(const QByteArray& target) const
{
    // The first misbehaviour rule whose part occurs in the target wins.
    for (const auto& [kind, part] : options.Misbehaviours)
        if (target.contains(part))
            return kind;
    return {};
}

std::optional<HttpResponse> SampleServer::Refuse(const HttpRequest& request)
{
    const QByteArray& target = request.Target;
    for (qsizetype i = 0; i < options.Refusals.size(); ++i) {
        const ServerOptions::Refusal& refusal = options.Refusals[i];
        if (refusalsGiven[i] >= refusal.Count)
            continue;
        // A rule without a part fixes its target at the Nth request received and then refuses that
        // same target, up to Count times in all; e.g. Nth 3 and Count 2 refuse the third request
        // and the next one with an identical target.
        if (refusal.Part.isEmpty()) {
            if (refusalTargets[i].isEmpty() && requestsReceived == refusal.Nth)
                refusalTargets[i] = target;
            if (refusalTargets[i] != target)
                continue;
        } else if (!target.contains(refusal.Part)) {
            continue;
        }
        ++refusalsGiven[i];
        HttpResponse response;
        // Status 0 drops the connection with no answer and no Retry-After. Any status other than
        // 0, 429 and 503 is answered with the reason Bad Gateway if it is 502 and Gateway Timeout
        // otherwise.
        switch (refusal.Status) {
        case 0:
            response.Drop = true;
            return response;
        case 429:
            response =
                HttpResponse::Error(429, "Too Many Requests",
                                    SamplePages::Message("Too Many Requests", "Please slow down."));
            break;
        case 503:
            response = HttpResponse::Error(503, "Service Unavailable", SamplePages::RequestLimit());
            break;
        default:
            response = HttpResponse::Error(
                refusal.Status, refusal.Status == 502 ? "Bad Gateway" : "Gateway Timeout",
                SamplePages::Message("Gateway", "The server behind this one did not answer."));
        }
        if (options.RetryAfterSeconds >= 0)
            response.Headers.append({"Retry-After", QByteArray::number(options.RetryAfterSeconds)});
        return response;
    }
    if (Matches(options.Maintenance, target))
        return HttpResponse::Error(
            503, "Service Unavailable",
            SamplePages::Message(
                "LoTW is down for maintenance",
                "Logbook of The World is being maintained. Please come back later."));
    return std::nullopt;
}

HttpResponse SampleServer::Answer(const HttpRequest& request, const QByteArray& user)
{
    const QByteArray& target = request.Target;
    // A request that carries the huge-cookie kind's big= cookie back is refused with 431 before
    // any other check.
    if (request.Header("Cookie").contains("big="))
        return HttpResponse::Error(
            431, "Request Header Fields Too Large",
            SamplePages::Message("Request Header Fields Too Large", "A cookie is too large."));
    if (Matches(options.Drop, target)) {
        HttpResponse response;
        response.Drop = true;
        return response;
    }
    if (Matches(options.Fail500, target))
        return HttpResponse::Error(
            500, "Internal Server Error",
            SamplePages::Message("Internal Server Error", "The server could not answer."));
    if (Matches(options.Redirect, target))
        return HttpResponse::Redirect("/lotwuser/default", SamplePages::Message("Moved", "Moved."));
    if (Matches(options.BlankPage, target))
        return HttpResponse::Page(
            SamplePages::Message("Maintenance", "This page is being maintained."));

    const qsizetype question = target.indexOf('?');
    // Only the path is lower-cased, so /LotwUser/QSODetail reaches the detail page while the query
    // keeps its spelling.
    const QByteArray path = target.left(question < 0 ? target.size() : question).toLower();
    const QByteArray query = question < 0 ? QByteArray() : target.mid(question + 1);
    if (path == "/lotwuser/default") {
        if (request.Method == "POST")
            return Login(request);
        return HttpResponse::Page(SamplePages::LoginForm({}));
    }
    if (path != "/lotwuser/accountcredits" && path != "/lotwuser/qsodetail")
        return HttpResponse::Error(404, "Not Found",
                                   SamplePages::Message("Not Found", "No such page."));
    // Every page except the login page needs a session; without one the client is redirected to
    // the login form.
    if (user.isEmpty())
        return HttpResponse::Redirect("/lotwuser/default",
                                      SamplePages::Message("Moved", "Please log in."));
    if (path == "/lotwuser/accountcredits")
        return CreditList(query, user);
    return Detail(target, query, user);
}

HttpResponse SampleServer::Login(const HttpRequest& request)
{
    const bool form =
        request.Header("Content-Type").startsWith("application/x-www-form-urlencoded");
    const auto fields = FormFields(form ? request.Body : QByteArray());
    const QByteArray login = Field(fields, "login", Qt::CaseSensitive);
    const QByteArray password = Field(fields, "password", Qt::CaseSensitive);
    for (const auto& account : options.Accounts) {
        // The account name matches ignoring case and the password exactly; an empty login never
        // matches.
        if (login.isEmpty() || account.first.compare(login, Qt::CaseInsensitive) != 0 ||
            account.second != password)
            continue;
        QByteArray id;
        // Four random 32-bit numbers, each written as eight hex digits, give a 32-character
        // session id.
        for (int i = 0; i < 4; ++i)
            id += QByteArray::number(QRandomGenerator::global()->generate(), 16)
                      .rightJustified(8, '0');
        // The session stores the account in upper case, which is the form the welcome and detail
        // pages show.
        sessions.insert(id, account.first.toUpper());
        HttpResponse response = HttpResponse::Page(SamplePages::LoggedIn(account.first.toUpper()));
        response.Headers.append({"Set-Cookie", SessionCookie + '=' + id + "; Path=/; HttpOnly"});
        return response;
    }
    return HttpResponse::Page(SamplePages::LoginForm("Username/password incorrect"));
}

HttpResponse SampleServer::CreditList(const QByteArray& query, const QByteArray& user) const
{
    const auto fields = FormFields(query);
    const QByteArray award = Field(fields, "aw_id", Qt::CaseSensitive);
    const QByteArray accountText = Field(fields, "ac_acct", Qt::CaseSensitive);
    // A non-numeric ac_acct gives 0, which is refused below along with the other bad queries.
    const int dxccAccount = accountText.toInt();
    const bool known =
        std::any_of(AwardIds.begin(), AwardIds.end(), [&](const char* id) { return award == id; });
    // Rebuilding the query from its fields and comparing bytes refuses extra, missing or reordered
    // fields and other spellings of the number, e.g. ac_acct=01.
    if (!known || dxccAccount < 1 ||
        query != QByteArray(CreditListQuery)
                     .replace("%1", award)
                     .replace("%2", QByteArray::number(dxccAccount)))
        return HttpResponse::Error(400, "Bad Request",
                                   SamplePages::Message("Bad Request", "Unknown credit list."));
    if (!data.HasDxccAccount(user, dxccAccount))
        return HttpResponse::Error(404, "Not Found",
                                   SamplePages::Message("Not Found", "No such DXCC account."));
    SamplePages::TableForm form = SamplePages::TableForm::Normal;
    // NoTable wins over BadTable when an award is in both.
    if (options.NoTable.contains(award))
        form = SamplePages::TableForm::Missing;
    else if (options.BadTable.contains(award))
        form = SamplePages::TableForm::NamedOnly;
    return HttpResponse::Page(
        SamplePages::CreditList(award, data.Credits(user, dxccAccount), form));
}

HttpResponse SampleServer::Detail(const QByteArray& target, const QByteArray& query,
                                  const QByteArray& user) const
{
    const SampleCredit* credit =
        data.Find(user, Field(FormFields(query), "qso", Qt::CaseInsensitive));
    if (!credit)
        return HttpResponse::Error(404, "Not Found",
                                   SamplePages::Message("Not Found", "No such QSO."));
    return HttpResponse::Page(
        SamplePages::Detail(user, *credit, !Matches(options.NoHeading, target)));
}

QByteArray SampleServer::SessionUser(const HttpRequest& request) const
{
    for (const auto& header : request.Headers) {
        if (header.first.compare("Cookie", Qt::CaseInsensitive) != 0)
            continue;
        for (const QByteArray& cookie : header.second.split(';')) {
            const QByteArray pair = cookie.trimmed();
            // Only the first lotwsid cookie counts; an unknown id gives an empty user, which means
            // not logged in.
            if (pair.startsWith(SessionCookie + '='))
                return sessions.value(pair.mid(SessionCookie.size() + 1));
        }
    }
    return {};
}

void SampleServer::LogRequest(const HttpRequest& request, const QByteArray& user)
{
    if (!requestLog.isOpen())
        return;
    const QByteArray contentType = request.Header("Content-Type");
    // Each line holds the method, the target, the user or -, the content type or -, and the
    // escaped body, separated by tabs; the flush writes it to the file at once.
    requestLog.write(request.Method + '\t' + request.Target + '\t' + (user.isEmpty() ? "-" : user) +
                     '\t' + (contentType.isEmpty() ? "-" : contentType) + '\t' +
                     Escaped(request.Body) + '\n');
    requestLog.flush();
}
