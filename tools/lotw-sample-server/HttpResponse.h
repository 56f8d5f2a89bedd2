/*
 * Holds one answer as status, reason, body and extra headers; the three factories fill these in
 * for a normal page, an error and a 302 redirect, and the redirect also adds its Location header.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

// What the sample server answers to one request.
struct HttpResponse
{
    int Status = 200;
    QByteArray Reason = "OK";
    QByteArray Body;
    QList<QPair<QByteArray, QByteArray>> Headers; // besides Content-Type and Content-Length
    bool Drop = false;                            // close the connection without answering

    static HttpResponse Page(const QByteArray& body)
    {
        HttpResponse response;
        response.Body = body;
        return response;
    }
    static HttpResponse Error(int status, const QByteArray& reason, const QByteArray& body)
    {
        HttpResponse response;
        response.Status = status;
        response.Reason = reason;
        response.Body = body;
        return response;
    }
    static HttpResponse Redirect(const QByteArray& location, const QByteArray& body)
    {
        // Redirect reuses Error for the status, reason and body, so the given body is sent with
        // the 302 as well.
        HttpResponse response = Error(302, "Found", body);
        response.Headers.append({"Location", location});
        return response;
    }
};
